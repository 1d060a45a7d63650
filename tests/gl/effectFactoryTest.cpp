#include "glTestSupport.h"

#include "effects/effectDraw.h"
#include "effects/effectFactory.h"
#include "effects/instanceRender.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"
#include "support/testSupport.h"

namespace {

constexpr const char* kSolidFragment =
    "#version 330 core\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
constexpr const char* kSamplingFragment =
    "#version 330 core\nin vec2 vUV;\nout vec4 fragColor;\nuniform sampler2D iChannel0;\n"
    "void main() { fragColor = texture(iChannel0, vUV); }\n";
constexpr const char* kBufferFragment =
    "#version 330 core\nin vec2 vUV;\nout vec4 fragColor;\nuniform sampler2D iChannel1;\n"
    "void main() { fragColor = texture(iChannel1, vUV) + vec4(0.1); }\n";
constexpr const char* kBrokenFragment =
    "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0) }\n";

EffectSpec specIn(const TempDir& dir, const std::string& type)
{
    EffectSpec spec;
    spec.id = "entry";
    spec.type = type;
    spec.baseDir = dir.root;
    spec.vertexPath = dir.path("shaders/Missing.vert");
    return spec;
}

std::string png(Rgba color) { return encodePng(2, 2, solidPixels(2, 2, color)); }

}  // namespace

TEST_F(GlTest, PlainShaderEffectCopiesItsEntry)
{
    TempDir dir;
    EffectSpec spec = specIn(dir, "Plasma");
    spec.fragmentPath = dir.write("shaders/Plasma.frag", kSolidFragment);
    spec.duration = 7.5f;
    spec.alpha = 0.25f;
    spec.timeScale = 2.0f;
    spec.blendMode = "additive";
    spec.params = parseJson(R"({"speed": 3, "nested": {"a": [1, 2]}})");
    EffectInstance instance;
    const std::string out = captureStdout([&] { instance = createEffect(spec); });
    EXPECT_EQ(out, "    [WARN] Vert not found: " + spec.vertexPath + " (using default)\n");
    EXPECT_NE(instance.program, 0u);
    EXPECT_EQ(instance.type, "plasma");
    EXPECT_EQ(instance.id, "entry");
    EXPECT_EQ(instance.duration, 7.5f);
    EXPECT_EQ(instance.alpha, 0.25f);
    EXPECT_EQ(instance.timeScale, 2.0f);
    EXPECT_EQ(instance.blendMode, "additive");
    EXPECT_EQ(jsonGet(jsonGet(instance.params, "nested"), "a").items.size(), 2u);
    EXPECT_FALSE(instance.hasBuffer);
    EXPECT_FALSE(instance.isImage || instance.isDreamEntity);
    EXPECT_EQ(instance.time, 0.0f);
    EXPECT_EQ(instance.frame, 0);
    EXPECT_TRUE(instance.bufferFlip);
    releaseEffect(instance);
}

TEST_F(GlTest, FactoryFailuresAndWarnings)
{
    struct Case {
        const char* name;
        const char* fragment;  // null: no file
        const char* buffer;    // null: no path; "": path without file
        bool built;
        bool hasBuffer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"missing fragment", nullptr, nullptr, false, false, {"    [ERROR] Frag not found: "}},
        {"broken fragment", kBrokenFragment, nullptr, false, false, {"[SHADER ERROR] FX:\n"}},
        {"missing buffer", kSolidFragment, "", true, false, {"    [WARN] BufferA not found: "}},
        {"broken buffer", kSolidFragment, kBrokenFragment, true, false,
         {"[SHADER ERROR] FX_Buf:\n"}},
        {"working buffer", kSolidFragment, kBufferFragment, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EffectSpec spec = specIn(dir, "FX");
        spec.vertexPath.clear();
        spec.fragmentPath = dir.path("FX.frag");
        if (c.fragment != nullptr)
            dir.write("FX.frag", c.fragment);
        if (c.buffer != nullptr) {
            spec.bufferAPath = dir.path("BufferA.frag");
            if (c.buffer[0] != '\0')
                dir.write("BufferA.frag", c.buffer);
        }
        EffectInstance instance;
        const std::string out = captureStdout([&] { instance = createEffect(spec); });
        EXPECT_EQ(instance.program != 0, c.built);
        EXPECT_EQ(instance.hasBuffer, c.hasBuffer);
        EXPECT_EQ(instance.bufferProgram != 0, c.hasBuffer);
        // The missing vertex shader warns first whenever the fragment was found.
        const std::string vertWarning = "    [WARN] Vert not found:  (using default)\n";
        std::string rest = out;
        if (rest.rfind(vertWarning, 0) == 0)
            rest = rest.substr(vertWarning.size());
        for (const std::string& line : c.lines)
            EXPECT_EQ(rest.rfind(line, 0), 0u) << out;
        if (c.lines.empty()) {
            EXPECT_EQ(rest, "");
        }
        releaseEffect(instance);
    }
}

