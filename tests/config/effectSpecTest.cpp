#include "config/effectSpec.h"
#include "config/runtimeConfig.h"

#include "support/testSupport.h"

#include <gtest/gtest.h>

namespace {

RuntimeConfig showConfig()
{
    RuntimeConfig config;
    config.baseDir = "/show";
    config.fallbackImage = "/show/fallback.png";
    config.assets = {{"logo", "img/logo.png"}};
    return config;
}

TimelineEntry read(const std::string& json)
{
    const RuntimeConfig config = showConfig();
    return readTimelineEntry(parseJson(json), config, config.baseDir);
}

TEST(TimelineEntry, OnlyTypeGivesDefaults)
{
    const TimelineEntry e = read(R"({"type": "Plasma"})");
    EXPECT_EQ(e.type, "Plasma");
    EXPECT_EQ(e.duration, 5.0f);
    EXPECT_EQ(e.start, 0.0f);
    EXPECT_EQ(e.delay, 0.0f);
    EXPECT_EQ(e.layer, 0);
    EXPECT_FALSE(e.overlay);
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.alpha, 1.0f);
    EXPECT_EQ(e.timeScale, 1.0f);
    EXPECT_EQ(e.blendMode, "alpha");
    for (const std::string& channel : e.channelPaths) EXPECT_TRUE(channel.empty());
    EXPECT_TRUE(e.imagePath.empty());
    EXPECT_EQ(e.baseDir, "/show");
    EXPECT_EQ(e.fallbackImage, "/show/fallback.png");
    EXPECT_EQ(e.assets.at("logo"), "img/logo.png");
}

TEST(TimelineEntry, TimingAndSettingsFollowTheReadingRules)
{
    const TimelineEntry e = read(R"({"id": "i", "scene": "s", "start": 2, "delay": 1,
        "duration": 0, "overlay": true, "layer": 2.9, "enabled": false, "alpha": 0.5,
        "params": {"alpha": 0.25, "timeScale": 2, "blendMode": "additive"}})");
    EXPECT_EQ(e.id, "i");
    EXPECT_EQ(e.scene, "s");
    EXPECT_EQ(e.start, 2.0f);
    EXPECT_EQ(e.delay, 1.0f);
    EXPECT_EQ(e.duration, 0.0f);
    EXPECT_TRUE(e.overlay);
    EXPECT_EQ(e.layer, 2);
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.alpha, 0.25f) << "alpha comes from params only";
    EXPECT_EQ(e.timeScale, 2.0f);
    EXPECT_EQ(e.blendMode, "additive");

    const TimelineEntry outside = read(R"({"alpha": 0.5, "layer": "3", "overlay": 1})");
    EXPECT_EQ(outside.alpha, 1.0f);
    EXPECT_EQ(outside.layer, 0);
    EXPECT_FALSE(outside.overlay);
}

TEST(TimelineEntry, ChannelKeysByPrecedence)
{
    struct Case {
        const char* params;
        int channel;
        const char* expected;
    } cases[] = {
        {R"({"texture": 5, "channel0": "a.png"})", 0, "/show/a.png"},
        {R"({"iChannel0": "b.png", "image": "a.png"})", 0, "/show/a.png"},
        {R"({"uTexA": "z.png", "uBackground": "y.png"})", 0, "/show/y.png"},
        {R"({"uTexB": "b.png", "iChannel1": "c.png"})", 1, "/show/c.png"},
        {R"({"channel2": "sub\\two.png"})", 2, "/show/sub/two.png"},
        {R"({"iChannel3": "@logo"})", 3, "/show/img/logo.png"},
        {R"({"channel3": "@nologo"})", 3, "/show/@nologo"},
    };
    for (const Case& c : cases) {
        const TimelineEntry e = read(std::string(R"({"type": "x", "params": )") + c.params + "}");
        EXPECT_EQ(e.channelPaths[static_cast<size_t>(c.channel)], c.expected) << c.params;
        EXPECT_EQ(e.imagePath, e.channelPaths[0]);
    }
}

TEST(TimelineEntry, ParamsThatAreNoObjectAreKeptButNotRead)
{
    const TimelineEntry e = read(R"({"type": "x", "params": [{"alpha": 0.1}]})");
    EXPECT_EQ(e.alpha, 1.0f);
    EXPECT_EQ(e.params.kind, JsonKind::Array);
    EXPECT_EQ(e.params.items.size(), 1u);
}

TEST(ChildSpec, TimingAndContextComeFromTheParent)
{
    const TimelineEntry parent = read(R"({"id": "intro", "scene": "s1", "start": 3,
        "duration": 7, "layer": 4, "overlay": true, "delay": 2})");
    const EffectSpec child = readChildSpec(
        parseJson(R"({"type": "Plasma", "start": 99, "duration": 1, "layer": 9,
                     "overlay": true, "enabled": false, "params": {"image": "@logo", "alpha": 0.3}})"),
        parent, "post");
    EXPECT_EQ(child.id, "intro_post");
    EXPECT_EQ(child.type, "Plasma");
    EXPECT_EQ(child.scene, "s1");
    EXPECT_EQ(child.start, 3.0f);
    EXPECT_EQ(child.duration, 7.0f);
    EXPECT_EQ(child.layer, 4);
    EXPECT_EQ(child.delay, 0.0f);
    EXPECT_FALSE(child.overlay);
    EXPECT_TRUE(child.enabled);
    EXPECT_EQ(child.alpha, 0.3f);
    EXPECT_EQ(child.imagePath, "/show/img/logo.png");
    EXPECT_EQ(child.baseDir, "/show");
    EXPECT_EQ(child.fallbackImage, "/show/fallback.png");
}

} // namespace
