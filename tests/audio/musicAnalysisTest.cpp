// The "music" channel's picture, computed from generated tracks without GL or a sound device.

#include "audio/musicAnalysis.h"
#include "audio/musicTracks.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

struct AnalysisCloser {
    void operator()(MusicAnalysis* analysis) const { closeMusicAnalysis(analysis); }
};
using AnalysisPtr = std::unique_ptr<MusicAnalysis, AnalysisCloser>;

AnalysisPtr openAnalysis(const std::string& path, float volume = 1.0f, float startOffset = 0.0f)
{
    std::string problem;
    AnalysisPtr analysis(openMusicAnalysis(path, volume, startOffset, problem));
    EXPECT_NE(analysis, nullptr) << path << ": " << problem;
    return analysis;
}

MusicTextureBytes pictureAt(MusicAnalysis& analysis, double seconds)
{
    MusicTextureBytes bytes{};
    analyzeMusicAt(analysis, seconds, bytes);
    return bytes;
}

int peakBin(const MusicTextureBytes& bytes)
{
    return static_cast<int>(std::max_element(bytes.begin(), bytes.begin() + kMusicTextureWidth) -
                            bytes.begin());
}

std::string varyingTrack(const TempDir& dir, int sampleRate = 48000, double seconds = 3.0)
{
    const std::string path = dir.path("varying.wav");
    EXPECT_TRUE(writeTrack(path, sampleRate, 2, static_cast<int64_t>(seconds * sampleRate),
                           [sampleRate](int64_t f) { return varyingSample(sampleRate, f); }));
    return path;
}

// The analyser as a browser runs it at exactly 60 frames a second, written independently:
// a plain DFT of the Blackman-windowed 2048 samples ending at each frame, scaled by 1/2048,
// smoothed frame to frame with 0.8, over the 90 frames up to endFrame (0.8^90 is nothing).
std::array<double, kMusicTextureWidth> browserSpectrum(int sampleRate, int64_t endFrame)
{
    const int n = kMusicFftSize;
    std::vector<double> cosine(n), sine(n), window(n);
    for (int i = 0; i < n; ++i) {
        cosine[i] = std::cos(2.0 * std::numbers::pi * i / n);
        sine[i] = std::sin(2.0 * std::numbers::pi * i / n);
        window[i] = 0.42 - 0.5 * cosine[i] + 0.08 * std::cos(4.0 * std::numbers::pi * i / n);
    }
    const int64_t step = sampleRate / 60;
    std::array<double, kMusicTextureWidth> smoothed{};
    std::vector<double> x(n);
    for (int frame = 89; frame >= 0; --frame) {
        const int64_t end = endFrame - frame * step;
        for (int i = 0; i < n; ++i) {
            const int64_t at = end - n + i;
            x[i] = at < 0 ? 0.0 : varyingSample(sampleRate, at) * window[i];
        }
        for (int k = 0; k < kMusicTextureWidth; ++k) {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < n; ++i) {
                const int index = static_cast<int>((static_cast<int64_t>(k) * i) % n);
                re += x[i] * cosine[index];
                im -= x[i] * sine[index];
            }
            const double magnitude = std::sqrt(re * re + im * im) / n;
            smoothed[k] = 0.8 * smoothed[k] + 0.2 * magnitude;
        }
    }
    return smoothed;
}

} // namespace

