// The rebuild at a loop of the native timeline: every instance starts again from time 0 and
// fresh BufferA contents, kept and restarted while its files are unchanged, otherwise built
// again with the programs and BufferA pairs of the previous build reused; the log is the
// same either way, and nothing is left behind once the last build is released.

#include "glTestSupport.h"

#include "app/showRun.h"
#include "composites/compositeKinds.h"
#include "composites/sceneTransition.h"
#include "config/runtimeConfig.h"
#include "gl/blit.h"
#include "gl/musicTexture.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"
#include "timeline/frameCompose.h"
#include "timeline/timelineLoad.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int kSize = 16;
constexpr double kStep = 0.0625;

void writeFeedbackShow(const TempDir& dir)
{
    writeTestShaders(dir, false);
    writeTrailShaders(dir);
    dir.write("config.json",
              nativeConfig({trailEntry("trail", "s", 0, 4),
                            solidEntry("glow", "s", 0, 4, "0, 0, 0, 0.5",
                                       "\"overlay\": true")}));
}

// File times cannot tell two writes within a few seconds apart, so a loop keeps only
// instances whose files are older than that; a test of the kept path waits for it.
void letFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(3500)); }

// One frame at show time t; the pixel at the centre.
Rgba drawFrame(InstanceList& list, const RuntimeConfig& config, double t = 1.0)
{
    std::string signature;
    TransitionState transitions;
    NativeFrameContext frame;
    frame.config = &config;
    frame.transitions = &transitions;
    frame.lastLogSignature = &signature;
    frame.width = kSize;
    frame.height = kSize;
    captureStdout([&] { composeNativeFrame(list, frame, t, kStep); });
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readPixel(kSize / 2, kSize / 2);
}

// Names GL reports as live, probed over the small integers Mesa hands out.
int liveObjects(const std::function<GLboolean(GLuint)>& isObject)
{
    int count = 0;
    for (GLuint name = 1; name < 4096; ++name) count += isObject(name) ? 1 : 0;
    return count;
}

struct LiveCounts {
    int programs, framebuffers, textures;
    bool operator==(const LiveCounts&) const = default;
};

LiveCounts countLive()
{
    gl.glUseProgram(0);
    return {liveObjects(glt().glIsProgram), liveObjects(glt().glIsFramebuffer),
            liveObjects([](GLuint name) { return glIsTexture(name); })};
}

// The count a test ends with once it has released the process-wide caches: taken after
// releasing what earlier tests in the same process left in them.
LiveCounts countLiveWithoutCaches()
{
    releaseTextureCache();
    releaseMusicChannel();
    if (blitProgram() != 0) releaseBlitProgram();
    return countLive();
}

// Run with files just written (every instance is built again) and with files settled (every
// instance is kept and restarted): a loop must look the same either way.
class LoopTest : public GlTest, public ::testing::WithParamInterface<bool> {
protected:
    bool settled() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(FilesFreshOrSettled, LoopTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Kept" : "BuiltAgain"; });

TEST_P(LoopTest, ALoopStartsFreshWithThePreviousBuildsProgramsAndPairs)
{
    TempDir dir;
    writeFeedbackShow(dir);
    if (settled()) letFilesSettle();
    const RuntimeConfig config = loadRuntimeConfig(dir.path("config.json"));
    ASSERT_EQ(config.entries.size(), 2u);
    const LiveCounts before = countLiveWithoutCaches();
    const size_t sharedBefore = sharedProgramCount();

    InstanceList list;
    const std::string firstLog = captureStdout([&] { loadTimelineInstances(list, config); });
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(list[0].instance.hasBuffer);
    ASSERT_EQ(list[0].inputs.unsettled, !settled());
    const Rgba first = drawFrame(list, config);
    // History 0.25, time 1/16, frame 1 of 8, all halved by the overlay's half-transparent black.
    EXPECT_TRUE(pixelNear(first, {32, 8, 16, 191}, 2));
    const Rgba second = drawFrame(list, config);
    EXPECT_FALSE(pixelNear(second, first, 8)) << "the history and clock must move on";

    const GLuint program = list[0].instance.program;
    const GLuint bufferProgram = list[0].instance.bufferProgram;
    const GLuint overlayProgram = list[1].instance.program;
    const std::array<GLuint, 2> pair = list[0].instance.bufferFbo;
    for (int loop = 0; loop < 12; ++loop) {
        SCOPED_TRACE(loop);
        const std::string log = captureStdout([&] { loadTimelineInstances(list, config); });
        EXPECT_EQ(log, firstLog);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].instance.program, program);
        EXPECT_EQ(list[0].instance.bufferProgram, bufferProgram);
        EXPECT_EQ(list[1].instance.program, overlayProgram);
        EXPECT_EQ(list[0].instance.bufferFbo, pair);
        EXPECT_EQ(list[0].instance.time, 0.0);
        EXPECT_EQ(list[0].instance.frame, 0);
        EXPECT_EQ(drawFrame(list, config), first);
        drawFrame(list, config);
    }
    EXPECT_EQ(sharedProgramCount(), sharedBefore + 3);

