#include "composites/sceneTransition.h"
#include "config/logOutput.h"
#include "effects/effectDraw.h"
#include "gl/blit.h"
#include "gl/builtinShaders.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "shaders/fileAccess.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>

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

namespace {

// A first draw compiles the shader for real on software GL; doing it now keeps that cost out
// of the first transition frame. The 1x1 targets are remade at full size on first use.
void warmTransition(TransitionState& state, const TransitionDef& def = TransitionDef{})
{
    ensureRenderTarget(state.targetA, 1, 1);
    ensureRenderTarget(state.targetB, 1, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    drawTransition(state, def, 0.0f, 1, 1);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Integer and boolean vectors (ivec2 grid sizes are common in gl-transitions) need the
// integer vector setters, which the shared entry-point table does not carry.
void writeIntVector(GLint location, int components, const std::array<float, 4>& v)
{
    using Uniform2i = void (*)(GLint, GLint, GLint);
    using Uniform3i = void (*)(GLint, GLint, GLint, GLint);
    using Uniform4i = void (*)(GLint, GLint, GLint, GLint, GLint);
    static const auto uniform2i = reinterpret_cast<Uniform2i>(SDL_GL_GetProcAddress("glUniform2i"));
    static const auto uniform3i = reinterpret_cast<Uniform3i>(SDL_GL_GetProcAddress("glUniform3i"));
    static const auto uniform4i = reinterpret_cast<Uniform4i>(SDL_GL_GetProcAddress("glUniform4i"));
    const auto i = [&v](size_t n) { return static_cast<GLint>(truncateToInt(v[n])); };
    if (components == 2 && uniform2i) uniform2i(location, i(0), i(1));
    if (components == 3 && uniform3i) uniform3i(location, i(0), i(1), i(2));
    if (components == 4 && uniform4i) uniform4i(location, i(0), i(1), i(2), i(3));
}

// One value to a parameter by the type GL reports for it.
void writeParamValue(GLuint program, const std::string& name, const std::array<float, 4>& v)
{
    const UniformInfo* info = findUniform(program, name);
    if (info == nullptr) return;
    switch (info->type) {
    case GL_FLOAT: gl.glUniform1f(info->location, v[0]); break;
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4: writeUniformVec(*info, 4, v[0], v[1], v[2], v[3]); break;
    case GL_INT:
    case GL_BOOL: gl.glUniform1i(info->location, truncateToInt(v[0])); break;
    case GL_INT_VEC2: case GL_BOOL_VEC2: writeIntVector(info->location, 2, v); break;
    case GL_INT_VEC3: case GL_BOOL_VEC3: writeIntVector(info->location, 3, v); break;
    case GL_INT_VEC4: case GL_BOOL_VEC4: writeIntVector(info->location, 4, v); break;
    default: break;
    }
}

// params members for integer vectors, which the general params rules leave alone.
void writeIntVectorParams(GLuint program, const ShaderTransition& transition,
                          const JsonValue& params)
{
    for (const GlTransitionParam& param : transition.params) {
        if (param.type.rfind("ivec", 0) != 0 && param.type.rfind("bvec", 0) != 0) continue;
        const JsonValue& value = jsonGet(params, param.name);
        if (value.kind != JsonKind::Array || value.items.empty()) continue;
        std::array<float, 4> v = {0.0f, 0.0f, 0.0f, 0.0f};
        bool numbers = true;
        for (size_t n = 0; n < 4; ++n) {
            const JsonValue& item = value.items[std::min(n, value.items.size() - 1)];
            if (item.kind == JsonKind::Number) v[n] = static_cast<float>(item.number);
            else if (item.kind == JsonKind::Bool) v[n] = item.boolean ? 1.0f : 0.0f;
            else numbers = false;
        }
        if (numbers) writeParamValue(program, param.name, v);
    }
}

void drawShaderTransition(const ShaderTransition& transition, const TransitionState& state,
                          const TransitionDef& def, float progress, int width, int height)
{
    const GLuint program = transition.program;
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.targetA.texture);
    setUniformInt(program, kTransitionFromSampler, 0);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, state.targetB.texture);
    setUniformInt(program, kTransitionToSampler, 1);
    setUniformFloat(program, "progress", std::clamp(progress, 0.0f, 1.0f));
    setUniformFloat(program, "ratio",
                    height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
    // Every frame: two transitions may share one file with different params.
    for (const GlTransitionParam& param : transition.params)
        if (param.hasDefault) writeParamValue(program, param.name, param.value);
    applyParamUniforms(program, def.params);
    writeIntVectorParams(program, transition, def.params);
    drawFullscreenQuad();
}

} // namespace

ShaderTransition createShaderTransition(const std::string& path, const std::string& label)
{
    ShaderTransition transition;
    const std::string text = readShaderText(path);
    if (text.empty()) {
        logPrintf("[TRANS] %s: shader not found: %s; using the built-in look\n", label.c_str(),
                  path.c_str());
        return transition;
    }
    const PreparedShader wrapped = wrapGlTransitionSource(text, path);
    transition.program =
        linkProgram(defaultVertexSource, wrapped.text, labelWithSources(label, wrapped));
    if (transition.program == 0) {
        logPrintf("[TRANS] %s: %s does not build; using the built-in look\n", label.c_str(),
                  path.c_str());
        return transition;
    }
    transition.params = readGlTransitionParams(text);
    for (const GlTransitionParam& param : transition.params) {
        if (!param.unreadDefault.empty())
            logPrintf("[TRANS] %s: default of %s not understood (%s); it starts at 0\n",
                      path.c_str(), param.name.c_str(), param.unreadDefault.c_str());
    }
    return transition;
}

int setupShaderTransitions(TransitionState& state, const RuntimeConfig& config)
{
    int ready = 0;
    for (const auto& [scene, def] : config.transitions) {
        if (def.shader.empty() || state.shaderTransitions.count(def.shader) != 0) continue;
        ShaderTransition transition =
            createShaderTransition(findTransitionShader(def, config), "transition " + scene);
        if (transition.program == 0) continue;
        state.shaderTransitions[def.shader] = std::move(transition);
        warmTransition(state, def);
        logPrintf("[TRANS] %s ready\n", def.shader.c_str());
        ++ready;
    }
    return ready;
}

bool readTransitionSources(const std::string& baseDir, std::string& vertexText,
                           std::string& fragmentText)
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
    vertexText = readShaderText(vertexPath);
    fragmentText = readShaderText(fragmentPath);
    return !vertexText.empty() && !fragmentText.empty();
}

