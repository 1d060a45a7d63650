// The frame a viewer sees when the native timeline loops, against the frames around it: the
// bundled show at 1280x720 and 1920x1080 in one headless context, drawn and presented as the
// player does, each frame waited for so it is timed alone. Each round times a few normal
// frames from the show's start, then loops as the player does (every instance back at its
// start, kept or built again) and times the first frame after it; the figure is the median
// over the rounds of that frame's time over the round's median normal frame.

#include "composites/sceneTransition.h"
#include "config/runtimeConfig.h"
#include "gl/fullscreenQuad.h"
#include "gl/glFunctions.h"
#include "gl/textureCache.h"
#include "platform/sdlWindow.h"
#include "timeline/frameCompose.h"
#include "timeline/timelineLoad.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// The player's log goes nowhere while it runs, so the benchmark's table stays readable.
struct QuietStdout {
    int saved = -1;
    QuietStdout()
    {
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
};

void BM_LoopFrameOverNormalFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    constexpr int kRounds = 41;
    constexpr int kNormalFrames = 8;
    constexpr double kStep = 1.0 / 60.0;

    std::vector<double> ratios, loopMs, normalMs, rebuildMs;
    for (auto _ : state) {
        QuietStdout quiet;
        PlayerWindow window = createPlayerWindow(width, height, false, true);
        if (window.context == nullptr || !loadGlFunctions()) {
            state.SkipWithError("no GL context");
            return;
        }
        createFullscreenQuad();
        const RuntimeConfig config =
            loadRuntimeConfig(std::string(LV_SOURCE_DIR) + "/show/config.json");
        InstanceList list;
        TransitionState transitions;
        const bool transitionsReady = setupTransitions(transitions, config.baseDir);
        std::string signature;
        NativeFrameContext frame;
        frame.config = &config;
        frame.transitions = &transitions;
        frame.transitionsReady = transitionsReady;
        frame.lastLogSignature = &signature;
        frame.width = width;
        frame.height = height;
        const auto present = [&] {
            SDL_GL_SwapWindow(window.window);
            glFinish();
        };
        loadTimelineInstances(list, config);
        for (int round = 0; round < kRounds; ++round) {
            std::vector<double> normal;
            double t = 0.0;
            for (int n = 0; n < kNormalFrames; ++n) {
                t += kStep;
                const auto start = Clock::now();
                composeNativeFrame(list, frame, t, kStep);
                present();
                normal.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            // The loop: the clock wraps to the start and every instance starts again.
            const auto start = Clock::now();
            loadTimelineInstances(list, config);
            rebuildMs.push_back(std::chrono::duration<double>(Clock::now() - start).count() *
                                1000.0);
            signature.clear();
            composeNativeFrame(list, frame, 0.0, kStep);
            present();
            const double loop = std::chrono::duration<double>(Clock::now() - start).count();
            const double typical = median(normal);
            ratios.push_back(loop / typical);
            loopMs.push_back(loop * 1000.0);
            normalMs.push_back(typical * 1000.0);
        }
        releaseTimelineInstances(list);
        releaseTransitions(transitions);
        releaseTextureCache();
        releaseFullscreenQuad();
        destroyPlayerWindow(window);
        state.SetIterationTime(median(loopMs) / 1000.0);
    }
    state.counters["loop_over_normal"] = median(ratios);
    state.counters["loop_ms"] = median(loopMs);
    state.counters["normal_ms"] = median(normalMs);
    // The rebuild's own share of the loop frame.
    state.counters["rebuild_ms"] = median(rebuildMs);
}

}  // namespace

BENCHMARK(BM_LoopFrameOverNormalFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
