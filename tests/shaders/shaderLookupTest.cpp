/*
 * Checks which vertex, fragment and feedback shader a timeline type resolves to, given the files
 * on disk and the keys in the pack. Most of the tests are tables: a row describes a show, the
 * helpers build it, run the resolver on a bare entry and compare the three paths relative to the
 * show's root. The tables move from the type's own directory to its neighbours and then to the
 * pack. Later tests call the listing and directory functions directly, and the last one goes
 * through the JSON entry reader, which also applies the glitch style.
 */
#include "shaders/shaderLookup.h"

#include "config/effectSpec.h"
#include "config/jsonReader.h"
#include "config/runtimeConfig.h"
#include "shaders/showFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the type and base directory are set, since the resolver writes its paths into the entry.
// The type keeps its spelling because letter case matters to the file names tried: myFx and myfx
// give different candidates.
TimelineEntry resolved(const TempDir& dir, const std::string& type)
{
    TimelineEntry entry;
    entry.type = type;
    entry.baseDir = dir.root;
    resolveShaderSources(entry);
    return entry;
}

struct ResolveCase {
    const char* label;
    // A name ending in a slash makes a directory, which lets a row have an empty one or one called
    // a.frag.
    std::vector<std::string> files;
    std::vector<std::string> pack;
    std::string type;
    // An empty string expects the path to stay unset.
    std::string vertex, fragment, bufferA;
};

void expectResolved(const ResolveCase& c)
{
    // A new directory for each row keeps one row's files from satisfying the next row's lookup.
    TempDir dir;
    writeShow(dir, c.files);
    fillPack(dir, c.pack);
    const TimelineEntry entry = resolved(dir, c.type);
    EXPECT_EQ(relative(dir, entry.vertexPath), c.vertex) << c.label;
    EXPECT_EQ(relative(dir, entry.fragmentPath), c.fragment) << c.label;
    EXPECT_EQ(relative(dir, entry.bufferAPath), c.bufferA) << c.label;
}

// Some types live in a directory that does not bear their name. rotozoombasic reads BasiclRotozoom
// from rotozoom/, even though rotozoombasic/ exists with a fragment shader of its own; creditroll
// shares LowerThird with lowerthird and passes over Text/Creditroll.frag.
TEST(ShaderLookup, TypesMapToTheirDirectoryAndFixedNamesComeFirst)
{
    // One show holding every directory with decoys under the names tried after the fixed ones.
    const std::vector<std::string> files = {
        "assets/shaders/rotozoom/OldSchoolRotozoom.vert",
        "assets/shaders/rotozoom/OldSchoolRotozoom.frag",
        "assets/shaders/rotozoom/BasiclRotozoom.vert",
        "assets/shaders/rotozoom/BasiclRotozoom.frag",
        "assets/shaders/rotozoom/Rotozoom.vert",
        "assets/shaders/rotozoom/Rotozoom.frag",
        "assets/shaders/rotozoom/rotozoom.vert",
        "assets/shaders/rotozoom/rotozoom.frag",
        "assets/shaders/rotozoombasic/Rotozoombasic.frag",
        "assets/shaders/starfields/Overlayer.vert",
        "assets/shaders/starfields/Overlayer.frag",
        "assets/shaders/overlayer/Overlayer.frag",
        "assets/shaders/Text/LowerThird.vert",
        "assets/shaders/Text/LowerThird.frag",
        "assets/shaders/Text/ShapeText.vert",
        "assets/shaders/Text/ShapeText.frag",
        "assets/shaders/Text/Creditroll.frag",
        "assets/shaders/lowerthird/Lowerthird.frag",
        "assets/shaders/plasma/Plasma.frag",
    };
    struct Case {
        std::string type, vertex, fragment;
    };
    // Mixed-case types show that the mapping ignores case. Plasma has no fixed names here, and its
    // vertex path is empty because this show has neither a plasma vertex shader nor
    // common/Fullscreen.vert.
    const Case cases[] = {
        {"rotozoom", "assets/shaders/rotozoom/OldSchoolRotozoom.vert",
         "assets/shaders/rotozoom/OldSchoolRotozoom.frag"},
        {"RotoZoom", "assets/shaders/rotozoom/OldSchoolRotozoom.vert",
         "assets/shaders/rotozoom/OldSchoolRotozoom.frag"},
        {"ROTOZOOMBASIC", "assets/shaders/rotozoom/BasiclRotozoom.vert",
         "assets/shaders/rotozoom/BasiclRotozoom.frag"},
        {"overlayer", "assets/shaders/starfields/Overlayer.vert",
         "assets/shaders/starfields/Overlayer.frag"},
        {"lowerthird", "assets/shaders/Text/LowerThird.vert", "assets/shaders/Text/LowerThird.frag"},
        {"creditroll", "assets/shaders/Text/LowerThird.vert", "assets/shaders/Text/LowerThird.frag"},
        {"ShapeText", "assets/shaders/Text/ShapeText.vert", "assets/shaders/Text/ShapeText.frag"},
        {"Plasma", "", "assets/shaders/plasma/Plasma.frag"},
    };
    TempDir dir;
    writeShow(dir, files);
    fillPack(dir, {});
    for (const Case& c : cases) {
        const TimelineEntry entry = resolved(dir, c.type);
        EXPECT_EQ(relative(dir, entry.vertexPath), c.vertex) << c.type;
        EXPECT_EQ(relative(dir, entry.fragmentPath), c.fragment) << c.type;
        EXPECT_EQ(entry.bufferAPath, "") << c.type;
    }
}

