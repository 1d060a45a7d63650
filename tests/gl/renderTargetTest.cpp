#include "glTestSupport.h"

#include "effects/effectDraw.h"
#include "effects/effectFactory.h"
#include "effects/instanceRender.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"

namespace {

// A 1x1 texture of one colour, owned by the test.
GLuint makeColorTexture(Rgba color)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(color[0]),
                                    static_cast<unsigned char>(color[1]),
                                    static_cast<unsigned char>(color[2]),
                                    static_cast<unsigned char>(color[3])};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

GLint textureOnUnit(int unit)
{
    gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return texture;
}

// Feedback: each pass adds 16 to red and alpha of what the previous pass left.
constexpr const char* kAccumulateBody =
    "uniform sampler2D iChannel1;\n"
    "void main() {\n"
    "  fragColor = texture(iChannel1, vUV) + vec4(16.0 / 255.0, 0.0, 0.0, 16.0 / 255.0);\n"
    "}";
constexpr const char* kShowChannelZeroBody =
    "uniform sampler2D iChannel0;\nvoid main() { fragColor = texture(iChannel0, vUV); }";

EffectInstance accumulatingInstance()
{
    EffectInstance instance;
    instance.type = "feedback";
    instance.program = linkFragment(kShowChannelZeroBody);
    instance.bufferProgram = linkFragment(kAccumulateBody);
    instance.hasBuffer = instance.bufferProgram != 0;
    return instance;
}

}  // namespace

TEST_F(GlTest, NewTargetStartsTransparentAndKeepsTheBinding)
{
    RenderTarget outer = bindNewTarget(8, 8, 0.0f, 0.0f, 1.0f, 1.0f);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    GLuint fbo = 0;
    GLuint texture = 0;
    createRenderTarget(fbo, texture, 4, 4);
    ASSERT_NE(fbo, 0u);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(outer.fbo));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 1.0f);
    EXPECT_EQ(clear[2], 0.0f);
    RenderTarget made{fbo, texture, 4, 4};
    EXPECT_TRUE(pixelNear(readTargetPixel(made, 1, 1), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(pixelNear(readTargetPixel(outer, 1, 1), {0, 0, 255, 255}, 0));
    releaseRenderTarget(made);
    releaseRenderTarget(outer);
}

TEST_F(GlTest, EnsureRemakesOnlyOnSizeChange)
{
    RenderTarget target;
    ensureRenderTarget(target, 8, 4);
    const RenderTarget first = target;
    ASSERT_NE(first.fbo, 0u);
    ensureRenderTarget(target, 8, 4);
    EXPECT_EQ(target.fbo, first.fbo);
    EXPECT_EQ(target.texture, first.texture);
    ensureRenderTarget(target, 4, 8);
    EXPECT_EQ(target.width, 4);
    EXPECT_EQ(target.height, 8);
    EXPECT_FALSE(glt().glIsFramebuffer(first.fbo) && first.fbo != target.fbo);
    EXPECT_FALSE(glIsTexture(first.texture) && first.texture != target.texture);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 4);
    releaseRenderTarget(target);
    EXPECT_EQ(target.fbo, 0u);
    EXPECT_EQ(target.width, 0);
}

TEST_F(GlTest, RenderToTargetRestoresFramebufferAndViewport)
{
    RenderTarget outer = bindNewTarget(32, 32, 0.0f, 0.0f, 1.0f, 1.0f);
    glViewport(3, 4, 20, 10);
    EffectInstance instance;
    instance.type = "red";
    instance.program = linkFragment("void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
    ASSERT_NE(instance.program, 0u);
    RenderTarget child;
    renderToTarget(instance, child, 16, 8, nullptr);
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(outer.fbo));
    EXPECT_EQ(currentViewport(), (std::array<GLint, 4>{3, 4, 20, 10}));
    EXPECT_EQ(child.width, 16);
    EXPECT_EQ(child.height, 8);
    EXPECT_TRUE(pixelNear(readTargetPixel(child, 15, 7), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readTargetPixel(outer, 10, 10), {0, 0, 255, 255}, 0));
    releaseRenderTarget(child);
    releaseRenderTarget(outer);
    releaseEffect(instance);
}

