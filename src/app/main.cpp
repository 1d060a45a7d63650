#include "app/commandLine.h"
#include "app/player.h"
#include "app/shaderCheck.h"
#include "app/showCheck.h"
#include "config/logOutput.h"
#include "config/runtimeConfig.h"
#include "shaders/fileAccess.h"

#include <cstdio>
#include <new>

namespace {

int runPlayer(int argc, char** argv)
{
    // The log is read live by people and tools; never hold lines back in a pipe's buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const CommandLine options = parseCommandLine(argc, argv);
    if (!options.error.empty()) {
        logPrintf("[ERROR] %s\n", options.error.c_str());
        // A usage error, told apart from a show that cannot play (1).
        return 2;
    }
    if (options.help) {
        logText(usageText());
        return 0;
    }
    if (options.version) {
        logPrintf("lumivista %s\n", LV_VERSION);
        return 0;
    }

    // SDL asks for a pixel-sized drawable when the window is made; nothing is set
    // process-wide before that.
    logPrintf("[WIN] DPI awareness: %s\n", "SDL high-DPI drawable");

    if (!fileExists(options.configPath)) {
        logPrintf("[ERROR] Config not found: %s\n", options.configPath.c_str());
        return 1;
    }
    logPrintf("=== Vellant Lumivista - Native Player ===\n");
    logPrintf("[LOAD] %s\n", options.configPath.c_str());

    const RuntimeConfig config = loadRuntimeConfig(options.configPath);
    if (config.scenes.empty() && config.entries.empty()) {
        logPrintf("[ERROR] No scenes or timeline entries found.\n");
        return 1;
    }
    if (options.check)
        return checkShow(config, options.configPath, compileShowShaders) == 0 ? 0 : 2;
    return playShow(config, options);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return runPlayer(argc, argv);
    } catch (const std::bad_alloc&) {
        // Under a memory limit an allocation fails outright; one line and a failure exit
        // instead of an abort.
        logPrintf("[ERROR] Out of memory: the show does not fit; stopping.\n");
        return 1;
    }
}
