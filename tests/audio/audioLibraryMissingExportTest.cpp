// A library found two levels above this program that lacks one of the 14 functions (one the
// player never calls) is refused, and the show stays silent.

#include "audio/musicPlayer.h"
#include "audio/standInLibrary.h"
#include "audio/testTracks.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(AudioLibraryMissingExport, IsRefusedAndTheShowIsSilent)
{
    ASSERT_EQ(locateAudioLibrary(), LV_STAND_IN_LIBRARY);
    StandInLibrary standIn;
    ASSERT_TRUE(openStandInLibrary(LV_STAND_IN_LIBRARY, standIn)) << dlerror();
    ASSERT_EQ(dlsym(standIn.handle, "BASS_ChannelPause"), nullptr);

    TempDir dir;
    setenv("SDL_DISKAUDIOFILE", dir.path("device.raw").c_str(), 1);
    const std::string track = dir.path("music.wav");
    ASSERT_TRUE(writeRampTrack(track, SF_FORMAT_WAV | SF_FORMAT_PCM_16, RampEncoding::Pcm16,
                               8000, 2, 8000));
    AudioPlayer player;
    bool opened = true;
    const std::string log = captureStdout([&] { opened = openMusic(player, track, 1.0f, 0.0f); });

    EXPECT_FALSE(opened);
    EXPECT_EQ(log, "[AUDIO] BASS DLL missing required exports.\n");
    EXPECT_EQ(player.backend, MusicBackend::None);
    EXPECT_EQ(standIn.calls(), "");
    EXPECT_FALSE(restartMusicAt(player, 0.0));
    closeMusic(player);
    closeStandInLibrary(standIn);
}

} // namespace
