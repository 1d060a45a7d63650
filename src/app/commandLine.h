#pragma once
// The player's command line: one optional configuration path plus options for checking a
// show and for repeatable runs without a screen.

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptedKey { Escape, Left, Right, Up, Down, Close };

// A key that reaches the window procedure in the message pump of loop iteration `frame`
// (counted from 1).
struct ScriptedKeyPress {
    int64_t frame = 0;
    ScriptedKey key = ScriptedKey::Escape;
};

struct CommandLine {
    std::string configPath = "config.json";
    bool check = false;
    bool help = false;
    bool version = false;
    bool headless = false;
    // 0 means the size from globals.
    int32_t width = 0;
    int32_t height = 0;
    // Seconds per frame; 0 means the performance counter.
    double fixedDt = 0.0;
    // Presented frames before a normal shutdown; 0 means no limit.
    int64_t frameLimit = 0;
    std::vector<ScriptedKeyPress> keys;
    std::string captureDir;
    int64_t captureEvery = 1;
    // Set when the command line cannot be used; says why.
    std::string error;
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// "FRAME:KEY,FRAME:KEY"; false with a reason when the list is malformed.
bool parseKeyScript(const std::string& text, std::vector<ScriptedKeyPress>& out,
                    std::string& error);
std::string usageText();
