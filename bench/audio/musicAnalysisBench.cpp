// What the "music" channel costs per frame on the main thread: the picture of one show time
// from the bundled Ogg Vorbis track, at 60 frames a second (one new window a frame), at 50
// (off the history grid), and on the first frame after a seek (every history window new),
// against the least any analyser of the file must do per frame: seek, decode the 2048
// samples of one window and run one 2048-point FFT. Alternating blocks, 20 rounds
// (LV_BENCH_ROUNDS to change), median per-frame times and their ratio to that floor.
#include "audio/musicAnalysis.h"

#include <fftw3.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFramesPerBlock = 60;

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Floor {
    SNDFILE* file = nullptr;
    std::vector<float> samples = std::vector<float>(kMusicFftSize * 2);
    float* in = fftwf_alloc_real(kMusicFftSize);
    fftwf_complex* out = fftwf_alloc_complex(kMusicFftSize / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kMusicFftSize, in, out, FFTW_ESTIMATE);
};

// Per-frame milliseconds of a block of frames starting at show time start, step apart.
template <typename Fn>
double blockMs(Fn&& frame)
{
    const auto begin = Clock::now();
    for (int i = 0; i < kFramesPerBlock; ++i) frame(i);
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / kFramesPerBlock;
}

} // namespace

int main()
{
    const std::string track = std::string(LV_SOURCE_DIR) + "/show/assets/audio/Pulse.ogg";
    const char* roundsText = std::getenv("LV_BENCH_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 20;
    std::string problem;
    MusicAnalysis* analysis = openMusicAnalysis(track, 1.0f, 0.0f, problem);
    if (analysis == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", track.c_str(), problem.c_str());
        return 1;
    }
    Floor floor;
    SF_INFO info{};
    floor.file = sf_open(track.c_str(), SFM_READ, &info);
    if (floor.file == nullptr) return 1;

    std::vector<double> steady, offGrid, afterSeek, afterLoop, bare;
    MusicTextureBytes bytes{};
    double t = 5.0;
    int64_t computedSteady = 0;
    int64_t computedSeek = 0;
    int64_t computedOffGrid = 0;
    int64_t computedLoop = 0;
    for (int round = 0; round < rounds; ++round) {
        // The block starts from a frame already heard, as in a continuous run.
        analyzeMusicAt(*analysis, t, bytes);
        const int64_t before = analysis->spectraComputed;
        steady.push_back(blockMs([&](int) {
            t += 1.0 / 60.0;
            analyzeMusicAt(*analysis, t, bytes);
        }));
        computedSteady += analysis->spectraComputed - before;
        analyzeMusicAt(*analysis, t, bytes);
        const int64_t beforeOffGrid = analysis->spectraComputed;
        offGrid.push_back(blockMs([&](int) {
            t += 1.0 / 50.0;
            analyzeMusicAt(*analysis, t, bytes);
        }));
        computedOffGrid += analysis->spectraComputed - beforeOffGrid;
        const int64_t beforeSeek = analysis->spectraComputed;
        afterSeek.push_back(blockMs([&](int i) {
            // Each frame a jump of 7 to 60 s: nothing of the history is cached.
            t = 5.0 + std::fmod(t + 7.0 + i, 60.0);
            analyzeMusicAt(*analysis, t, bytes);
        }));
        computedSeek += analysis->spectraComputed - beforeSeek;
        // A show looping back to its first frame from a moment well into the music; only the
        // loop's frame is timed.
        double loopMs = 0.0;
        for (int i = 0; i < kFramesPerBlock; ++i) {
            analyzeMusicAt(*analysis, 30.0 + i % 20, bytes);
            const int64_t beforeLoop = analysis->spectraComputed;
            const auto begin = Clock::now();
            analyzeMusicAt(*analysis, 1.0 / 60.0, bytes);
            loopMs += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            computedLoop += analysis->spectraComputed - beforeLoop;
        }
        afterLoop.push_back(loopMs / kFramesPerBlock);
        bare.push_back(blockMs([&](int) {
            t += 1.0 / 60.0;
            const sf_count_t end = static_cast<sf_count_t>(t * info.samplerate);
            sf_seek(floor.file, end - kMusicFftSize, SEEK_SET);
            sf_readf_float(floor.file, floor.samples.data(), kMusicFftSize);
            for (int n = 0; n < kMusicFftSize; ++n) floor.in[n] = floor.samples[static_cast<size_t>(n)];
            fftwf_execute(floor.plan);
        }));
        if (t > 65.0) t = 5.0;
    }
    const double floorMs = medianOf(bare);
    std::printf("music channel update per frame, bundled Ogg Vorbis track (%d Hz), %d rounds of "
                "%d frames, median\n",
                info.samplerate, rounds, kFramesPerBlock);
    std::printf("%-34s %10s %12s %16s\n", "case", "ms/frame", "vs floor", "spectra/frame");
    const auto row = [&](const char* name, const std::vector<double>& values, double spectra) {
        std::printf("%-34s %10.4f %12.2f %16.2f\n", name, medianOf(values), medianOf(values) / floorMs,
                    spectra);
    };
    row("60 fps (steady)", steady, static_cast<double>(computedSteady) / (rounds * kFramesPerBlock));
    row("50 fps (off the history grid)", offGrid,
        static_cast<double>(computedOffGrid) / (rounds * kFramesPerBlock));
    row("first frame after a seek", afterSeek,
        static_cast<double>(computedSeek) / (rounds * kFramesPerBlock));
    row("first frame after a loop to 0 s", afterLoop,
        static_cast<double>(computedLoop) / (rounds * kFramesPerBlock));
    row("floor: seek, decode 2048, one FFT", bare, 1.0);
    std::printf("frame budget at 60 fps: 16.667 ms\n");
    sf_close(floor.file);
    fftwf_destroy_plan(floor.plan);
    fftwf_free(floor.in);
    fftwf_free(floor.out);
    closeMusicAnalysis(analysis);
    return 0;
}
