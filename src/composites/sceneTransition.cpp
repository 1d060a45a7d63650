#include "composites/sceneTransition.h"

#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "shaders/fileAccess.h"

#include <cstdio>

namespace {

void writeTransitionUniforms(GLuint program, const TransitionUniforms& u, int width, int height)
{
    setUniformFloat(program, "progress", u.progress);
    setUniformFloat(program, "startDelay", u.startDelay);
    setUniformInt(program, "effectId", u.effectId);
    setUniformFloat(program, "softness", u.softness);
    setUniformInt(program, "bands", u.bands);
    setUniformFloat(program, "rotationDeg", u.rotationDeg);
    setUniformFloat(program, "blockSizePx", u.blockSizePx);
    setUniformFloat(program, "noiseScale", u.noiseScale);
    setUniformFloat(program, "noiseSpeed", u.noiseSpeed);
    setUniformFloat(program, "noiseThreshold", u.noiseThreshold);
    setUniformFloat(program, "waveAmplitude", u.waveAmplitude);
    setUniformFloat(program, "dotFrequency", u.dotFrequency);
    setUniformFloat(program, "dotPower", u.dotPower);
    setUniformVec2(program, "screenSize", static_cast<float>(width), static_cast<float>(height));
}

// A first draw compiles the shader for real on software GL; doing it now keeps that cost out
// of the first transition frame. The 1x1 targets are remade at full size on first use.
void warmTransition(TransitionState& state)
{
    ensureRenderTarget(state.targetA, 1, 1);
    ensureRenderTarget(state.targetB, 1, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    drawTransition(state, TransitionDef{}, 0.0f, 1, 1);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

} // namespace

bool setupTransitions(TransitionState& state, const std::string& baseDir)
{
    const std::array<std::string, 2> candidates = shaderDirectories(baseDir, "transition");
    std::string chosen;
    for (const std::string& candidate : candidates) {
        if (fileExists(joinPath(candidate, "Transition.vert")) &&
            fileExists(joinPath(candidate, "Transition.frag"))) {
            chosen = candidate;
            break;
        }
    }
    // Without a directory the bare names are tried against the current directory.
    const std::string vertexPath = chosen.empty() ? "Transition.vert" : joinPath(chosen, "Transition.vert");
    const std::string fragmentPath = chosen.empty() ? "Transition.frag" : joinPath(chosen, "Transition.frag");
    const std::string vertexText = readShaderText(vertexPath);
    const std::string fragmentText = readShaderText(fragmentPath);
    if (vertexText.empty() || fragmentText.empty()) {
        std::printf("[TRANS] shader sources not found in LumivistaResources/assets/shaders/"
                    "transition or assets/shaders/transition\n");
        return false;
    }
    state.program = linkProgram(vertexText, fragmentText, "transition");
    if (state.program == 0) {
        std::printf("[TRANS] shader compile/link failed; transitions will cut.\n");
        return false;
    }
    warmTransition(state);
    std::printf("[TRANS] renderer ready\n");
    return true;
}

void drawTransition(TransitionState& state, const TransitionDef& def, float progress, int width,
                    int height)
{
    if (state.program == 0 || state.targetA.texture == 0 || state.targetB.texture == 0) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    gl.glUseProgram(state.program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.targetA.texture);
    setUniformInt(state.program, "texA", 0);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, state.targetB.texture);
    setUniformInt(state.program, "texB", 1);
    writeTransitionUniforms(state.program, readTransitionUniforms(def, progress), width, height);
    drawFullscreenQuad();
}

void releaseTransitions(TransitionState& state)
{
    releaseProgram(state.program);
    releaseRenderTarget(state.targetA);
    releaseRenderTarget(state.targetB);
}