    releaseTimelineInstances(list);
    releaseTextureCache();
    EXPECT_EQ(sharedProgramCount(), sharedBefore);
    EXPECT_EQ(countLive(), before);
}

// The same for a composite: a chain whose source and post-process both keep BufferA history
// must show, at the loop's first frame, exactly the show's first frame.
TEST_P(LoopTest, ALoopStartsACompositesChildrenFresh)
{
    TempDir dir;
    writeTestShaders(dir, false);
    writeTrailShaders(dir);
    dir.write("config.json",
              nativeConfig({R"({"id": "chain", "scene": "s", "type": "chain", "start": 0,
                               "duration": 4, "params": {"source": {"type": "trail"},
                               "postProcess": {"type": "trail"}}})"}));
    if (settled()) letFilesSettle();
    const RuntimeConfig config = loadRuntimeConfig(dir.path("config.json"));
    ASSERT_EQ(config.entries.size(), 1u);
    const LiveCounts before = countLiveWithoutCaches();

    InstanceList list;
    captureStdout([&] { loadTimelineInstances(list, config); });
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].instance.isChain);
    const CompositeState* built = list[0].instance.composite.get();
    const Rgba first = drawFrame(list, config);
    const Rgba second = drawFrame(list, config);
    EXPECT_FALSE(pixelNear(second, first, 8)) << "the children's history and clocks move on";
    drawFrame(list, config);
    for (int loop = 0; loop < 4; ++loop) {
        SCOPED_TRACE(loop);
        captureStdout([&] { loadTimelineInstances(list, config); });
        ASSERT_EQ(list.size(), 1u);
        ASSERT_TRUE(list[0].instance.composite);
        // Kept, the chain holds the very children it was built with.
        if (settled()) {
            EXPECT_EQ(list[0].instance.composite.get(), built);
        }
        const ChainState& chain = list[0].instance.composite->chain;
        ASSERT_TRUE(chain.source && chain.post);
        EXPECT_EQ(chain.source->time, 0.0);
        EXPECT_EQ(chain.post->frame, 0);
        EXPECT_EQ(drawFrame(list, config), first);
        EXPECT_EQ(drawFrame(list, config), second);
    }
    releaseTimelineInstances(list);
    releaseTextureCache();
    if (blitProgram() != 0) releaseBlitProgram();
    EXPECT_EQ(countLive(), before);
}

TEST_F(GlTest, ALegacySceneChangeKeepsWhatBothScenesUse)
{
    TempDir dir;
    writeTestShaders(dir, false);
    const std::string solid = R"({"type": "solid", "duration": 1, "params": {"color": [0, 1, 0, 1]}})";
    dir.write("config.json", "{\"scenes\": [{\"id\": \"one\", \"entries\": [" + solid +
                                 "]}, {\"id\": \"two\", \"entries\": [" + solid +
                                 ", {\"type\": \"split\", \"duration\": 1, \"overlay\": true}]}]}");
    const RuntimeConfig config = loadRuntimeConfig(dir.path("config.json"));
    ASSERT_EQ(config.scenes.size(), 2u);
    const LiveCounts before = countLiveWithoutCaches();
    InstanceList list;
    double clock = 5.0;
    captureStdout([&] { loadSceneInstances(list, clock, config, 0); });
    ASSERT_EQ(list.size(), 1u);
    const GLuint solidProgram = list[0].instance.program;
    captureStdout([&] { loadSceneInstances(list, clock, config, 1); });
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(clock, 0.0);
    EXPECT_EQ(list[0].instance.program, solidProgram);
    const GLuint splitProgram = list[1].instance.program;
    captureStdout([&] { loadSceneInstances(list, clock, config, 0); });
    ASSERT_EQ(list.size(), 1u);
    gl.glUseProgram(0);
    EXPECT_FALSE(glt().glIsProgram(splitProgram)) << "scene one does not use it";
    releaseTimelineInstances(list);
    EXPECT_EQ(countLive(), before);
}

}  // namespace

