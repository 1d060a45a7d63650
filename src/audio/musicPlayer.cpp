#include "audio/musicPlayer.h"

#include "audio/builtInMusic.h"
#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The library reports an unknown length as 0 and a failed query as all bits set.
constexpr BassQword kBassLengthFailed = ~BassQword{0};

bool openLibraryMusic(AudioPlayer& player, BassApi& api, const std::string& path, float volume,
                      float startOffset)
{
    if (api.init(-1, 44100, 0, nullptr, nullptr) == 0) {
        logPrintf("[AUDIO] BASS_Init failed (err=%lu)\n",
                  static_cast<unsigned long>(static_cast<unsigned>(api.errorGetCode())));
        unloadAudioLibrary(api);
        return false;
    }
    const BassHandle stream = api.streamCreateFile(0, path.c_str(), 0, 0, kBassStreamPrescan);
    if (stream == 0) {
        logPrintf("[AUDIO] BASS_StreamCreateFile failed: %s (err=%lu)\n", path.c_str(),
                  static_cast<unsigned long>(static_cast<unsigned>(api.errorGetCode())));
        api.free();
        unloadAudioLibrary(api);
        return false;
    }
    player.open = true;
    player.backend = MusicBackend::AudioLibrary;
    player.stream = stream;
    player.library = api.module;
    player.api = api;
    player.volume = volume;
    player.startOffset = startOffset;
    api.channelSetAttribute(stream, kBassAttribVolume, volume);
    const BassQword lengthBytes = api.channelGetLength(stream, kBassPosByte);
    const bool lengthKnown = lengthBytes != 0 && lengthBytes != kBassLengthFailed;
    player.duration =
        lengthKnown ? static_cast<float>(api.channelBytes2Seconds(stream, lengthBytes)) : 0.0f;
    logPrintf("[AUDIO] BASS ready: %s (vol=%.0f%%, startOffset=%.3fs, duration=%.3fs)\n",
              path.c_str(), player.volume * 100.0, player.startOffset, player.duration);
    return true;
}

bool openBuiltIn(AudioPlayer& player, const std::string& path, float volume, float startOffset)
{
    BuiltInMusic* music = openBuiltInMusic(path, volume);
    if (music == nullptr) return false;
    player.open = true;
    player.backend = MusicBackend::BuiltIn;
    player.builtIn = music;
    player.volume = volume;
    player.startOffset = startOffset;
    player.duration = music->totalFrames > 0
                          ? static_cast<float>(static_cast<double>(music->totalFrames) /
                                               music->info.samplerate)
                          : 0.0f;
    logPrintf(
        "[AUDIO] Built-in audio ready: %s (vol=%.0f%%, startOffset=%.3fs, duration=%.3fs)\n",
        path.c_str(), player.volume * 100.0, player.startOffset, player.duration);
    return true;
}

} // namespace

float clampedMusicVolume(float volume)
{
    // Written so that a value that is not a number ends up at 0 as well.
    return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

float clampedStartOffset(float startOffset)
{
    return startOffset > 0.0f ? startOffset : 0.0f;
}

bool openMusic(AudioPlayer& player, const std::string& path, float volume, float startOffset)
{
    player = AudioPlayer{};
    const float clampedVolume = clampedMusicVolume(volume);
    const float clampedOffset = clampedStartOffset(startOffset);

    BassApi api;
    switch (loadAudioLibrary(api)) {
    case AudioLibraryLoad::Loaded:
        return openLibraryMusic(player, api, path, clampedVolume, clampedOffset);
    case AudioLibraryLoad::MissingExports:
        return false;
    case AudioLibraryLoad::NotFound:
        break;
    }
    return openBuiltIn(player, path, clampedVolume, clampedOffset);
}

bool openShowMusic(AudioPlayer& player, const std::string& path, float volume,
                   float startOffset)
{
    if (path.empty()) return false;
    if (!fileExists(path)) {
        logPrintf("[AUDIO] File not found: %s\n", path.c_str());
        return false;
    }
    // Both decoders open the path themselves and would wait forever on a FIFO; what they
    // cannot use is refused here with its reason. Tracks are streamed, so no size limit.
    const std::string problem = fileReadProblem(path, UINT64_MAX);
    if (!problem.empty()) {
        logPrintf("[AUDIO] Cannot read %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return openMusic(player, path, volume, startOffset);
}

bool restartMusicAt(AudioPlayer& player, double timelineSeconds)
{
    if (!player.open) return false;
    const double positionSeconds =
        std::max(0.0, static_cast<double>(player.startOffset) + timelineSeconds);
    if (player.backend == MusicBackend::BuiltIn) {
        return restartBuiltInMusic(*player.builtIn, positionSeconds);
    }
    const BassApi& api = player.api;
    api.channelStop(player.stream);
    const BassQword positionBytes = api.channelSeconds2Bytes(player.stream, positionSeconds);
    if (api.channelSetPosition(player.stream, positionBytes, kBassPosByte) == 0) return false;
    return api.channelPlay(player.stream, 0) != 0;
}

void closeMusic(AudioPlayer& player)
{
    if (player.backend == MusicBackend::BuiltIn) {
        closeBuiltInMusic(player.builtIn);
    } else if (player.backend == MusicBackend::AudioLibrary) {
        const BassApi& api = player.api;
        api.channelStop(player.stream);
        api.streamFree(player.stream);
        api.free();
        unloadAudioLibrary(player.api);
    }
    player = AudioPlayer{};
}

const char* musicBackendName(const AudioPlayer& player)
{
    if (!player.open) return "none";
    return player.backend == MusicBackend::BuiltIn ? "built-in" : "BASS";
}
