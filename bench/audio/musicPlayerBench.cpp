// Built-in music backend: decode-and-mix CPU cost per format, the delay from restartMusicAt
// to the first new sample in the device buffer, and memory held while playing short and long
// tracks.

#include "audio/builtInMusic.h"
#include "audio/musicPlayer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string benchDirectory()
{
    static const std::string dir = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("lumivista-audio-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

// Music-like material: two detuned tones with a slow tremolo, so lossy codecs have work to do.
std::string writeTrack(const std::string& name, int format, int sampleRate, int channels,
                       double seconds)
{
    const std::string path = benchDirectory() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return "";
    const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
    std::vector<float> block(4096 * channels);
    for (int64_t at = 0; at < frames; at += 4096) {
        const int64_t count = std::min<int64_t>(4096, frames - at);
        for (int64_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(at + i) / sampleRate;
            const double value = 0.3 * std::sin(2 * M_PI * 220.0 * t) * (0.6 + 0.4 * std::sin(t)) +
                                 0.2 * std::sin(2 * M_PI * 331.0 * t);
            for (int c = 0; c < channels; ++c) block[i * channels + c] = static_cast<float>(value);
        }
        sf_writef_float(file, block.data(), count);
    }
    sf_close(file);
    return path;
}

void useDiskDriver()
{
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
}

long residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct FormatCase {
    const char* file;
    int format;
    int sampleRate;
};

const FormatCase kFormats[] = {
    {"music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
    {"music.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
    {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
    {"music.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
    {"music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
};

// The audio callback's own work, without a device: one 1024-frame buffer per iteration.
// audio_seconds/s is how many seconds of music one core decodes per second; CPU share of
// playback = 100% / that.
void BM_DecodeAndMix(benchmark::State& state)
{
    const FormatCase& format = kFormats[state.range(0)];
    const std::string path = writeTrack(format.file, format.format, format.sampleRate, 2, 20.0);
    BuiltInMusic music;
    music.file = sf_open(path.c_str(), SFM_READ, &music.info);
    if (music.file == nullptr) {
        state.SkipWithError("cannot open the track");
        return;
    }
    music.volume = 0.8f;
    music.playing = true;
    std::vector<float> buffer(1024 * music.info.channels);
    int64_t frames = 0;
    for (auto _ : state) {
        if (!music.playing) {
            sf_seek(music.file, 0, SEEK_SET);
            music.playing = true;
        }
        fillBuiltInMusic(music, buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
        frames += 1024;
    }
    sf_close(music.file);
    music.file = nullptr;
    state.SetLabel(format.file);
    state.counters["audio_seconds"] = benchmark::Counter(
        static_cast<double>(frames) / music.info.samplerate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndMix)->DenseRange(0, 4);

// restartMusicAt on the main thread until the audio thread has put the new position's first
// samples into the device buffer (SDL disk driver, paced like a real device). Iteration time
// is that delay; restart_call_ms is how long restartMusicAt itself held the caller.
void BM_RestartLatency(benchmark::State& state)
{
    useDiskDriver();
    const FormatCase& format = kFormats[state.range(0)];
    const std::string path = writeTrack(format.file, format.format, format.sampleRate, 2, 20.0);
    AudioPlayer player;
    if (!openMusic(player, path, 1.0f, 0.0f) || player.backend != MusicBackend::BuiltIn) {
        state.SkipWithError("built-in backend did not open");
        return;
    }
    BuiltInMusic& music = *player.builtIn;
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    double callSeconds = 0.0;
    double worstSeconds = 0.0;
    int64_t restarts = 0;
    uint32_t seed = 12345;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const double target = (seed >> 8) % 1800 / 100.0;
        // A random moment within the device period, as a key press would fall.
        state.PauseTiming();
        SDL_Delay((seed >> 4) % 24);
        state.ResumeTiming();
        const uint64_t before = SDL_GetPerformanceCounter();
        restartMusicAt(player, target);
        const uint64_t after = SDL_GetPerformanceCounter();
        const uint64_t expected = music.restartCount.load();
        while (music.deliveredRestart.load(std::memory_order_acquire) != expected) SDL_Delay(0);
        const double latency =
            static_cast<double>(music.firstSampleTicks.load() - before) / ticksPerSecond;
        state.SetIterationTime(latency);
        callSeconds += static_cast<double>(after - before) / ticksPerSecond;
        worstSeconds = std::max(worstSeconds, latency);
        ++restarts;
    }
    closeMusic(player);
    state.SetLabel(format.file);
    state.counters["restart_call_ms"] = 1000.0 * callSeconds / std::max<int64_t>(1, restarts);
    state.counters["worst_ms"] = 1000.0 * worstSeconds;
}
BENCHMARK(BM_RestartLatency)->DenseRange(0, 4)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// Resident memory added by opening a track and playing two seconds of it, for a 10 s and a
// 60 min track (8 kHz mono, so the hour stays a 58 MB file): the two must be about the same.
void BM_ResidentWhilePlaying(benchmark::State& state)
{
    useDiskDriver();
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    const double seconds = static_cast<double>(state.range(1));
    const bool flac = state.range(0) == 1;
    const std::string name = std::string("long-") + std::to_string(state.range(1)) +
                             (flac ? ".flac" : ".wav");
    const std::string path = writeTrack(
        name, (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16, 8000, 1, seconds);
    long addedKilobytes = 0;
    for (auto _ : state) {
        const long before = residentKilobytes();
        AudioPlayer player;
        if (!openMusic(player, path, 1.0f, 0.0f)) {
            state.SkipWithError("cannot open the track");
            return;
        }
        restartMusicAt(player, seconds / 2);
        while (player.builtIn->framesSinceRestart.load() < 2 * 8000) SDL_Delay(1);
        addedKilobytes = residentKilobytes() - before;
        closeMusic(player);
    }
    state.SetLabel(name);
    state.counters["added_rss_kb"] = static_cast<double>(addedKilobytes);
    unsetenv("SDL_DISKAUDIODELAY");
}
BENCHMARK(BM_ResidentWhilePlaying)
    ->Args({0, 10})
    ->Args({0, 3600})
    ->Args({1, 10})
    ->Args({1, 3600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchDirectory());
    return 0;
}
