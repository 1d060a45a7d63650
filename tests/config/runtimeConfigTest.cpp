#include "config/runtimeConfig.h"

#include "support/testSupport.h"

#include <gtest/gtest.h>

namespace {

struct Loaded {
    RuntimeConfig config;
    std::string log;
};

Loaded load(const TempDir& dir, const std::string& json)
{
    const std::string path = dir.write("config.json", json);
    Loaded out;
    out.log = captureStdout([&] { out.config = loadRuntimeConfig(path); });
    return out;
}

TEST(RuntimeConfig, EmptyObjectGivesEveryDefault)
{
    TempDir dir;
    const Loaded loaded = load(dir, "{}");
    const RuntimeConfig& c = loaded.config;
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.loop);
    EXPECT_FALSE(c.nativeTimeline);
    EXPECT_EQ(c.volume, 1.0f);
    EXPECT_EQ(c.startOffset, 0.0f);
    EXPECT_TRUE(c.audioPath.empty());
    EXPECT_EQ(c.baseDir, dir.root);
    EXPECT_EQ(c.fallbackImage, dir.root + "/assets/images/Logo.png");
    EXPECT_TRUE(c.scenes.empty());
    EXPECT_TRUE(c.entries.empty());
    EXPECT_EQ(loaded.log, "[CONFIG] baseDir = " + dir.root +
                              "\n[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n");
}

TEST(RuntimeConfig, MissingFileAndByteOrderMarkGiveNothingToPlay)
{
    TempDir dir;
    std::string log = captureStdout([&] { loadRuntimeConfig(dir.path("nope.json")); });
    EXPECT_EQ(log, "[ERROR] Cannot read " + dir.path("nope.json") + "\n");
    log = captureStdout([&] { loadRuntimeConfig(dir.write("empty.json", "")); });
    EXPECT_EQ(log, "[ERROR] Cannot read " + dir.path("empty.json") + "\n");

    const Loaded bom = load(dir, "\xEF\xBB\xBF{\"entries\":[{\"type\":\"plasma\"}]}");
    EXPECT_TRUE(bom.config.entries.empty());
    EXPECT_FALSE(bom.config.nativeTimeline);
}

TEST(RuntimeConfig, GlobalsAudioAndAliases)
{
    TempDir dir;
    const Loaded loaded = load(dir, R"({
        "globals": {"width": 99.9, "height": -3.7, "fullscreen": true, "loop": 0},
        "assets": {"song": "music/song.ogg", "n": 5, "logo": "a.png", "logo": "b.png"},
        "audio": {"path": "@song", "volume": 0.5, "startOffset": 2.25},
        "fallbackImage": "", "imagePath": "img\\a.png"
    })");
    const RuntimeConfig& c = loaded.config;
    EXPECT_EQ(c.width, 99);
    EXPECT_EQ(c.height, -3);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.loop) << "a numeric loop is no flag";
    EXPECT_EQ(c.assets.size(), 2u);
    EXPECT_EQ(c.assets.at("logo"), "b.png");
    EXPECT_EQ(c.audioPath, dir.root + "/music/song.ogg");
    EXPECT_EQ(c.volume, 0.5f);
    EXPECT_EQ(c.startOffset, 2.25f);
    EXPECT_EQ(c.fallbackImage, dir.root + "/img/a.png");
    EXPECT_NE(loaded.log.find("99x-3 fullscreen loop\n"), std::string::npos) << loaded.log;
}

TEST(RuntimeConfig, WrongKindsKeepDefaults)
{
    TempDir dir;
    const RuntimeConfig c = load(dir, R"({"globals": {"width": "1920", "fullscreen": 1},
        "audio": {"path": 3, "volume": "loud"}, "schemaVersion": "Native-Runtime/v1"})").config;
    EXPECT_EQ(c.width, 1280);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_TRUE(c.audioPath.empty());
    EXPECT_EQ(c.volume, 1.0f);
    EXPECT_FALSE(c.nativeTimeline);
}

