// The runtime-loaded audio library path, against a stand-in that records what it was asked.
// This program is built two directories below the stand-in's libbass.so.

#include "audio/musicPlayer.h"
#include "audio/standInLibrary.h"
#include "audio/testTracks.h"
#include "shaders/fileAccess.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The stand-in's one stream handle, and its 44.1 kHz stereo 16-bit byte rate.
const std::string kStream = "20823";

class AudioLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openStandInLibrary(LV_STAND_IN_LIBRARY, standIn)) << dlerror();
        setenv("SDL_DISKAUDIOFILE", dir.path("device.raw").c_str(), 1);
        // Real audio, so that a wrong fall-back to the built-in backend would succeed and show.
        trackPath = dir.path("music.wav");
        ASSERT_TRUE(writeRampTrack(trackPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                   RampEncoding::Pcm16, 8000, 2, 8000));
    }
    void TearDown() override
    {
        closeMusic(player);
        closeStandInLibrary(standIn);
    }

    std::string open(float volume, float startOffset, bool* result = nullptr)
    {
        bool opened = false;
        const std::string log =
            captureStdout([&] { opened = openMusic(player, trackPath, volume, startOffset); });
        if (result != nullptr) *result = opened;
        return log;
    }

    TempDir dir;
    std::string trackPath;
    StandInLibrary standIn;
    AudioPlayer player;
};

TEST_F(AudioLibraryTest, TheCopyTwoLevelsAboveTheProgramIsTheOneFound)
{
    EXPECT_EQ(locateAudioLibrary(), LV_STAND_IN_LIBRARY);
}

struct LocateCase {
    const char* name;
    // Levels above the program directory holding a libbass.so (0: next to the program).
    std::vector<int> placedAt;
    // Level expected to be chosen; -1 for the plain name.
    int expected;
    friend void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }
};