bool setupTransitions(TransitionState& state, const std::string& baseDir)
{
    std::string vertexText;
    std::string fragmentText;
    if (!readTransitionSources(baseDir, vertexText, fragmentText)) {
        logPrintf("[TRANS] shader sources not found in LumivistaResources/assets/shaders/"
                  "transition or assets/shaders/transition\n");
        return false;
    }
    state.program = linkProgram(vertexText, fragmentText, "transition");
    if (state.program == 0) {
        logPrintf("[TRANS] shader compile/link failed; transitions will cut.\n");
        return false;
    }
    warmTransition(state);
    logPrintf("[TRANS] renderer ready\n");
    return true;
}

void drawTransition(TransitionState& state, const TransitionDef& def, float progress, int width,
                    int height)
{
    if (state.targetA.texture == 0 || state.targetB.texture == 0) return;
    const auto own = def.shader.empty() ? state.shaderTransitions.end()
                                        : state.shaderTransitions.find(def.shader);
    const bool hasOwn = own != state.shaderTransitions.end();
    if (state.program == 0 && !hasOwn && state.shaderTransitions.empty()) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (hasOwn) {
        drawShaderTransition(own->second, state, def, progress, width, height);
        return;
    }
    if (state.program == 0) {
        // Only gl-transitions files are ready and this transition names none: a cut.
        blitTexture(state.targetB.texture, 0, 0, 1.0f);
        return;
    }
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
    for (auto& [name, transition] : state.shaderTransitions) releaseProgram(transition.program);
    state.shaderTransitions.clear();
    releaseRenderTarget(state.targetA);
    releaseRenderTarget(state.targetB);
}
