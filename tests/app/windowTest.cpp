// The real window on an X server without a screen (xvfb-run): opened, then closed by a key
// press through the X server and by the close button's message.

#include "app/showRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kTitle = "Vellant Lumivista - Native Player";

// Starts the player in a window, runs `action` against it once it is on screen, and returns
// the player's log followed by "EXITCODE=<code>".
ProgramResult playInWindow(const TempDir& dir, const std::string& action)
{
    writeTestShaders(dir);
    dir.write("config.json", nativeConfig({solidEntry("x", "", 0, 600, "0.2, 0.4, 0.6, 1")}));
    const std::string script =
        "unset SDL_VIDEODRIVER\n"
        // The guard ends a player that never sees the request, so the test fails, not hangs.
        "timeout 60 '" + playerBinary() + "' config.json --size 64x48 > player.log 2>&1 &\n"
        "pid=$!\n"
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '" + kTitle + "' | head -n 1)\n" +
        action + "\n"
        "wait $pid\n"
        "code=$?\n"
        "cat player.log\n"
        "echo EXITCODE=$code\n";
    dir.write("run.sh", script);
    return runProgram({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 320x240x24", "/bin/bash",
                       dir.path("run.sh")},
                      dir.root, {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
}

TEST(Window, EscapeAndTheCloseButtonEndThePlayer)
{
    struct Case {
        const char* name;
        std::string action;
        const char* reason;
    };
    const Case cases[] = {
        {"escape key", "xdotool windowfocus --sync \"$wid\"; xdotool key --clearmodifiers Escape", "ESC"},
        {"close button", std::string("'") + LV_CLOSE_WINDOW + "' '" + kTitle + "'", "WM_CLOSE"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ProgramResult run = playInWindow(dir, c.action);
        EXPECT_TRUE(contains(run.output, "[WIN] Client size: 64x48 (requested=64x48, fullscreen=false)\n"))
            << c.name << run.output;
        EXPECT_TRUE(contains(run.output, std::string("[EXIT] ") + c.reason + "\n[DONE]\nEXITCODE=0\n"))
            << c.name << run.output;
    }
}

} // namespace