// The directory is the lower-cased type, so myFx looks in myfx/. Cap in the labels is the type
// with its first letter raised: MyFx. The vertex order is myFx.vert, MyFx.vert, vert.glsl, then
// common/Fullscreen.vert. The fragment order is MyFx.frag, myFx.frag, MyFx.glsl, myFx.glsl, then
// the first other .frag in the directory that is not a feedback pass. The two orders place the
// capitalised name differently.
TEST(ShaderLookup, CandidatesInTheTypesOwnDirectory)
{
    // A resources directory hides the base one as a whole, so plasma can end without a fragment
    // shader although the base has Main.frag. Only a directory listing can turn up that name,
    // which shows the base was not listed. BufferA.frag never serves as the fragment shader, yet
    // its own path is still reported when nothing else is there.
    const ResolveCase cases[] = {
        {"feedback effect with the shared vertex shader",
         {"assets/shaders/plasma/Plasma.frag", "assets/shaders/plasma/BufferA.frag",
          "assets/shaders/common/Fullscreen.vert"},
         {}, "plasma",
         "assets/shaders/common/Fullscreen.vert", "assets/shaders/plasma/Plasma.frag",
         "assets/shaders/plasma/BufferA.frag"},
        {"own vertex shader beats the shared one",
         {"assets/shaders/plasma/plasma.vert", "assets/shaders/plasma/Plasma.frag",
          "assets/shaders/common/Fullscreen.vert"},
         {}, "plasma", "assets/shaders/plasma/plasma.vert", "assets/shaders/plasma/Plasma.frag", ""},
        {"vertex: the type as written before Cap",
         {"assets/shaders/myfx/myFx.vert", "assets/shaders/myfx/MyFx.vert",
          "assets/shaders/myfx/vert.glsl", "assets/shaders/myfx/MyFx.frag"},
         {}, "myFx", "assets/shaders/myfx/myFx.vert", "assets/shaders/myfx/MyFx.frag", ""},
        {"vertex: Cap before vert.glsl",
         {"assets/shaders/myfx/MyFx.vert", "assets/shaders/myfx/vert.glsl", "assets/shaders/myfx/MyFx.frag"},
         {}, "myFx", "assets/shaders/myfx/MyFx.vert", "assets/shaders/myfx/MyFx.frag", ""},
        {"vertex: vert.glsl last",
         {"assets/shaders/myfx/vert.glsl", "assets/shaders/myfx/MyFx.frag"},
         {}, "myFx", "assets/shaders/myfx/vert.glsl", "assets/shaders/myfx/MyFx.frag", ""},
        {"fragment: Cap before the type as written",
         {"assets/shaders/myfx/myFx.frag", "assets/shaders/myfx/MyFx.frag"},
         {}, "myFx", "", "assets/shaders/myfx/MyFx.frag", ""},
        {"fragment: .frag before .glsl",
         {"assets/shaders/myfx/myFx.frag", "assets/shaders/myfx/MyFx.glsl"},
         {}, "myFx", "", "assets/shaders/myfx/myFx.frag", ""},
        {"fragment: Cap .glsl before the type's .glsl",
         {"assets/shaders/myfx/myFx.glsl", "assets/shaders/myfx/MyFx.glsl"},
         {}, "myFx", "", "assets/shaders/myfx/MyFx.glsl", ""},
        {"fragment: the type's .glsl",
         {"assets/shaders/myfx/myFx.glsl", "assets/shaders/myfx/Other.frag"},
         {}, "myFx", "", "assets/shaders/myfx/myFx.glsl", ""},
        {"listing skips feedback passes and takes the first other name",
         {"assets/shaders/myfx/BufferA.frag", "assets/shaders/myfx/Main.frag",
          "assets/shaders/myfx/Other.frag"},
         {}, "myfx", "", "assets/shaders/myfx/Main.frag", "assets/shaders/myfx/BufferA.frag"},
        {"listing matches exactly .frag and skips directories",
         {"assets/shaders/myfx/B.FRAG", "assets/shaders/myfx/a.frag/", "assets/shaders/myfx/b.frag.bak",
          "assets/shaders/myfx/c.frag", "assets/shaders/myfx/notes.txt"},
         {}, "myfx", "", "assets/shaders/myfx/c.frag", ""},
        {"only feedback passes: no fragment shader",
         {"assets/shaders/myfx/BufferA.frag", "assets/shaders/myfx/BufferB.frag"},
         {}, "myfx", "", "", "assets/shaders/myfx/BufferA.frag"},
        {"the resources directory wins even without the shader",
         {"LumivistaResources/assets/shaders/plasma/Plasma.vert", "assets/shaders/plasma/Main.frag",
          "assets/shaders/plasma/BufferA.frag"},
         {}, "plasma", "LumivistaResources/assets/shaders/plasma/Plasma.vert", "", ""},
        {"the resources directory's sources, never the base's feedback pass",
         {"LumivistaResources/assets/shaders/plasma/Plasma.frag", "assets/shaders/plasma/Plasma.frag",
          "assets/shaders/plasma/BufferA.frag"},
         {}, "plasma", "", "LumivistaResources/assets/shaders/plasma/Plasma.frag", ""},
        {"an empty resources directory still wins",
         {"LumivistaResources/assets/shaders/myfx/", "assets/shaders/myfx/Main.frag"},
         {}, "myfx", "", "", ""},
        {"composite type ends with the shared vertex shader only",
         {"assets/shaders/plasma/Plasma.frag", "assets/shaders/common/Fullscreen.vert"},
         {}, "blend", "assets/shaders/common/Fullscreen.vert", "", ""},
        {"the resources' shared vertex shader first",
         {"LumivistaResources/assets/shaders/common/Fullscreen.vert",
          "assets/shaders/common/Fullscreen.vert"},
         {}, "blend", "LumivistaResources/assets/shaders/common/Fullscreen.vert", "", ""},
        {"nothing anywhere", {"assets/images/a.png"}, {}, "plasma", "", "", ""},
    };
    for (const ResolveCase& c : cases) expectResolved(c);
}

