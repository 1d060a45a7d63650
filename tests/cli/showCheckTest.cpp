#include "shaders/shaderPack.h"

#include "support/testSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A show with loose shaders under both roots, a pack, a glitch entry and a broken alias.
void writeShow(const TempDir& dir)
{
    const std::string frag = "#version 330 core\nout vec4 c; void main() { c = vec4(1); }\n";
    dir.write("LumivistaResources/assets/shaders/plasma/Plasma.frag", frag);
    dir.write("assets/shaders/tunnel/Tunnel.frag", frag);
    dir.write("assets/shaders/tunnel/BufferA.frag", frag);
    dir.write("assets/shaders/common/Fullscreen.vert", "#version 330 core\n");
    dir.write("assets/shaders/glitch/GlitchVHSTape.frag", frag);
    dir.write("assets/shaders/glitch/Glitch.vert", "#version 330 core\n");
    dir.write("assets/images/a.png", "not really a png");
    const std::vector<unsigned char> pack =
        writeShaderPack({{"Rotozoom/OldSchoolRotozoom.frag", frag},
                         {"rotozoom\\OldSchoolRotozoom.vert", "#version 330 core\n"}});
    dir.write("shaders.pak", std::string(pack.begin(), pack.end()));
}

TEST(ShowCheck, ReportsWhatTheShowWillUseAndEachProblem)
{
    TempDir dir;
    writeShow(dir);
    dir.write("config.json", R"({"schemaVersion": "native-runtime/v1",
      "assets": {"pic": "assets/images/a.png"},
      "audio": {"path": "music/missing.ogg"},
      "entries": [
        {"id": "p", "type": "Plasma", "start": 0, "duration": 10},
        {"id": "t", "type": "tunnel", "start": 10, "params": {"image": "@pic"}},
        {"id": "r", "type": "rotozoom", "start": 20},
        {"id": "g", "type": "glitch", "start": 30, "overlay": true,
         "params": {"style": "VHSTape", "image": "@nologo"}},
        {"id": "u", "type": "unknownfx", "start": 40},
        {"id": "n", "type": "NeOn_Text", "start": 50},
        {"id": "i", "type": "image", "start": 60, "params": {"image": "assets/images/b.png"}}
      ]})");
    const ProgramResult run = runProgram({playerBinary(), "--check", "config.json"}, dir.root);
    const std::string& out = run.output;
    const std::string res = dir.root + "/LumivistaResources/assets/shaders/";
    const std::string base = dir.root + "/assets/shaders/";
    EXPECT_EQ(run.exitCode, 2) << out;
    EXPECT_TRUE(contains(out, "[SHADERPACK] Loaded 2 shaders from " + dir.root + "/shaders.pak\n"))
        << out;
    EXPECT_TRUE(contains(out, "[CHECK]   frag=" + res + "plasma/Plasma.frag\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   vert=" + base + "common/Fullscreen.vert\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   frag=" + base + "tunnel/Tunnel.frag\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   bufferA=" + base + "tunnel/BufferA.frag\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   channel0=" + dir.root + "/assets/images/a.png\n")) << out;
    // The pack serves both roots; the resources root is asked first.
    EXPECT_TRUE(contains(out, "[CHECK]   frag=" + res + "rotozoom/OldSchoolRotozoom.frag\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   vert=" + res + "rotozoom/OldSchoolRotozoom.vert\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   frag=" + base + "glitch/GlitchVHSTape.frag\n")) << out;
    EXPECT_TRUE(contains(out, "[CHECK]   vert=" + base + "glitch/Glitch.vert\n")) << out;

    EXPECT_TRUE(contains(out, "[PROBLEM] audio: file not found: " + dir.root + "/music/missing.ogg\n"))
        << out;
    EXPECT_TRUE(contains(out, "[glitch]: asset alias \"@nologo\" is not in assets\n")) << out;
    EXPECT_TRUE(contains(out, "[unknownfx]: no fragment shader found for type \"unknownfx\"\n"))
        << out;
    EXPECT_TRUE(contains(out, "[NeOn_Text]: CPU-only type, it will be skipped\n")) << out;
    EXPECT_TRUE(contains(out, "[image]: image not found: " + dir.root + "/assets/images/b.png\n"))
        << out;
    EXPECT_TRUE(contains(out, "[CHECK] 5 problems\n")) << out;
}

TEST(ShowCheck, CleanShowExitsZeroAndListsSceneEntries)
{
    TempDir dir;
    writeShow(dir);
    dir.write("config.json", R"({"scenes": [{"id": "one", "entries": [
        {"type": "plasma", "delay": -2, "duration": 3}, {"type": "tunnel", "delay": 1,
         "duration": 0}]}]})");
    const ProgramResult run = runProgram({playerBinary(), "--check"}, dir.root);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "[CHECK] scene 1/1 \"one\" (2 entries, duration=3.0s)\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "[CHECK] scene 1 entry 2/2 (no id) [tunnel]")) << run.output;
    EXPECT_TRUE(contains(run.output, "[CHECK] 0 problems\n")) << run.output;
}

TEST(ShowCheck, NothingToPlayIsTheDesignsFailure)
{
    TempDir dir;
    dir.write("config.json", "{\"scenes\": []}");
    EXPECT_EQ(runProgram({playerBinary(), "--check"}, dir.root).exitCode, 1);
    EXPECT_EQ(runProgram({playerBinary(), "--check", "absent.json"}, dir.root).exitCode, 1);
}

} // namespace
