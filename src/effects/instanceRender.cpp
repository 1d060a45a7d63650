#include "effects/instanceRender.h"

#include "config/logOutput.h"
#include "effects/effectDraw.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "gl/shaderToyUniforms.h"

#include <cstdio>

namespace {

struct SavedTarget {
    GLint framebuffer = 0;
    GLint viewport[4] = {};
};

SavedTarget saveTarget()
{
    SavedTarget saved;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved.framebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    return saved;
}

void restoreTarget(const SavedTarget& saved)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
}

const char* bufferFormatName(GLenum format)
{
    return format == GL_RGBA16F ? "rgba16f" : format == GL_RGBA32F ? "rgba32f" : "rgba8";
}

void remakeBufferPair(EffectInstance& instance, int width, int height)
{
    releaseBufferPair(instance);
    bool complete = true;
    for (size_t pair = 0; pair < 2; ++pair)
        complete = createRenderTarget(instance.bufferFbo[pair], instance.bufferTexture[pair],
                                      width, height, instance.bufferFormat) &&
                   complete;
    if (!complete && instance.bufferFormat != GL_RGBA8) {
        // Said once: the instance keeps RGBA8 from here on, size changes included.
        logPrintf("    [WARN] %s: bufferFormat %s cannot be drawn into on this GL; using "
                  "rgba8\n",
                  instance.type.c_str(), bufferFormatName(instance.bufferFormat));
        releaseBufferPair(instance);
        instance.bufferFormat = GL_RGBA8;
        instance.bufferFormatFellBack = true;
        for (size_t pair = 0; pair < 2; ++pair)
            createRenderTarget(instance.bufferFbo[pair], instance.bufferTexture[pair], width,
                               height);
    }
    instance.bufferWidth = width;
    instance.bufferHeight = height;
    instance.bufferStale = false;
}

}  // namespace

void releaseBufferPair(EffectInstance& instance)
{
    for (size_t pair = 0; pair < 2; ++pair) {
        if (instance.bufferFbo[pair] != 0)
            gl.glDeleteFramebuffers(1, &instance.bufferFbo[pair]);
        if (instance.bufferTexture[pair] != 0)
            glDeleteTextures(1, &instance.bufferTexture[pair]);
        instance.bufferFbo[pair] = 0;
        instance.bufferTexture[pair] = 0;
    }
}

void handOverBufferPair(EffectInstance& from, EffectInstance& to)
{
    if (from.bufferFbo[0] == 0 || from.bufferFbo[1] == 0 || to.bufferFbo[0] != 0 ||
        to.bufferFbo[1] != 0 || from.bufferFormat != to.bufferFormat)
        return;
    to.bufferFbo = from.bufferFbo;
    to.bufferTexture = from.bufferTexture;
    to.bufferWidth = from.bufferWidth;
    to.bufferHeight = from.bufferHeight;
    from.bufferFbo = {0, 0};
    from.bufferTexture = {0, 0};
    from.bufferWidth = 0;
    from.bufferHeight = 0;
    // The successor starts from no history, exactly like a pair made for it. Clearing now
    // would cost a pass of its own per texture at the loop; the first BufferA pass clears it
    // with its own work, on the frame the instance first draws.
    to.bufferStale = true;
}

void renderToTarget(EffectInstance& instance, RenderTarget& target, int width, int height,
                    const InputTexture* input)
{
    const SavedTarget saved = saveTarget();
    bindClearedTarget(target, width, height);
    // The picture is what the instance draws, whatever blending the caller left on: a child
    // must look the same under a base entry, an overlay or after a sibling's blended draw.
    glDisable(GL_BLEND);
    if (instance.hasBuffer)
        runBufferPass(instance, width, height, input);
    drawEffect(instance, width, height, input);
    restoreTarget(saved);
}

void runBufferPass(EffectInstance& instance, int width, int height, const InputTexture* input)
{
    if (!instance.hasBuffer)
        return;
    if (instance.bufferWidth != width || instance.bufferHeight != height)
        remakeBufferPair(instance, width, height);
    const SavedTarget saved = saveTarget();

    // Flip false: draw into B, read A; flip true: draw into A, read B.
    const size_t drawIndex = instance.bufferFlip ? 0 : 1;
    const size_t readIndex = 1 - drawIndex;
    if (instance.bufferStale) {
        clearToTransparent(instance.bufferFbo[readIndex]);
        instance.bufferStale = false;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, instance.bufferFbo[drawIndex]);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    // The pass stores the shader's output as the next frame's history; an overlay's blending
    // would mix it with the clear colour instead.
    const GLboolean blendWasOn = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);

    const GLuint program = instance.bufferProgram;
    gl.glUseProgram(program);
    applyParamUniforms(program, instance.params);
    setStandardUniforms(program, static_cast<float>(instance.time), instance.frame, instance.alpha,
                        width, height);
    setShaderToyUniforms(program, static_cast<float>(instance.time), instance.timeStep,
                         &instance.channels);
    bindChannels(program, instance.channels, width, height, input);
    // The pass's own history takes its unit over whatever picture the channel named.
    bindChannel(program, instance.bufferSelfChannel, instance.bufferTexture[readIndex]);
    drawFullscreenQuad();

    if (blendWasOn) glEnable(GL_BLEND);
    restoreTarget(saved);
    instance.bufferFlip = !instance.bufferFlip;
}