// When the type's own directory gives no shader, neighbouring directories are tried by file name.
// The order is root, then directory, then name: a/foo.frag beats b/Foo.frag, although Foo comes
// before foo within one directory.
TEST(ShaderLookup, SubdirectorySearchOneLevelBelowTheRoots)
{
    // The vertex and fragment shader may come from different directories. A feedback pass already
    // found in the own directory is kept: foo/BufferA.frag stays with other/Foo.frag, although
    // other/ has a BufferA.frag too.
    const ResolveCase cases[] = {
        {"found in another directory, feedback pass beside it",
         {"assets/shaders/misc/Foo.frag", "assets/shaders/misc/BufferA.frag",
          "assets/shaders/misc/foo.vert"},
         {}, "foo", "assets/shaders/misc/foo.vert", "assets/shaders/misc/Foo.frag",
         "assets/shaders/misc/BufferA.frag"},
        {"the lower-cased name", {"assets/shaders/misc/foo.frag"}, {}, "FOO", "",
         "assets/shaders/misc/foo.frag", ""},
        {"Cap before the type within one directory",
         {"assets/shaders/misc/foo.frag", "assets/shaders/misc/Foo.frag"},
         {}, "foo", "", "assets/shaders/misc/Foo.frag", ""},
        {"directory order before name order",
         {"assets/shaders/a/foo.frag", "assets/shaders/b/Foo.frag"},
         {}, "foo", "", "assets/shaders/a/foo.frag", ""},
        {"the resources root first",
         {"LumivistaResources/assets/shaders/zzz/Foo.frag", "assets/shaders/aaa/Foo.frag"},
         {}, "foo", "", "LumivistaResources/assets/shaders/zzz/Foo.frag", ""},
        {"neither directly in the root nor two levels down nor hidden",
         {"assets/shaders/Foo.frag", "assets/shaders/a/b/Foo.frag", "assets/shaders/.hidden/Foo.frag"},
         {}, "foo", "", "", ""},
        {"fragment and vertex searched separately",
         {"assets/shaders/a/Foo.vert", "assets/shaders/b/Foo.frag"},
         {}, "foo", "assets/shaders/a/Foo.vert", "assets/shaders/b/Foo.frag", ""},
        {"the own directory's vertex shader, the search's fragment shader",
         {"assets/shaders/foo/Foo.vert", "assets/shaders/foo/BufferA.frag",
          "assets/shaders/other/Foo.frag", "assets/shaders/other/BufferA.frag"},
         {}, "foo", "assets/shaders/foo/Foo.vert", "assets/shaders/other/Foo.frag",
         "assets/shaders/foo/BufferA.frag"},
    };
    for (const ResolveCase& c : cases) expectResolved(c);
}