// A 1 kHz sine peaks in the bin a 2048-point analysis puts it in (1000 / (rate / 2048)), and
// the waveform row is the last 512 samples before the show time, 128 meaning silence.
TEST(MusicAnalysis, SinePeaksInItsBinAndTheWaveformFollowsIt)
{
    struct Case {
        int sampleRate;
        int channels;
    };
    for (const Case c : {Case{44100, 1}, Case{48000, 2}}) {
        SCOPED_TRACE(c.sampleRate);
        TempDir dir;
        const std::string path = dir.path("sine.wav");
        ASSERT_TRUE(writeTrack(path, c.sampleRate, c.channels, 2 * c.sampleRate,
                               [&](int64_t f) { return sineAt(1000.0, 0.25, c.sampleRate, f); }));
        AnalysisPtr analysis = openAnalysis(path);
        ASSERT_NE(analysis, nullptr);
        const double seconds = 1.0;
        const MusicTextureBytes bytes = pictureAt(*analysis, seconds);

        const double expectedBin = 1000.0 * kMusicFftSize / c.sampleRate;
        EXPECT_LE(std::fabs(peakBin(bytes) - expectedBin), 1.0) << "peak " << peakBin(bytes);
        // A quarter-scale sine is far above -30 dB; bins far from it are near the floor.
        EXPECT_EQ(bytes[static_cast<size_t>(peakBin(bytes))], 255);
        EXPECT_LT(bytes[400], 60);

        const int64_t end = static_cast<int64_t>(seconds * c.sampleRate);
        int off = 0;
        for (int k = 0; k < kMusicTextureWidth; ++k) {
            const int64_t frame = end - kMusicTextureWidth + k;
            const int expected = waveformByte(sineAt(1000.0, 0.25, c.sampleRate, frame));
            if (std::abs(bytes[static_cast<size_t>(kMusicTextureWidth + k)] - expected) > 1) ++off;
        }
        EXPECT_EQ(off, 0);
    }
}

// The spectrum is what the web audio analyser shows at 60 frames a second on the same
// samples: same window, scale, decibel range and smoothing, checked against a plain DFT.
TEST(MusicAnalysis, SpectrumMatchesTheAnalyserAtSixtyFrames)
{
    TempDir dir;
    const int rate = 48000;
    AnalysisPtr analysis = openAnalysis(varyingTrack(dir, rate, 1.0));
    ASSERT_NE(analysis, nullptr);
    // 0.5 s is frame 24000, on the 800-frame grid of 60 frames a second at 48 kHz.
    const MusicTextureBytes bytes = pictureAt(*analysis, 0.5);
    const std::array<double, kMusicTextureWidth> reference = browserSpectrum(rate, 24000);
    int differing = 0;
    int lit = 0;
    for (int k = 0; k < kMusicTextureWidth; ++k) {
        const int expected = spectrumByte(static_cast<float>(reference[static_cast<size_t>(k)]));
        if (std::abs(bytes[static_cast<size_t>(k)] - expected) > 1) ++differing;
        if (expected > 100) ++lit;
    }
    EXPECT_EQ(differing, 0);
    // The fixture really lights part of the spectrum.
    EXPECT_GT(lit, 10);
}