TEST_F(GlTest, ChannelsAndAliasesGoToTheirUnits)
{
    const GLuint program = linkFragment(
        "uniform sampler2D iChannel0, iChannel1, iChannel2, iChannel3;\n"
        "uniform sampler2D uTex, uTexture, uBackground, uTexA, uInputTex, uTexB;\n"
        "void main() { fragColor = texture(iChannel0, vUV) + texture(iChannel1, vUV)\n"
        " + texture(iChannel2, vUV) + texture(iChannel3, vUV) + texture(uTex, vUV)\n"
        " + texture(uTexture, vUV) + texture(uBackground, vUV) + texture(uTexA, vUV)\n"
        " + texture(uInputTex, vUV) + texture(uTexB, vUV); }");
    ASSERT_NE(program, 0u);
    const char* names[] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3", "uTex",
                           "uTexture", "uBackground", "uTexA", "uInputTex", "uTexB"};
    const GLuint red = makeColorTexture({255, 0, 0, 255});
    const GLuint green = makeColorTexture({0, 255, 0, 255});
    const GLuint untouched = makeColorTexture({1, 1, 1, 1});
    const GLuint input = makeColorTexture({0, 0, 255, 255});

    struct Case {
        const char* name;
        const InputTexture* input;
        std::array<GLint, 4> unitTextures;
        std::array<int, 10> samplerUnits;
    };
    const InputTexture inputOnSeven{input, 1, 1, 7};
    const InputTexture inputOnOne{input, 1, 1, 1};
    const GLint u = static_cast<GLint>(untouched);
    const Case cases[] = {
        {"channels 0 and 2", nullptr, {GLint(red), u, GLint(green), u},
         {0, 7, 2, 7, 0, 0, 0, 0, 0, 7}},
        {"input on channel 7 lands on unit 3", &inputOnSeven,
         {GLint(red), u, GLint(green), GLint(input)}, {0, 7, 2, 3, 0, 0, 0, 0, 0, 7}},
        {"input on channel 1 sets uTexB", &inputOnOne, {GLint(red), GLint(input), GLint(green), u},
         {0, 1, 2, 7, 0, 0, 0, 0, 0, 1}},
    };
    const std::array<TextureRef, 4> channels = {TextureRef{red, 1, 1, "r"}, TextureRef{},
                                                TextureRef{green, 1, 1, "g"}, TextureRef{}};
    gl.glUseProgram(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : names)
            gl.glUniform1i(gl.glGetUniformLocation(program, name), 7);
        for (int unit = 0; unit < 4; ++unit) {
            gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, untouched);
        }
        bindChannels(program, channels, 64, 64, c.input);
        for (int unit = 0; unit < 4; ++unit)
            EXPECT_EQ(textureOnUnit(unit), c.unitTextures[static_cast<size_t>(unit)]) << unit;
        for (size_t n = 0; n < 10; ++n)
            EXPECT_EQ(uniformInts(program, names[n], 1)[0], c.samplerUnits[n]) << names[n];
    }
    const GLuint textures[] = {red, green, untouched, input};
    glDeleteTextures(4, textures);
    deleteProgram(program);
}

TEST_F(GlTest, BufferAAccumulatesAndRestartsAfterResize)
{
    EffectInstance instance = accumulatingInstance();
    ASSERT_TRUE(instance.hasBuffer);
    RenderTarget target;
    struct Step {
        int size;
        int expectedRed;
    };
    // 16 per frame; a new size starts again from black.
    const Step steps[] = {{8, 16}, {8, 32}, {8, 48}, {8, 64}, {4, 16}, {4, 32}, {4, 48}};
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++frame);
        ensureRenderTarget(target, step.size, step.size);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, step.size, step.size);
        runBufferPass(instance, step.size, step.size, nullptr);
        EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(target.fbo));
        drawEffect(instance, step.size, step.size, nullptr);
        EXPECT_TRUE(pixelNear(readTargetPixel(target, step.size / 2, step.size / 2),
                              {step.expectedRed, 0, 0, step.expectedRed}));
    }
    EXPECT_EQ(instance.bufferWidth, 4);
    EXPECT_NE(instance.bufferTexture[0], instance.bufferTexture[1]);
    releaseRenderTarget(target);
    releaseEffect(instance);
}

TEST_F(GlTest, FirstBufferPassInsideAnotherTargetStillDrawsThere)
{
    RenderTarget outer = bindNewTarget(16, 16, 0.0f, 0.0f, 1.0f, 1.0f);
    EffectInstance instance = accumulatingInstance();
    ASSERT_TRUE(instance.hasBuffer);
    RenderTarget child;
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        renderToTarget(instance, child, 8, 8, nullptr);
        EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(outer.fbo));
        EXPECT_TRUE(pixelNear(readTargetPixel(child, 4, 4), {16 * frame, 0, 0, 16 * frame}));
        EXPECT_TRUE(pixelNear(readTargetPixel(outer, 4, 4), {0, 0, 255, 255}, 0));
    }
    releaseRenderTarget(child);
    releaseRenderTarget(outer);
    releaseEffect(instance);
}

TEST_F(GlTest, BufferPassStoresItsOutputWhateverBlendingTheOverlayUses)
{
    EffectInstance instance = accumulatingInstance();
    ASSERT_TRUE(instance.hasBuffer);
    RenderTarget target;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        ensureRenderTarget(target, 8, 8);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, 8, 8);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        runBufferPass(instance, 8, 8, nullptr);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the overlay's own draw still blends";
        glDisable(GL_BLEND);
        drawEffect(instance, 8, 8, nullptr);
        EXPECT_TRUE(pixelNear(readTargetPixel(target, 4, 4), {16 * frame, 0, 0, 16 * frame}));
    }
    releaseRenderTarget(target);
    releaseEffect(instance);
}