TEST(RuntimeConfig, ScenesKeepOnlyEnabledScenesWithEntries)
{
    TempDir dir;
    const Loaded loaded = load(dir, R"({"scenes": [
        {"id": "a", "transition": {"type": "wipe", "duration": 1.5},
         "entries": [{"type": "x"}, {"type": "y", "enabled": false}]},
        {"id": "off", "enabled": false, "entries": [{"type": "x"}]},
        {"id": "allOff", "entries": [{"type": "x", "enabled": false}]},
        {"id": "bad", "transition": 7, "entries": [{"type": "z"}]}
    ]})");
    const RuntimeConfig& c = loaded.config;
    ASSERT_EQ(c.scenes.size(), 2u);
    EXPECT_EQ(c.scenes[0].id, "a");
    EXPECT_EQ(c.scenes[0].transitionType, "wipe");
    EXPECT_EQ(c.scenes[0].transitionDuration, 1.5f);
    ASSERT_EQ(c.scenes[0].entries.size(), 1u);
    EXPECT_EQ(c.scenes[0].entries[0].type, "x");
    EXPECT_EQ(c.scenes[1].transitionType, "cut");
    EXPECT_FALSE(c.nativeTimeline);
    EXPECT_NE(loaded.log.find("[CONFIG] 2 scenes, 0 timeline entries"), std::string::npos);
}

TEST(RuntimeConfig, NativeEntriesAreSortedByStartThenBaseFirstThenLayer)
{
    TempDir dir;
    const RuntimeConfig c = load(dir, R"({"entries": [
        {"id": "late", "start": 10},
        {"id": "ovr2", "start": 0, "overlay": true, "layer": 2},
        {"id": "ovr1", "start": 0, "overlay": true, "layer": 1},
        {"id": "off", "start": 0, "enabled": false},
        {"id": "base", "start": 0},
        {"id": "same1", "start": 5}, {"id": "same2", "start": 5},
        {"id": "nan", "start": nan}
    ], "scenes": [{"entries": [{"type": "x"}]}]})").config;
    EXPECT_TRUE(c.nativeTimeline);
    std::vector<std::string> ids;
    for (const TimelineEntry& e : c.entries) ids.push_back(e.id);
    // A NaN start cannot be ordered; it must not disturb the order of the others.
    std::vector<std::string> withoutNan;
    for (const std::string& id : ids)
        if (id != "nan") withoutNan.push_back(id);
    EXPECT_EQ(withoutNan,
              (std::vector<std::string>{"base", "ovr1", "ovr2", "same1", "same2", "late"}));
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(c.scenes.size(), 1u);
}

TEST(RuntimeConfig, SchemaAndEmptyEntriesSelectTheNativeTimeline)
{
    TempDir dir;
    Loaded loaded = load(dir, R"({"schemaVersion": "native-runtime/v1"})");
    EXPECT_TRUE(loaded.config.nativeTimeline);
    EXPECT_NE(loaded.log.find("[CONFIG] native runtime schema: native-runtime/v1\n"),
              std::string::npos);
    loaded = load(dir, R"({"entries": [], "scenes": [{"entries": [{"type": "x"}]}]})");
    EXPECT_TRUE(loaded.config.nativeTimeline);
    EXPECT_EQ(loaded.log.find("schema"), std::string::npos);
}

TEST(RuntimeConfig, TransitionsLaterDuplicateWinsAndCountsOnce)
{
    TempDir dir;
    const Loaded loaded = load(dir, R"({"transitions": {
        "intro": {"type": "wipe", "duration": 1, "params": {"angle": 2}},
        "intro": {"type": "zoom", "duration": 2},
        "outro": 5}})");
    const RuntimeConfig& c = loaded.config;
    ASSERT_EQ(c.transitions.size(), 2u);
    EXPECT_EQ(c.transitions.at("intro").type, "zoom");
    EXPECT_EQ(c.transitions.at("intro").duration, 2.0f);
    EXPECT_EQ(c.transitions.at("intro").params.kind, JsonKind::Null);
    EXPECT_EQ(c.transitions.at("outro").type, "fade");
    EXPECT_NE(loaded.log.find("[CONFIG] 2 transitions\n"), std::string::npos);
}

TEST(ResolveAssetPath, AliasesSeparatorsAndAbsolutePaths)
{
    const std::unordered_map<std::string, std::string> assets = {{"logo", "img\\logo.png"},
                                                                  {"loop", "@logo"}};
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"@logo", "/show", "/show/img/logo.png"},
        // A mapped value is not looked up a second time.
        {"@loop", "/show", "/show/@logo"},
        {"@missing", "/show", "/show/@missing"},
        {"a\\b/c.png", "/show", "/show/a/b/c.png"},
        {"/abs/x.png", "/show", "/abs/x.png"},
        {"\\abs\\x.png", "/show", "/abs/x.png"},
        {"x.png", "", "x.png"},
        {"x.png", "/show/", "/show/x.png"},
        {"", "/show", "/show/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAssetPath(c.path, assets, c.base), c.expected) << c.path;
}

} // namespace