// A pack key counts as present under both roots, and resources is asked first, so a match in the
// type's own directory gets a resources path. The search by file name returns a base path instead
// and comes before the disk: zeta/foo.frag beats alpha/foo.frag, later in the table, and
// aaa/Foo.frag on disk.
TEST(ShaderLookup, PackEntriesCountAsFilesUnderBothRoots)
{
    // The spelling of a result depends on how it was found. A direct check returns the candidate's
    // spelling, so the key plasma/plasma.frag gives Plasma.frag; a listing or search returns the
    // key's name, so z.frag and foo.frag stay in lower case.
    const ResolveCase cases[] = {
        {"pack only: served under the resources root",
         {}, {"plasma/plasma.frag", "plasma/buffera.frag", "common/fullscreen.vert"}, "plasma",
         "LumivistaResources/assets/shaders/common/Fullscreen.vert",
         "LumivistaResources/assets/shaders/plasma/Plasma.frag",
         "LumivistaResources/assets/shaders/plasma/BufferA.frag"},
        {"pack names in any case",
         {}, {"Rotozoom\\OldSchoolRotozoom.FRAG"}, "rotozoom", "",
         "LumivistaResources/assets/shaders/rotozoom/OldSchoolRotozoom.frag", ""},
        {"listing takes the pack's names first",
         {"LumivistaResources/assets/shaders/fx/A.frag"}, {"fx/z.frag"}, "fx", "",
         "LumivistaResources/assets/shaders/fx/z.frag", ""},
        {"first key in table order, under the base root",
         {"assets/shaders/aaa/Foo.frag"}, {"misc/bar.frag", "zeta/foo.frag", "alpha/foo.frag"}, "Foo",
         "", "assets/shaders/zeta/foo.frag", ""},
        {"feedback pass beside the pack's fragment shader",
         {}, {"zeta/foo.frag", "zeta/buffera.frag"}, "foo", "", "assets/shaders/zeta/foo.frag",
         "assets/shaders/zeta/BufferA.frag"},
        {"the pack search looks at file names, not directories",
         {"assets/shaders/misc/Foo.frag"}, {"foo.frag/x.frag", "foo/foo.frag.bak"}, "foo", "",
         "assets/shaders/misc/Foo.frag", ""},
    };
    for (const ResolveCase& c : cases) expectResolved(c);
}