namespace {

// Every kind the bundled show uses (composites, text with colour fonts, shape text, feedback):
// rebuilt as at three loops with a frame drawn each time, then released, nothing stays alive.
TEST_F(GlTest, TheBundledShowLeavesNothingBehindAfterLoops)
{
    const RuntimeConfig config = loadRuntimeConfig(std::string(LV_SOURCE_DIR) + "/show/config.json");
    ASSERT_GT(config.entries.size(), 10u);
    const LiveCounts before = countLiveWithoutCaches();
    InstanceList list;
    std::vector<GLuint> programs;
    for (int loop = 0; loop < 3; ++loop) {
        captureStdout([&] { loadTimelineInstances(list, config); });
        ASSERT_EQ(list.size(), config.entries.size());
        std::vector<GLuint> now;
        for (const TimelineInstance& element : list) now.push_back(element.instance.program);
        if (loop > 0) {
            EXPECT_EQ(now, programs) << "every program is reused";
        }
        programs = now;
        drawFrame(list, config);
    }
    releaseTimelineInstances(list);
    releaseTextureCache();
    // What the player's shutdown releases besides the instances.
    releaseMusicChannel();
    if (blitProgram() != 0) releaseBlitProgram();
    EXPECT_EQ(countLive(), before);
}

}  // namespace

namespace {

std::vector<std::string> entryIds(const InstanceList& list)
{
    std::vector<std::string> ids;
    for (const TimelineInstance& element : list) ids.push_back(element.entry.id);
    return ids;
}

// The bundled show's files are settled, so a loop keeps every instance. What it prints must be
// what building the show again prints (a second list built beside the first, as a loop built
// before instances were kept), for every kind the show uses.
TEST_F(GlTest, AKeptInstancePrintsWhatBuildingItAgainPrints)
{
    const RuntimeConfig config = loadRuntimeConfig(std::string(LV_SOURCE_DIR) + "/show/config.json");
    InstanceList list;
    captureStdout([&] { loadTimelineInstances(list, config); });
    ASSERT_EQ(list.size(), config.entries.size());
    drawFrame(list, config);
    InstanceList again;
    const std::string builtAgain = captureStdout([&] { loadTimelineInstances(again, config); });
    std::vector<const CompositeState*> composites;
    for (const TimelineInstance& element : list) composites.push_back(element.instance.composite.get());

    const std::string kept = captureStdout([&] { loadTimelineInstances(list, config); });
    EXPECT_EQ(kept, builtAgain);
    ASSERT_EQ(list.size(), config.entries.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].entry.type);
        EXPECT_EQ(list[i].instance.composite.get(), composites[i]) << "kept, not built again";
        EXPECT_EQ(list[i].instance.time, 0.0);
        EXPECT_EQ(list[i].instance.frame, 0);
    }
    releaseTimelineInstances(again);
    releaseTimelineInstances(list);
    releaseTextureCache();
    releaseMusicChannel();
    if (blitProgram() != 0) releaseBlitProgram();
}

