// Headless runs of the bundled show at 1280x720 with a fixed time step, timed from the
// player's own log as it arrives: start to first presented frame, frames per second with and
// without capture, and the stall of rebuilding every instance when the timeline loops.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/timedRun.h"

namespace {

std::vector<std::string> showArgs(int frames)
{
    return {LV_PLAYER, std::string(LV_SOURCE_DIR) + "/show/config.json", "--headless", "--size",
            "1280x720", "--fixed-dt", "0.0333333", "--frames", std::to_string(frames)};
}

void measureRun(benchmark::State& state, bool capture)
{
    const int frames = static_cast<int>(state.range(0));
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("lumivista-bench-" + std::to_string(::getpid()))).string();
    double firstFrame = 0.0;
    double fps = 0.0;
    for (auto _ : state) {
        std::vector<std::string> args = showArgs(frames);
        if (capture) {
            std::filesystem::remove_all(dir);
            args.insert(args.end(), {"--capture", dir});
        }
        const std::vector<TimedLine> lines = runTimed(args);
        const TimedLine* first = firstFrom(lines, 0, "[PLAY]");
        const TimedLine* exit = firstFrom(lines, 0, "[EXIT]");
        if (!first || !exit) {
            state.SkipWithError("the player did not play");
            break;
        }
        firstFrame = first->seconds;
        // The first frame's line comes as it is drawn; the rest are whole frames.
        fps = (frames - 1) / std::max(1e-9, exit->seconds - first->seconds);
        state.SetIterationTime(exit->seconds);
    }
    std::filesystem::remove_all(dir);
    state.counters["first_frame_ms"] = firstFrame * 1000.0;
    state.counters["fps"] = fps;
}

void BM_ShowHeadless(benchmark::State& state)
{
    measureRun(state, false);
}

void BM_ShowHeadlessCapture(benchmark::State& state)
{
    measureRun(state, true);
}

// Seeks to the last moment of the show (twenty Ups are clamped there, however long the bundled
// show grows) and runs through the loop: from the rebuild's first line to the line of the
// first frame after it. That line comes after the frame's first clear, which on llvmpipe
// waits for the frame before the loop to be drawn, so the figure holds a frame of the last
// scene as well; loop_bench times the loop's frame alone.
void BM_LoopRebuildStall(benchmark::State& state)
{
    double stall = 0.0;
    for (auto _ : state) {
        std::vector<std::string> args = showArgs(200);
        std::string keys;
        for (int press = 0; press < 20; ++press) keys += press ? ",2:up" : "2:up";
        args.insert(args.end(), {"--keys", keys});
        const std::vector<TimedLine> lines = runTimed(args);
        size_t startAt = 0;
        size_t reloadAt = 0;
        firstFrom(lines, 0, "[TIMELINE] Loading", &startAt);
        const TimedLine* reload = firstFrom(lines, startAt + 1, "[TIMELINE] Loading", &reloadAt);
        const TimedLine* after = reload ? firstFrom(lines, reloadAt, "[PLAY]") : nullptr;
        if (!reload || !after) {
            state.SkipWithError("the run did not loop");
            break;
        }
        stall = after->seconds - reload->seconds;
        state.SetIterationTime(stall);
    }
    state.counters["rebuild_ms"] = stall * 1000.0;
}

} // namespace

BENCHMARK(BM_ShowHeadless)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowHeadlessCapture)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoopRebuildStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
