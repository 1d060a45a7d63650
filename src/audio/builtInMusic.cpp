#include "audio/builtInMusic.h"
#include "config/logOutput.h"
#include "shaders/fileAccess.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

void audioCallback(void* userData, Uint8* stream, int lengthBytes)
{
    BuiltInMusic& music = *static_cast<BuiltInMusic*>(userData);
    const int frameBytes = static_cast<int>(sizeof(float)) * music.info.channels;
    fillBuiltInMusic(music, reinterpret_cast<float*>(stream), lengthBytes / frameBytes);
}

// About 20 ms per device buffer, as a power of two: short enough that a restart is heard
// promptly, long enough that a loaded machine does not starve the device.
Uint16 bufferFramesFor(int sampleRate)
{
    const int wanted = std::max(64, sampleRate / 50);
    int frames = 64;
    while (frames < wanted && frames < 8192) frames *= 2;
    return static_cast<Uint16>(frames);
}

} // namespace

void fillBuiltInMusic(BuiltInMusic& music, float* out, int frames)
{
    const int channels = music.info.channels;
    int64_t written = 0;
    if (music.playing && music.pendingSeekFrame >= 0) {
        const sf_count_t target = music.pendingSeekFrame;
        music.pendingSeekFrame = -1;
        if (sf_seek(music.file, target, SEEK_SET) != target) music.playing = false;
    }
    if (music.playing) {
        while (written < frames) {
            const sf_count_t got =
                sf_readf_float(music.file, out + written * channels, frames - written);
            if (got <= 0) {
                // End of the track (or an unreadable stretch): silent until the next restart.
                music.playing = false;
                break;
            }
            written += got;
        }
        const float volume = music.volume;
        if (volume != 1.0f) {
            for (int64_t i = 0; i < written * channels; ++i) out[i] *= volume;
        }
    }
    const int64_t silentSamples = (frames - written) * channels;
    if (silentSamples > 0) std::memset(out + written * channels, 0, silentSamples * sizeof(float));
    if (written > 0) {
        const uint64_t restart = music.restartCount.load(std::memory_order_relaxed);
        if (music.deliveredRestart.load(std::memory_order_relaxed) != restart) {
            music.firstSampleTicks.store(SDL_GetPerformanceCounter(), std::memory_order_relaxed);
        }
        music.framesSinceRestart.fetch_add(written, std::memory_order_relaxed);
        music.deliveredRestart.store(restart, std::memory_order_release);
    }
    music.deviceFrames.fetch_add(frames, std::memory_order_release);
}

BuiltInMusic* openBuiltInMusic(const std::string& path, float volume)
{
    SF_INFO info{};
    // Opened and vetted here, not by libsndfile: its own open would wait forever on a FIFO,
    // and a path checked first could be swapped before the decoder opens it.
    std::string problem;
    const int descriptor = openFileForReading(path, UINT64_MAX, problem);
    if (descriptor < 0) {
        logPrintf("[AUDIO] Built-in decoder cannot open %s (%s)\n", path.c_str(),
                  problem.c_str());
        return nullptr;
    }
    SNDFILE* file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (file == nullptr) {
        logPrintf("[AUDIO] Built-in decoder cannot open %s (%s)\n", path.c_str(),
                  sf_strerror(nullptr));
        ::close(descriptor);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrintf("[AUDIO] SDL audio init failed (%s)\n", SDL_GetError());
        sf_close(file);
        ::close(descriptor);
        return nullptr;
    }

    BuiltInMusic* music = new BuiltInMusic;
    music->file = file;
    music->descriptor = descriptor;
    music->info = info;
    music->volume = volume;
    const bool lengthKnown = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    music->totalFrames = lengthKnown ? static_cast<int64_t>(info.frames) : -1;

    SDL_AudioSpec wanted{};
    wanted.freq = info.samplerate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(std::clamp(info.channels, 0, 255));
    wanted.samples = bufferFramesFor(info.samplerate);
    wanted.callback = audioCallback;
    wanted.userdata = music;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees the file's own layout.
    music->device = (info.channels > 0 && info.channels <= 255)
                        ? SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0)
                        : 0;
    if (music->device == 0) {
        logPrintf("[AUDIO] SDL audio device failed (%s)\n", SDL_GetError());
        sf_close(file);
        ::close(descriptor);
        delete music;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device runs from now on; until the first restart the callback writes silence.
    SDL_PauseAudioDevice(music->device, 0);
    return music;
}

int64_t trackFrameAt(double positionSeconds, int sampleRate)
{
    return static_cast<int64_t>(std::llround(std::max(0.0, positionSeconds) * sampleRate));
}

bool restartBuiltInMusic(BuiltInMusic& music, double positionSeconds)
{
    const double frame = std::max(0.0, positionSeconds) * music.info.samplerate;
    // Past the end (or not a number) the position cannot be set.
    const bool inRange = music.totalFrames < 0 ? frame < 9.0e18
                                               : frame <= static_cast<double>(music.totalFrames);
    SDL_LockAudioDevice(music.device);
    music.playing = inRange;
    music.pendingSeekFrame = inRange ? trackFrameAt(positionSeconds, music.info.samplerate) : -1;
    music.restartCount.fetch_add(1, std::memory_order_relaxed);
    music.framesSinceRestart.store(0, std::memory_order_relaxed);
    music.restartTicks.store(SDL_GetPerformanceCounter(), std::memory_order_relaxed);
    SDL_UnlockAudioDevice(music.device);
    return inRange;
}

void closeBuiltInMusic(BuiltInMusic* music)
{
    if (music == nullptr) return;
    // Closing waits for the audio thread, so the file is no longer read when it is closed.
    SDL_CloseAudioDevice(music->device);
    sf_close(music->file);
    ::close(music->descriptor);
    delete music;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
