/*
 * Checks how a glitch entry's style picks its shader files. The first test covers the plain
 * mapping from style text to base file name. The second starts from an entry whose paths are
 * already filled in and checks which of them the style step overwrites in place. Its rows build a
 * show on disk or in the pack, because the result depends on which files exist as well as on the
 * name.
 */
#include "shaders/glitchStyles.h"

#include "config/effectSpec.h"
#include "config/jsonReader.h"
#include "shaders/showFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Matching ignores case but is otherwise exact: a space inside or in front of a known word is
// enough to lose the match. The unmatched styles here, the empty string included, become Glitch.
TEST(GlitchStyles, ShaderNameForStyle)
{
    struct Case {
        std::string style, expected;
    };
    const Case cases[] = {
        {"vhstape", "GlitchVHSTape"},
        {"VHSTape", "GlitchVHSTape"},
        {"crttube", "CRTTube"},
        {"CrtTube", "CRTTube"},
        {"chromaticaberration", "GlitchChromaticAberration"},
        {"sw", "GlitchSW"},
        {"LiquidDOS", "GlitchLiquidDOS"},
        {"", "Glitch"},
        {"glitch", "Glitch"},
        {"vhs tape", "Glitch"},
        {" rain", "Glitch"},
    };
    // The quotes make an empty style or a leading space visible in the failure message.
    for (const Case& c : cases) EXPECT_EQ(glitchShaderName(c.style), c.expected) << '"' << c.style << '"';
}

TEST(GlitchStyles, StyleReplacesTheLookedUpSources)
{
    const std::string glitchDir = "assets/shaders/glitch/";
    const std::string resourcesGlitchDir = "LumivistaResources/assets/shaders/glitch/";
    // What the general lookup found before the style is applied.
    const std::string keptVertex = "lookup/kept.vert";
    // No row puts the lookup/ files on disk, so keeping a path cannot depend on the file being
    // there.
    const std::string keptFragment = "lookup/kept.frag";
    struct Case {
        const char* label;
        // These paths start at the show's root, while the pack keys below start at the directory
        // under assets/shaders.
        std::vector<std::string> files;
        std::vector<std::string> pack;
        std::string type;
        // Kept as JSON text so that a row can also pass a number as the style or an array as the
        // whole value.
        std::string params;
        std::string vertex, fragment;
    };
    // The fragment shader decides the directory: resources is tried before the base, and the first
    // one holding it is used. The vertex shader must come from that same directory, the style's
    // own before Glitch.vert, or the old path stays. With GlitchRain.frag in both, the resources
    // copy wins and the base's GlitchRain.vert is ignored. Only an unknown name falls back to
    // Glitch; rain without a GlitchRain.frag changes nothing, even where Glitch.frag exists.
    const Case cases[] = {
        {"style with both files, in any case",
         {glitchDir + "GlitchVHSTape.frag", glitchDir + "GlitchVHSTape.vert", glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "VHSTAPE"})", glitchDir + "GlitchVHSTape.vert",
         glitchDir + "GlitchVHSTape.frag"},
        {"type in any case",
         {glitchDir + "GlitchRain.frag", glitchDir + "GlitchRain.vert"},
         {}, "Glitch", R"({"style": "rain"})", glitchDir + "GlitchRain.vert", glitchDir + "GlitchRain.frag"},
        {"missing style vertex shader: the shared Glitch.vert",
         {glitchDir + "GlitchRain.frag", glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "rain"})", glitchDir + "Glitch.vert", glitchDir + "GlitchRain.frag"},
        {"no vertex shader at all: the lookup's stays",
         {glitchDir + "GlitchRain.frag"},
         {}, "glitch", R"({"style": "rain"})", keptVertex, glitchDir + "GlitchRain.frag"},
        {"crttube has no Glitch prefix",
         {glitchDir + "CRTTube.frag", glitchDir + "GlitchCRTTube.frag", glitchDir + "GlitchCRTTube.vert"},
         {}, "glitch", R"({"style": "crttube"})", keptVertex, glitchDir + "CRTTube.frag"},
        {"unknown style: the default look",
         {glitchDir + "Glitch.frag", glitchDir + "Glitch.vert", glitchDir + "GlitchRain.frag"},
         {}, "glitch", R"({"style": "nosuchstyle"})", glitchDir + "Glitch.vert", glitchDir + "Glitch.frag"},
        {"missing style: the default look",
         {glitchDir + "Glitch.frag"}, {}, "glitch", R"({"alpha": 0.5})", keptVertex, glitchDir + "Glitch.frag"},
        {"numeric style: the default look",
         {glitchDir + "Glitch.frag", glitchDir + "GlitchRain.frag"},
         {}, "glitch", R"({"style": 3})", keptVertex, glitchDir + "Glitch.frag"},
        {"default look missing too: both kept",
         {glitchDir + "GlitchRain.frag", glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "nosuchstyle"})", keptVertex, keptFragment},
        {"style missing from its directory: both kept",
         {glitchDir + "Glitch.frag", glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "rain"})", keptVertex, keptFragment},
        {"resources first; the other directory's vertex shaders are never used",
         {resourcesGlitchDir + "GlitchRain.frag", glitchDir + "GlitchRain.frag", glitchDir + "GlitchRain.vert",
          glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "rain"})", keptVertex, resourcesGlitchDir + "GlitchRain.frag"},
        {"resources lacking the style: the base directory's pair",
         {resourcesGlitchDir + "Glitch.vert", resourcesGlitchDir + "GlitchPixel.frag",
          glitchDir + "GlitchRain.frag", glitchDir + "Glitch.vert"},
         {}, "glitch", R"({"style": "rain"})", glitchDir + "Glitch.vert", glitchDir + "GlitchRain.frag"},
        {"style served by the pack",
         {}, {"glitch/glitchsignal.frag", "glitch/glitch.vert"}, "glitch", R"({"style": "Signal"})",
         resourcesGlitchDir + "Glitch.vert", resourcesGlitchDir + "GlitchSignal.frag"},
        {"another type with a style is untouched",
         {glitchDir + "GlitchVHSTape.frag", glitchDir + "GlitchVHSTape.vert", glitchDir + "Glitch.frag"},
         {}, "plasma", R"({"style": "vhstape"})", keptVertex, keptFragment},
        {"params not an object: untouched",
         {glitchDir + "Glitch.frag", glitchDir + "Glitch.vert"},
         {}, "glitch", R"(["vhstape"])", keptVertex, keptFragment},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeShow(dir, c.files);
        // The pack is not passed to applyGlitchStyle, so it has to be filled before the call.
        fillPack(dir, c.pack);
        TimelineEntry entry;
        entry.type = c.type;
        entry.baseDir = dir.root;
        entry.params = parseJson(c.params);
        entry.vertexPath = dir.path(keptVertex);
        entry.fragmentPath = dir.path(keptFragment);
        entry.bufferAPath = dir.path("lookup/BufferA.frag");
        applyGlitchStyle(entry);
        EXPECT_EQ(relative(dir, entry.vertexPath), c.vertex) << c.label;
        EXPECT_EQ(relative(dir, entry.fragmentPath), c.fragment) << c.label;
        // The feedback pass stays as the lookup left it, even in rows where both other paths are
        // replaced.
        EXPECT_EQ(relative(dir, entry.bufferAPath), "lookup/BufferA.frag") << c.label;
    }
}

} // namespace