TEST_F(GlTest, ImageKindReadsItsFit)
{
    struct Case {
        const char* type;
        const char* params;
        const char* fit;
    };
    const Case cases[] = {
        {"Image", R"({"fit": "COVER"})", "cover"},
        {"image", "null", "stretch"},
        {"IMAGE", R"({"fit": 3})", "stretch"},
        {"image", R"({"fit": "Contain"})", "contain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        EffectSpec spec = specIn(dir, c.type);
        spec.params = parseJson(c.params);
        spec.imagePath = dir.write("pic.png", png({1, 2, 3, 255}));
        EffectInstance instance;
        const std::string out = captureStdout([&] { instance = createEffect(spec); });
        // The image kind never needs shader files, so nothing warns.
        EXPECT_EQ(out, "  [TEX] " + spec.imagePath + " (2x2)\n");
        EXPECT_NE(instance.program, 0u);
        EXPECT_TRUE(instance.isImage);
        EXPECT_EQ(instance.type, "image");
        EXPECT_EQ(instance.fit, c.fit);
        EXPECT_NE(instance.channels[0].texture, 0u);
        releaseEffect(instance);
        releaseTextureCache();
    }
}

TEST_F(GlTest, ChannelsComeFromTheirPathsAndTheImage)
{
    TempDir dir;
    EffectSpec spec = specIn(dir, "fx");
    spec.fragmentPath = dir.write("fx.frag", kSamplingFragment);
    spec.imagePath = dir.write("image.png", png({255, 0, 0, 255}));
    spec.channelPaths[2] = dir.write("two.png", png({0, 255, 0, 255}));
    spec.channelPaths[3] = dir.path("absent.png");
    EffectInstance instance;
    const std::string out = captureStdout([&] { instance = createEffect(spec); });
    EXPECT_EQ(instance.channels[0].path, spec.imagePath);
    EXPECT_NE(instance.channels[0].texture, 0u);
    EXPECT_EQ(instance.channels[1].texture, 0u);
    EXPECT_EQ(instance.channels[2].path, spec.channelPaths[2]);
    EXPECT_EQ(instance.channels[3].texture, 0u);
    EXPECT_EQ(out.find("absent.png"), std::string::npos) << out;
    releaseEffect(instance);
}

TEST_F(GlTest, FallbackImageOnlyForShadersThatTakeAPicture)
{
    struct Case {
        const char* name;
        const char* fragment;
        const char* buffer;
        bool channelZeroGiven;
        bool fallbackExists;
        bool usesFallback;
    };
    const Case cases[] = {
        {"declares iChannel0", kSamplingFragment, nullptr, false, true, true},
        {"declares nothing", kSolidFragment, nullptr, false, true, false},
        {"buffer declares uInputTex", kSolidFragment,
         "#version 330 core\nout vec4 c;\nuniform sampler2D uInputTex;\n"
         "void main() { c = texture(uInputTex, vec2(0.5)); }\n",
         false, true, true},
        {"channel 0 given", kSamplingFragment, nullptr, true, true, false},
        {"fallback file missing", kSamplingFragment, nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EffectSpec spec = specIn(dir, "Wave");
        spec.fragmentPath = dir.write("wave.frag", c.fragment);
        if (c.buffer != nullptr)
            spec.bufferAPath = dir.write("buf.frag", c.buffer);
        if (c.channelZeroGiven)
            spec.channelPaths[0] = dir.write("own.png", png({0, 0, 255, 255}));
        spec.fallbackImage = dir.path("Logo.png");
        if (c.fallbackExists)
            dir.write("Logo.png", png({9, 9, 9, 255}));
        EffectInstance instance;
        const std::string out = captureStdout([&] { instance = createEffect(spec); });
        const bool announced =
            out.find("  [TEX] using fallback for Wave channel0\n") != std::string::npos;
        EXPECT_EQ(announced, c.usesFallback) << out;
        EXPECT_EQ(instance.channels[0].path == spec.fallbackImage, c.usesFallback);
        releaseEffect(instance);
    }
}

TEST_F(GlTest, DreamEntityIsFlagged)
{
    TempDir dir;
    EffectSpec spec = specIn(dir, "DreamEntity");
    spec.fragmentPath = dir.write("d.frag", kSolidFragment);
    EffectInstance instance = createEffect(spec);
    EXPECT_TRUE(instance.isDreamEntity);
    releaseEffect(instance);
}

TEST_F(GlTest, ReleaseFreesEveryObjectTheInstanceOwns)
{
    TempDir dir;
    EffectSpec spec = specIn(dir, "fx");
    spec.fragmentPath = dir.write("fx.frag", kSamplingFragment);
    spec.bufferAPath = dir.write("buf.frag", kBufferFragment);
    spec.imagePath = dir.write("image.png", png({255, 0, 0, 255}));
    const size_t tablesBefore = cachedProgramCount();
    EffectInstance instance = createEffect(spec);
    ASSERT_TRUE(instance.hasBuffer);
    RenderTarget target;
    renderToTarget(instance, target, 8, 8, nullptr);
    renderToTarget(instance, target, 8, 8, nullptr);
    const EffectInstance copy = instance;
    ASSERT_TRUE(glt().glIsProgram(copy.program));
    ASSERT_TRUE(glt().glIsProgram(copy.bufferProgram));
    for (size_t pair = 0; pair < 2; ++pair) {
        ASSERT_TRUE(glt().glIsFramebuffer(copy.bufferFbo[pair]));
        ASSERT_TRUE(glIsTexture(copy.bufferTexture[pair]));
    }
    EXPECT_GT(cachedProgramCount(), tablesBefore);

    releaseEffect(instance);
    // GL keeps a deleted program alive while it is current.
    gl.glUseProgram(0);
    EXPECT_FALSE(glt().glIsProgram(copy.program));
    EXPECT_FALSE(glt().glIsProgram(copy.bufferProgram));
    for (size_t pair = 0; pair < 2; ++pair) {
        EXPECT_FALSE(glt().glIsFramebuffer(copy.bufferFbo[pair]));
        EXPECT_FALSE(glIsTexture(copy.bufferTexture[pair]));
    }
    // Channel pictures belong to the texture cache.
    EXPECT_TRUE(glIsTexture(copy.channels[0].texture));
    EXPECT_EQ(cachedProgramCount(), tablesBefore);
    EXPECT_EQ(instance.program, 0u);
    EXPECT_EQ(instance.bufferFbo[0], 0u);
    EXPECT_TRUE(instance.type.empty());
    EXPECT_EQ(instance.channels[0].texture, 0u);
    EXPECT_TRUE(instance.bufferFlip);
    EXPECT_EQ(instance.fit, "stretch");
    releaseRenderTarget(target);
}

TEST_F(GlTest, CreatedMarkerIsNeverDeletedAsAProgram)
{
    const GLuint bystander = linkFragment("void main() { fragColor = vec4(1.0); }");
    ASSERT_NE(bystander, 0u);
    struct Case {
        const char* name;
        bool EffectInstance::*flag;
    };
    const Case cases[] = {{"chain", &EffectInstance::isChain},
                          {"pip", &EffectInstance::isPip},
                          {"piptexture", &EffectInstance::isPipTexture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectInstance instance;
        instance.*c.flag = true;
        instance.program = bystander;
        releaseEffect(instance);
        EXPECT_TRUE(glt().glIsProgram(bystander));
        EXPECT_EQ(instance.program, 0u);
    }
    deleteProgram(bystander);
}

TEST(MakeImageChildSpecTest, IsAnImageEntryOfThatPath)
{
    const JsonValue spec = makeImageChildSpec("assets/images/Logo.png");
    ASSERT_EQ(spec.kind, JsonKind::Object);
    ASSERT_EQ(spec.members.size(), 2u);
    EXPECT_EQ(jsonStringOr(jsonGet(spec, "type"), ""), "image");
    const JsonValue& params = jsonGet(spec, "params");
    ASSERT_EQ(params.members.size(), 1u);
    EXPECT_EQ(jsonStringOr(jsonGet(params, "image"), ""), "assets/images/Logo.png");
}