TEST(ShaderLookup, ListShaderFilesPackFirstInTableOrderThenDisk)
{
    TempDir dir;
    writeShow(dir, {"assets/shaders/fx/A.frag", "assets/shaders/fx/z.frag", "assets/shaders/fx/a.vert",
                    "assets/shaders/fx/sub.frag/", "assets/shaders/other/x.frag"});
    // fx/sub/y.frag lies one level too deep, and fxx/d.frag shares the letters fx but not the
    // directory. fx/B.FRAG must match despite its case.
    fillPack(dir, {"fx/z.frag", "other/y.frag", "fx/sub/y.frag", "fx/B.FRAG", "fx/c.vert", "fxx/d.frag"});
    const std::string fx = dir.path("assets/shaders/fx");

    std::vector<std::string> frags;
    for (const std::string& path : listShaderFiles(fx, ".frag")) frags.push_back(relative(dir, path));
    // Pack names come first, lower-cased, so B.FRAG appears as b.frag. Disk names follow in sorted
    // order with their own case. z.frag is in both places and is listed twice: duplicates are not
    // removed.
    EXPECT_EQ(frags, (std::vector<std::string>{"assets/shaders/fx/z.frag", "assets/shaders/fx/b.frag",
                                               "assets/shaders/fx/A.frag", "assets/shaders/fx/z.frag"}));

    std::vector<std::string> verts;
    // A trailing slash on the directory makes no difference to the result.
    for (const std::string& path : listShaderFiles(fx + "/", ".vert")) verts.push_back(relative(dir, path));
    EXPECT_EQ(verts, (std::vector<std::string>{"assets/shaders/fx/c.vert", "assets/shaders/fx/a.vert"}));

    EXPECT_TRUE(listShaderFiles(dir.path("assets/shaders/missing"), ".frag").empty());
}

// packed exists only as the front of a pack key and still counts as a directory, under resources.
// flat.frag does exist, but as a file, so nothing is returned for it. lowerThird shows that the
// mapping to Text applies here too.
TEST(ShaderLookup, FindShaderDirectory)
{
    TempDir dir;
    writeShow(dir, {"assets/shaders/plasma/", "assets/shaders/Text/", "LumivistaResources/assets/shaders/tunnel/",
                    "assets/shaders/tunnel/", "assets/shaders/flat.frag"});
    fillPack(dir, {"packed/a.frag"});
    struct Case {
        std::string type, expected;
    };
    const Case cases[] = {
        {"Plasma", "assets/shaders/plasma"},
        {"lowerThird", "assets/shaders/Text"},
        {"tunnel", "LumivistaResources/assets/shaders/tunnel"},
        {"packed", "LumivistaResources/assets/shaders/packed"},
        {"flat.frag", ""},
        {"missing", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(relative(dir, findShaderDirectory(dir.root, c.type)), c.expected) << c.type;
}

TEST(ShaderLookup, TimelineEntryResolvesItsSources)
{
    TempDir dir;
    writeShow(dir, {"assets/shaders/tunnel/Tunnel.frag", "assets/shaders/tunnel/BufferA.frag",
                    "assets/shaders/common/Fullscreen.vert", "assets/shaders/glitch/Glitch.frag",
                    "assets/shaders/glitch/Glitch.vert", "assets/shaders/glitch/GlitchVHSTape.frag",
                    "assets/shaders/glitch/GlitchVHSTape.vert"});
    fillPack(dir, {});
    const RuntimeConfig config;

    // Tunnel finds its directory in lower case and its file as Tunnel.frag. It has no vertex
    // shader of its own, so the shared one fills in.
    const TimelineEntry tunnel = readTimelineEntry(
        parseJson(R"({"type": "Tunnel", "start": 2, "params": {"alpha": 0.5}})"), config, dir.root);
    EXPECT_EQ(relative(dir, tunnel.vertexPath), "assets/shaders/common/Fullscreen.vert");
    EXPECT_EQ(relative(dir, tunnel.fragmentPath), "assets/shaders/tunnel/Tunnel.frag");
    EXPECT_EQ(relative(dir, tunnel.bufferAPath), "assets/shaders/tunnel/BufferA.frag");

    // The general lookup alone would end at Glitch.vert and Glitch.frag, the capitalised type.
    // Getting the GlitchVHSTape pair shows that the reader applies the style as well.
    const TimelineEntry glitch = readTimelineEntry(
        parseJson(R"({"type": "glitch", "params": {"style": "vhsTAPE"}})"), config, dir.root);
    EXPECT_EQ(relative(dir, glitch.vertexPath), "assets/shaders/glitch/GlitchVHSTape.vert");
    EXPECT_EQ(relative(dir, glitch.fragmentPath), "assets/shaders/glitch/GlitchVHSTape.frag");
    // glitch/ holds no BufferA.frag, and the one in tunnel/ must not be borrowed.
    EXPECT_EQ(glitch.bufferAPath, "");
}

} // namespace