class LocateTest : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, NearestOfTheFiveDirectoriesElseThePlainName)
{
    const LocateCase& c = GetParam();
    TempDir dir;
    const std::vector<std::string> levels = {"a/b/c/d/e/bin", "a/b/c/d/e", "a/b/c/d",
                                             "a/b/c",         "a/b",       "a"};
    for (int level : c.placedAt) dir.write(levels[level] + "/libbass.so", "not a library");
    dir.makeDir(levels[0]);
    const std::string expected =
        c.expected < 0 ? "libbass.so" : dir.path(levels[c.expected]) + "/libbass.so";
    EXPECT_EQ(locateAudioLibraryFrom(dir.path(levels[0])), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LocateTest,
    testing::Values(LocateCase{"Nowhere", {}, -1}, LocateCase{"NextToTheProgram", {0}, 0},
                    LocateCase{"TwoAbove", {2}, 2}, LocateCase{"FourAbove", {4}, 4},
                    LocateCase{"FiveAboveIsTooFar", {5}, -1},
                    LocateCase{"NearestWins", {3, 1}, 1}),
    [](const testing::TestParamInfo<LocateCase>& info) { return std::string(info.param.name); });

struct OpenCase {
    const char* name;
    float volume;
    float startOffset;
    const char* attribute;
    const char* readyDetails;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibraryOpenTest : public AudioLibraryTest,
                             public testing::WithParamInterface<OpenCase> {};

TEST_P(AudioLibraryOpenTest, OpensWithTheClampedSettingsAndNothingPlays)
{
    const OpenCase& c = GetParam();
    bool opened = false;
    const std::string log = open(c.volume, c.startOffset, &opened);
    ASSERT_TRUE(opened) << log;
    EXPECT_EQ(log, "[AUDIO] BASS ready: " + trackPath + " (" + c.readyDetails + ")\n");
    EXPECT_EQ(standIn.calls(), "BASS_Init(-1,44100,0,null,null)\n"
                               "BASS_StreamCreateFile(0," + trackPath + ",0,0,0x20000)\n"
                               "BASS_ChannelSetAttribute(" + kStream + ",2," + c.attribute + ")\n"
                               "BASS_ChannelGetLength(" + kStream + ",0)\n"
                               "BASS_ChannelBytes2Seconds(" + kStream + ",352800)\n");
    EXPECT_TRUE(player.open);
    EXPECT_EQ(player.backend, MusicBackend::AudioLibrary);
    EXPECT_STREQ(musicBackendName(player), "BASS");
    EXPECT_EQ(player.stream, 20823u);
    EXPECT_NE(player.library, nullptr);
    EXPECT_FLOAT_EQ(player.duration, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLibraryOpenTest,
    testing::Values(OpenCase{"LoudAndEarly", 1.7f, -5.0f, "1.000",
                             "vol=100%, startOffset=0.000s, duration=2.000s"},
                    OpenCase{"NegativeVolume", -0.2f, 3.0f, "0.000",
                             "vol=0%, startOffset=3.000s, duration=2.000s"},
                    OpenCase{"Quarter", 0.25f, 1.5f, "0.250",
                             "vol=25%, startOffset=1.500s, duration=2.000s"}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

struct LengthCase {
    const char* name;
    uint64_t lengthBytes;
    float duration;
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibraryLengthTest : public AudioLibraryTest,
                               public testing::WithParamInterface<LengthCase> {};

TEST_P(AudioLibraryLengthTest, DurationComesFromTheLengthInBytes)
{
    const LengthCase& c = GetParam();
    standIn.setLengthBytes(c.lengthBytes);
    bool opened = false;
    const std::string log = open(1.0f, 0.0f, &opened);
    ASSERT_TRUE(opened) << log;
    EXPECT_FLOAT_EQ(player.duration, c.duration);
    char shown[64];
    std::snprintf(shown, sizeof shown, "duration=%.3fs)", c.duration);
    EXPECT_NE(log.find(shown), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLibraryLengthTest,
    testing::Values(LengthCase{"Known", 441000, 2.5f}, LengthCase{"Unknown", 0, 0.0f},
                    // What the library answers when the length query itself fails.
                    LengthCase{"QueryFailed", ~uint64_t{0}, 0.0f}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

struct RestartCase {
    const char* name;
    float startOffset;
    double timelineSeconds;
    // The stream call that fails, or "".
    const char* failing;
    const char* seconds;
    const char* bytes;
    bool expected;
    friend void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibraryRestartTest : public AudioLibraryTest,
                                public testing::WithParamInterface<RestartCase> {};

TEST_P(AudioLibraryRestartTest, StopsPositionsAndPlays)
{
    const RestartCase& c = GetParam();
    bool opened = false;
    open(1.0f, c.startOffset, &opened);
    ASSERT_TRUE(opened);
    standIn.reset();
    if (c.failing[0] != '\0') standIn.failCall(c.failing, 7);

    bool restarted = !c.expected;
    const std::string log =
        captureStdout([&] { restarted = restartMusicAt(player, c.timelineSeconds); });
    EXPECT_EQ(restarted, c.expected);
    EXPECT_EQ(log, "");
    std::string expectedCalls = "BASS_ChannelStop(" + kStream + ")\n" +
                                "BASS_ChannelSeconds2Bytes(" + kStream + "," + c.seconds + ")\n" +
                                "BASS_ChannelSetPosition(" + kStream + "," + c.bytes + ",0)\n";
    if (std::string(c.failing) != "BASS_ChannelSetPosition")
        expectedCalls += "BASS_ChannelPlay(" + kStream + ",0)\n";
    EXPECT_EQ(standIn.calls(), expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLibraryRestartTest,
    testing::Values(
        RestartCase{"OffsetThreeAtTen", 3.0f, 10.0, "", "13.000000", "2293200", true},
        RestartCase{"NegativeOffsetCountsAsZero", -5.0f, 2.0, "", "2.000000", "352800", true},
        RestartCase{"NeverBeforeTheStart", 0.5f, -4.0, "", "0.000000", "0", true},
        RestartCase{"PositionRefused", 0.0f, 99.0, "BASS_ChannelSetPosition", "99.000000",
                    "17463600", false},
        RestartCase{"PlayRefused", 0.0f, 1.0, "BASS_ChannelPlay", "1.000000", "176400", false}),
    [](const testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

struct OpenFailureCase {
    const char* name;
    const char* failing;
    int errorCode;
    // The line printed, with %s for the track path.
    const char* line;
    const char* calls;
    friend void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }
};

class AudioLibraryOpenFailureTest : public AudioLibraryTest,
                                    public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(AudioLibraryOpenFailureTest, OneLineAndASilentShow)
{
    const OpenFailureCase& c = GetParam();
    standIn.failCall(c.failing, c.errorCode);
    bool opened = true;
    const std::string log = open(1.0f, 0.0f, &opened);
    EXPECT_FALSE(opened);
    char expectedLine[512];
    std::snprintf(expectedLine, sizeof expectedLine, c.line, trackPath.c_str());
    EXPECT_EQ(log, expectedLine);
    std::string expectedCalls = c.calls;
    const size_t at = expectedCalls.find("%s");
    if (at != std::string::npos) expectedCalls.replace(at, 2, trackPath);
    EXPECT_EQ(standIn.calls(), expectedCalls);
    // A library that is there but fails does not hand the music to the built-in backend.
    EXPECT_FALSE(player.open);
    EXPECT_EQ(player.backend, MusicBackend::None);
    EXPECT_FALSE(restartMusicAt(player, 0.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLibraryOpenFailureTest,
    testing::Values(OpenFailureCase{"Init", "BASS_Init", 23, "[AUDIO] BASS_Init failed (err=23)\n",
                                    "BASS_Init(-1,44100,0,null,null)\n"},
                    OpenFailureCase{"Stream", "BASS_StreamCreateFile", 2,
                                    "[AUDIO] BASS_StreamCreateFile failed: %s (err=2)\n",
                                    "BASS_Init(-1,44100,0,null,null)\n"
                                    "BASS_StreamCreateFile(0,%s,0,0,0x20000)\n"
                                    "BASS_Free()\n"}),
    [](const testing::TestParamInfo<OpenFailureCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(AudioLibraryTest, CloseStopsFreesAndReleasesTheLibrary)
{
    bool opened = false;
    open(1.0f, 0.0f, &opened);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(restartMusicAt(player, 1.0));
    standIn.reset();

    closeMusic(player);
    EXPECT_EQ(standIn.calls(), "BASS_ChannelStop(" + kStream + ")\n" +
                                   "BASS_StreamFree(" + kStream + ")\n" + "BASS_Free()\n");
    EXPECT_FALSE(player.open);
    EXPECT_EQ(player.library, nullptr);
    EXPECT_FALSE(restartMusicAt(player, 1.0));
    closeMusic(player);
    EXPECT_EQ(standIn.calls(), "BASS_ChannelStop(" + kStream + ")\n" +
                                   "BASS_StreamFree(" + kStream + ")\n" + "BASS_Free()\n");
}

} // namespace