// The picture depends on the show time only: a seek's first frame, a loop back to an
// earlier time and another frame rate all give the bytes of an uninterrupted 60 fps run.
TEST(MusicAnalysis, SameTimeGivesTheSamePictureAfterSeeksLoopsAndOtherSteps)
{
    TempDir dir;
    const std::string path = varyingTrack(dir);
    AnalysisPtr continuous = openAnalysis(path);
    ASSERT_NE(continuous, nullptr);
    std::vector<std::pair<double, MusicTextureBytes>> played;
    for (int frame = 1; frame <= 120; ++frame) {
        const double t = frame / 60.0;
        played.emplace_back(t, pictureAt(*continuous, t));
    }

    struct Case {
        const char* name;
        std::vector<double> times;
    };
    const std::vector<Case> cases = {
        {"seek forward", {0.1, 0.2, 1.7, 1.9}},
        {"loop back", {1.5, 1.9, 0.35, 0.5}},
        {"loop back to the start", {1.5, 1 / 60.0, 2 / 60.0}},
        {"30 fps", {0.9 + 1 / 30.0, 0.9 + 2 / 30.0, 0.9 + 3 / 30.0, 0.9 + 4 / 30.0}},
        {"seek backward by a frame", {1.2, 1.2 - 1 / 60.0}},
        {"fresh start", {1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisPtr other = openAnalysis(path);
        ASSERT_NE(other, nullptr);
        for (double t : c.times) {
            const MusicTextureBytes bytes = pictureAt(*other, t);
            const auto same = std::find_if(played.begin(), played.end(), [t](const auto& p) {
                return std::fabs(p.first - t) < 1e-12;
            });
            if (same == played.end()) continue;
            EXPECT_TRUE(bytes == same->second) << "t=" << t;
        }
        // Each case compared at least its last time.
        const double last = c.times.back();
        EXPECT_TRUE(std::any_of(played.begin(), played.end(),
                                [last](const auto& p) { return std::fabs(p.first - last) < 1e-12; }));
    }
}

// A show looping back to where its music starts must not stall on history that is all
// silence: only the windows that hold some of the track are transformed.
TEST(MusicAnalysis, ALoopToTheTrackStartTransformsOnlyWindowsHoldingMusic)
{
    TempDir dir;
    AnalysisPtr analysis = openAnalysis(varyingTrack(dir));
    ASSERT_NE(analysis, nullptr);
    pictureAt(*analysis, 1.5);
    const int64_t before = analysis->spectraComputed;
    pictureAt(*analysis, 1 / 60.0);
    EXPECT_LE(analysis->spectraComputed - before, 2);
    EXPECT_GE(analysis->spectraComputed - before, 1);
}

// The bundled Ogg Vorbis track seeks to the exact sample: a seek and a loop give the bytes
// of the uninterrupted run, as the WAV tracks above do.
TEST(MusicAnalysis, BundledTrackGivesTheSamePictureAfterASeek)
{
    const std::string path = std::string(LV_SOURCE_DIR) + "/show/assets/audio/Pulse.ogg";
    AnalysisPtr continuous = openAnalysis(path);
    AnalysisPtr seeking = openAnalysis(path);
    ASSERT_TRUE(continuous && seeking);
    pictureAt(*seeking, 40.0);
    int lit = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const double t = 9.0 + frame / 60.0;
        const MusicTextureBytes played = pictureAt(*continuous, t);
        if (frame % 10 == 9) {
            EXPECT_TRUE(pictureAt(*seeking, t) == played) << "t=" << t;
            pictureAt(*seeking, 70.0 - frame);
        }
        lit += played[10] > 100;
    }
    EXPECT_GT(lit, 0) << "the bass is in the picture";
}

// The smoothing is the analyser's: when a tone stops, its bin falls over several frames
// instead of dropping to the floor at once, and comes to rest at the floor.
TEST(MusicAnalysis, SpectrumDecaysAfterTheToneStops)
{
    TempDir dir;
    const int rate = 48000;
    const std::string path = dir.path("stop.wav");
    ASSERT_TRUE(writeTrack(path, rate, 1, 2 * rate, [rate](int64_t f) {
        return f < rate ? sineAt(2000.0, 0.01, rate, f) : 0.0f;
    }));
    AnalysisPtr analysis = openAnalysis(path);
    ASSERT_NE(analysis, nullptr);
    const size_t bin = static_cast<size_t>(std::lround(2000.0 * kMusicFftSize / rate));
    // The window is silent from 1.0 s + 2048 frames on.
    const double silentFrom = 1.0 + static_cast<double>(kMusicFftSize) / rate;
    std::vector<int> levels;
    for (int frame = 0; frame < 8; ++frame)
        levels.push_back(pictureAt(*analysis, silentFrom + frame / 60.0)[bin]);
    EXPECT_GT(levels[0], 40) << "the history still holds the tone";
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LE(levels[i], levels[i - 1]);
    EXPECT_LT(levels.back(), levels[0]);
    EXPECT_EQ(pictureAt(*analysis, 1.9)[bin], 0);
}

// Volume and start offset follow the music player: the offset moves the picture along the
// track, the volume scales what is heard (and clamps to 0..1); outside the track is silence.
TEST(MusicAnalysis, OffsetVolumeAndOutsideTheTrack)
{
    TempDir dir;
    const int rate = 48000;
    const std::string path = varyingTrack(dir, rate, 2.0);
    AnalysisPtr plain = openAnalysis(path);
    AnalysisPtr offset = openAnalysis(path, 1.0f, 0.5f);
    AnalysisPtr quiet = openAnalysis(path, 0.5f);
    AnalysisPtr loud = openAnalysis(path, 7.0f, -3.0f);
    ASSERT_TRUE(plain && offset && quiet && loud);

    EXPECT_TRUE(pictureAt(*offset, 0.75) == pictureAt(*plain, 1.25));
    EXPECT_TRUE(pictureAt(*loud, 0.75) == pictureAt(*plain, 0.75));
    EXPECT_DOUBLE_EQ(musicPositionFor(*offset, 0.75), 1.25);

    const MusicTextureBytes full = pictureAt(*plain, 1.0);
    const MusicTextureBytes half = pictureAt(*quiet, 1.0);
    for (int k = 0; k < kMusicTextureWidth; ++k) {
        const float sample = varyingSample(rate, rate - kMusicTextureWidth + k);
        EXPECT_NEAR(half[static_cast<size_t>(kMusicTextureWidth + k)], waveformByte(0.5f * sample), 1);
    }
    // Half the amplitude is 6 dB, 22 steps of 70 dB over 255, lower at the loudest bin.
    const size_t loudest = static_cast<size_t>(peakBin(full));
    EXPECT_NEAR(full[loudest] - half[loudest], 22, 2);

    struct Outside {
        const char* name;
        double seconds;
    };
    for (const Outside o : {Outside{"before the start", -1.0}, Outside{"after the end and its fading", 3.0},
                            Outside{"not a number", std::nan("")},
                            Outside{"far away", 1e300}}) {
        SCOPED_TRACE(o.name);
        const MusicTextureBytes bytes = pictureAt(*plain, o.seconds);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + kMusicTextureWidth,
                                [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(bytes.begin() + kMusicTextureWidth, bytes.end(),
                                [](uint8_t b) { return b == 128; }));
    }
}

// Files that are not music are refused with a reason; an empty track is silence.
TEST(MusicAnalysis, BadFilesAreRefusedAndEmptyTracksAreSilent)
{
    TempDir dir;
    struct Bad {
        const char* name;
        std::string path;
    };
    const std::vector<Bad> bad = {
        {"missing", dir.path("missing.wav")},
        {"text", dir.write("text.wav", "not a sound file at all\n")},
        {"directory", dir.root},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string problem;
        MusicAnalysis* analysis = openMusicAnalysis(b.path, 1.0f, 0.0f, problem);
        EXPECT_EQ(analysis, nullptr);
        EXPECT_FALSE(problem.empty());
        closeMusicAnalysis(analysis);
    }

    const std::string empty = dir.path("empty.wav");
    ASSERT_TRUE(writeTrack(empty, 44100, 1, 0, [](int64_t) { return 0.0f; }));
    AnalysisPtr analysis = openAnalysis(empty);
    ASSERT_NE(analysis, nullptr);
    const MusicTextureBytes bytes = pictureAt(*analysis, 0.5);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[kMusicTextureWidth + 511], 128);
}

// The byte mappings at their ends: -100 dB and below is 0, -30 dB and above 255; samples
// clamp at the byte range.
TEST(MusicAnalysis, ByteMappings)
{
    EXPECT_EQ(spectrumByte(0.0f), 0);
    EXPECT_EQ(spectrumByte(1e-6f), 0);
    EXPECT_EQ(spectrumByte(std::pow(10.0f, -65.0f / 20.0f)), 127);
    EXPECT_EQ(spectrumByte(std::pow(10.0f, -30.0f / 20.0f) * 1.001f), 255);
    EXPECT_EQ(spectrumByte(5.0f), 255);
    EXPECT_EQ(spectrumByte(std::nanf("")), 0);
    EXPECT_EQ(waveformByte(0.0f), 128);
    EXPECT_EQ(waveformByte(-1.0f), 0);
    EXPECT_EQ(waveformByte(0.99f), 254);
    EXPECT_EQ(waveformByte(3.0f), 255);
    EXPECT_EQ(waveformByte(-3.0f), 0);
}
