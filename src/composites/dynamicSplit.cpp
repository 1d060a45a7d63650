#include "composites/dynamicSplit.h"

#include "composites/compositeKinds.h"
#include "config/logOutput.h"
#include "effects/effectFactory.h"
#include "effects/instanceRender.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"
#include "shaders/fileAccess.h"

#include <cstdio>
#include <utility>

namespace {

// The resources tree when it holds both files, otherwise the show's own tree, untested.
GLuint loadSplitProgram(const EffectSpec& spec)
{
    const std::array<std::string, 2> directories = shaderDirectories(spec.baseDir, "composition");
    std::string directory = directories[1];
    if (fileExists(joinPath(directories[0], "DynamicSplit.vert")) &&
        fileExists(joinPath(directories[0], "DynamicSplit.frag")))
        directory = directories[0];
    const std::string vertexText = readShaderText(joinPath(directory, "DynamicSplit.vert"));
    const std::string fragmentText = readShaderText(joinPath(directory, "DynamicSplit.frag"));
    // Named like any effect's missing shader, so the skip that follows has its reason.
    for (const auto& [text, name] : {std::pair{&vertexText, "DynamicSplit.vert"},
                                     std::pair{&fragmentText, "DynamicSplit.frag"}}) {
        if (text->empty()) {
            logPrintf("    [ERROR] DynamicSplit shader not found: %s\n",
                      joinPath(directory, name).c_str());
            return 0;
        }
    }
    // Shared by sources and the entry's own settings, so a rebuild at a loop links nothing.
    return acquireProgram(vertexText, fragmentText, effectShareKey(spec), "dynamicsplit");
}

}  // namespace

void createDynamicSplit(EffectInstance& instance, const EffectSpec& spec)
{
    instance.isDynamicSplit = true;
    instance.program = loadSplitProgram(spec);
    if (instance.program == 0) {
        instance.isDynamicSplit = false;
        return;
    }
    const JsonValue& params = spec.params;
    const EffectSpec aSpec = childSpecOrImage(params, "a", "source", spec, "a");
    const EffectSpec bSpec = childSpecOrImage(params, "b", "target", spec, "b");
    DynamicSplitState& split = compositeStateOf(instance).split;
    split.a = createChild(aSpec);
    split.b = createChild(bSpec);
    if (!split.a || !split.b) {
        if (!compositeNestingRefused())
            logPrintf("    [ERROR] DynamicSplit child failed: a=%s b=%s\n", aSpec.type.c_str(),
                      bSpec.type.c_str());
        releaseComposite(instance);
        releaseProgram(instance.program);
        instance.isDynamicSplit = false;
        return;
    }
    split.settings = readDynamicSplitSettings(params);
}

void drawDynamicSplit(EffectInstance& instance, int width, int height)
{
    if (!instance.isDynamicSplit || instance.program == 0 || !instance.composite)
        return;
    DynamicSplitState& split = instance.composite->split;
    if (!split.a || !split.b)
        return;
    setChildClock(*split.a, instance);
    setChildClock(*split.b, instance);
    renderToTarget(*split.a, split.targetA, width, height, nullptr);
    renderToTarget(*split.b, split.targetB, width, height, nullptr);

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    if (toLowerCopy(instance.blendMode) == "additive") {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    const GLuint program = instance.program;
    const DynamicSplitSettings& s = split.settings;
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, split.targetA.texture);
    setUniformInt(program, "uTexA", 0);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, split.targetB.texture);
    setUniformInt(program, "uTexB", 1);
    setUniformFloat(program, "uTime", static_cast<float>(instance.time));
    setUniformFloat(program, "uAlpha", instance.alpha);
    setUniformFloat(program, "uPosition", s.position);
    setUniformFloat(program, "uAmplitude", s.amplitude);
    setUniformFloat(program, "uSpeed", s.speed);
    setUniformFloat(program, "uFeather", s.feather);
    setUniformFloat(program, "uAngle", s.angle);
    setUniformFloat(program, "uWaveFrequency", s.waveFrequency);
    setUniformInt(program, "uMode", s.mode);
    setUniformInt(program, "uInvert", s.invert ? 1 : 0);
    drawFullscreenQuad();
    gl.glUseProgram(0);
}
