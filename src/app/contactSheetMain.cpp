// lumivista-sheet: one PNG with a captured frame per scene of a show.

#include "app/contactSheet.h"
#include "app/frameWriter.h"
#include "config/logOutput.h"
#include "config/runtimeConfig.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 6) {
        logPrintf("Usage: lumivista-sheet CONFIG CAPTURE_DIR FIXED_DT CAPTURE_EVERY OUT.png\n"
                  "Picks the captured frame nearest the middle of every scene of a run made\n"
                  "with --fixed-dt FIXED_DT --capture CAPTURE_DIR --capture-every\n"
                  "CAPTURE_EVERY and lays them out in OUT.png.\n");
        return 1;
    }
    const RuntimeConfig config = loadRuntimeConfig(argv[1]);
    const double fixedDt = std::strtod(argv[3], nullptr);
    const long long every = std::strtoll(argv[4], nullptr, 10);
    const std::vector<SceneFrame> frames = sceneCaptureFrames(config, fixedDt, every);
    if (frames.empty()) {
        logPrintf("[ERROR] No scenes to show, or a bad time step or capture interval.\n");
        return 1;
    }
    std::vector<std::string> paths;
    for (const SceneFrame& frame : frames) {
        paths.push_back(captureFileName(argv[2], frame.frame));
        logPrintf("[SHEET] scene=%s t=%.3fs %s\n", frame.scene.c_str(),
                  static_cast<double>(frame.time), paths.back().c_str());
    }
    if (!writeContactSheet(argv[5], paths, 320, 3)) {
        logPrintf("[ERROR] Cannot write %s\n", argv[5]);
        return 1;
    }
    logPrintf("[SHEET] wrote %s\n", argv[5]);
    return 0;
}