// The whole show drawn in two-second steps: each frame's pixels, the framebuffer read whole.
std::vector<std::vector<uint8_t>> playThrough(InstanceList& list, const RuntimeConfig& config)
{
    constexpr int kWidth = 32;
    constexpr int kHeight = 18;
    constexpr double kBigStep = 2.0;
    std::string signature;
    TransitionState transitions;
    captureStdout([&] { setupTransitions(transitions, config.baseDir); });
    NativeFrameContext frame;
    frame.config = &config;
    frame.transitions = &transitions;
    frame.transitionsReady = true;
    frame.lastLogSignature = &signature;
    frame.width = kWidth;
    frame.height = kHeight;
    std::vector<std::vector<uint8_t>> frames;
    captureStdout([&] {
        for (double t = 0.0; t < 88.0; t += kBigStep) {
            composeNativeFrame(list, frame, t, kBigStep);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            std::vector<uint8_t> pixels(kWidth * kHeight * 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            frames.push_back(std::move(pixels));
        }
    });
    releaseTransitions(transitions);
    return frames;
}

// Kept instances of every kind (feedback, composites of feedback, text, shapes, pictures)
// start the show again exactly: after a loop it plays frame for frame as a new build does.
TEST_F(GlTest, AfterALoopTheBundledShowReplaysFrameForFrame)
{
    const RuntimeConfig config = loadRuntimeConfig(std::string(LV_SOURCE_DIR) + "/show/config.json");
    InstanceList list;
    captureStdout([&] { loadTimelineInstances(list, config); });
    const auto firstPass = playThrough(list, config);
    const CompositeState* kept = nullptr;
    for (const TimelineInstance& element : list)
        if (element.instance.composite) kept = element.instance.composite.get();
    ASSERT_NE(kept, nullptr);
    captureStdout([&] { loadTimelineInstances(list, config); });
    const auto secondPass = playThrough(list, config);
    InstanceList fresh;
    captureStdout([&] { loadTimelineInstances(fresh, config); });
    const auto freshPass = playThrough(fresh, config);

    bool stillKept = false;
    for (const TimelineInstance& element : list)
        stillKept = stillKept || element.instance.composite.get() == kept;
    EXPECT_TRUE(stillKept) << "the loop kept its instances";
    ASSERT_EQ(secondPass.size(), firstPass.size());
    for (size_t i = 0; i < firstPass.size(); ++i) {
        SCOPED_TRACE("t = " + std::to_string(2 * i));
        EXPECT_EQ(secondPass[i], firstPass[i]);
        EXPECT_EQ(freshPass[i], firstPass[i]);
    }
    releaseTimelineInstances(fresh);
    releaseTimelineInstances(list);
    releaseTextureCache();
    releaseMusicChannel();
    if (blitProgram() != 0) releaseBlitProgram();
}

// Between loops a show maker edits files: a shader that failed now compiles, then breaks
// again, a picture appears, a shader changes colour. The loop builds exactly the entries
// whose files changed, in their places, and keeps the others.
TEST_F(GlTest, ALoopBuildsAgainOnlyTheEntriesWhoseFilesChanged)
{
    TempDir dir;
    writeTestShaders(dir, false);
    const std::string broken = "#version 330 core\nout vec4 FragColor;\nvoid main() { oops }\n";
    const auto fxShader = [](const char* colour) {
        return std::string("#version 330 core\nout vec4 FragColor;\nvoid main() { FragColor = "
                           "vec4(") + colour + "); }\n";
    };
    dir.write("assets/shaders/fx/Fx.frag", broken);
    dir.write("config.json",
              nativeConfig({solidEntry("red", "s", 0, 4, "1, 0, 0, 1"),
                            R"({"id": "fx", "scene": "s", "type": "fx", "start": 0, "duration": 4,
                                "overlay": true})",
                            R"({"id": "late", "scene": "s", "type": "image", "start": 5,
                                "duration": 4, "params": {"image": "images/late.png"}})"}));
    letFilesSettle();
    const RuntimeConfig config = loadRuntimeConfig(dir.path("config.json"));
    const LiveCounts before = countLiveWithoutCaches();

    InstanceList list;
    const auto loop = [&] { return captureStdout([&] { loadTimelineInstances(list, config); }); };
    // Where an element's file stamps lie tells a kept element from one built again: they move
    // with the element, and a new build makes its own while the old one is still alive.
    const auto stampAddresses = [&] {
        std::vector<const FileStamp*> addresses;
        for (const TimelineInstance& element : list) addresses.push_back(element.inputs.files.data());
        return addresses;
    };
    const std::string first = loop();
    EXPECT_TRUE(contains(first, "  [SKIP] fx (shader failed)\n")) << first;
    ASSERT_EQ(entryIds(list), (std::vector<std::string>{"red", "late"}));
    EXPECT_TRUE(pixelNear(drawFrame(list, config), {255, 0, 0, 255}));
    const std::vector<const FileStamp*> built = stampAddresses();

    dir.write("assets/shaders/fx/Fx.frag", fxShader("0.0, 1.0, 0.0, 1.0"));
    const std::string fixed = loop();
    EXPECT_TRUE(contains(fixed, "  [OK] fx\n")) << fixed;
    ASSERT_EQ(entryIds(list), (std::vector<std::string>{"red", "fx", "late"}));
    EXPECT_EQ(stampAddresses()[0], built[0]);
    EXPECT_EQ(stampAddresses()[2], built[1]);
    EXPECT_TRUE(pixelNear(drawFrame(list, config), {0, 255, 0, 255}));

    dir.write("assets/shaders/fx/Fx.frag", broken);
    dir.write("images/late.png", encodePng(2, 2, solidPixels(2, 2, {0, 0, 255, 255})));
    const std::string brokenAgain = loop();
    EXPECT_TRUE(contains(brokenAgain, "  [SKIP] fx (shader failed)\n")) << brokenAgain;
    EXPECT_TRUE(contains(brokenAgain, "late.png (2x2)")) << brokenAgain;
    ASSERT_EQ(entryIds(list), (std::vector<std::string>{"red", "late"}));
    EXPECT_EQ(stampAddresses()[0], built[0]);
    EXPECT_NE(stampAddresses()[1], built[1]) << "its picture appeared";

    // The picture entry plays from 5 s.
    EXPECT_TRUE(pixelNear(drawFrame(list, config, 6.0), {0, 0, 255, 255}));

    releaseTimelineInstances(list);
    releaseTextureCache();
    EXPECT_EQ(countLive(), before);
}

}  // namespace
