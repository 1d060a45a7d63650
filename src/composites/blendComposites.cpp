#include "composites/blendComposites.h"

#include "composites/compositeKinds.h"
#include "composites/sceneTransition.h"
#include "composites/transitionParams.h"
#include "config/logOutput.h"
#include "effects/effectFactory.h"
#include "effects/instanceRender.h"
#include "gl/blit.h"
#include "gl/fullscreenQuad.h"
#include "gl/shaderProgram.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

void bindMixPictures(GLuint program, GLuint textureA, GLuint textureB)
{
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureA);
    setUniformInt(program, "texA", 0);
    gl.glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textureB);
    setUniformInt(program, "texB", 1);
}

void prepareMix(int width, int height)
{
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

bool readMixSources(const std::string& baseDir, const std::string& label, std::string& vertexText,
                    std::string& fragmentText)
{
    if (readTransitionSources(baseDir, vertexText, fragmentText)) return true;
    logPrintf("[%s] transition shader sources not found in LumivistaResources/assets/"
              "shaders/transition or assets/shaders/transition\n",
              label.c_str());
    return false;
}

}  // namespace

GLuint loadTransitionProgram(const std::string& baseDir, const std::string& label)
{
    std::string vertexText;
    std::string fragmentText;
    if (!readMixSources(baseDir, label, vertexText, fragmentText)) return 0;
    return linkProgram(vertexText, fragmentText, label);
}

GLuint loadTransitionProgram(const EffectSpec& spec, const std::string& label)
{
    std::string vertexText;
    std::string fragmentText;
    if (!readMixSources(spec.baseDir, label, vertexText, fragmentText)) return 0;
    return acquireProgram(vertexText, fragmentText, effectShareKey(spec), label);
}

void createBlend(EffectInstance& instance, const EffectSpec& spec)
{
    const JsonValue& params = spec.params;
    const JsonValue& sourceNode = jsonGet(params, "source");
    const JsonValue& targetNode = jsonGet(params, "target");
    if (!jsonIsObject(params) || !jsonIsObject(sourceNode) || !jsonIsObject(targetNode)) {
        logPrintf("    [ERROR] Blend requires params.source and params.target\n");
        return;
    }
    instance.isBlend = true;
    instance.program = loadTransitionProgram(spec, "blend");
    if (instance.program == 0) {
        instance.isBlend = false;
        return;
    }
    const EffectSpec sourceSpec = readChildSpec(sourceNode, spec, "source");
    const EffectSpec targetSpec = readChildSpec(targetNode, spec, "target");
    BlendState& blend = compositeStateOf(instance).blend;
    blend.source = createChild(sourceSpec);
    blend.target = createChild(targetSpec);
    if (!blend.source || !blend.target) {
        if (!compositeNestingRefused())
            logPrintf("    [ERROR] Blend child failed: source=%s target=%s\n",
                      sourceSpec.type.c_str(), targetSpec.type.c_str());
        releaseComposite(instance);
        releaseProgram(instance.program);
        instance.isBlend = false;
        return;
    }
    blend.mix.type = jsonStringOr(jsonGet(params, "mixMode"), "fade");
    blend.mix.params = params;
    blend.timing = readBlendTiming(params, spec.duration);
}

void drawBlend(EffectInstance& instance, int width, int height)
{
    if (!instance.isBlend || instance.program == 0 || !instance.composite)
        return;
    BlendState& blend = instance.composite->blend;
    if (!blend.source || !blend.target)
        return;
    setChildClock(*blend.source, instance);
    setChildClock(*blend.target, instance);
    renderToTarget(*blend.source, blend.targetA, width, height, nullptr);
    renderToTarget(*blend.target, blend.targetB, width, height, nullptr);

    const BlendMix mix = blendMixAt(blend.timing, instance.time);
    // The mix replaces what the target held, also for an overlay.
    prepareMix(width, height);
    bindMixPictures(instance.program, blend.targetA.texture, blend.targetB.texture);
    TransitionUniforms uniforms = readTransitionUniforms(blend.mix, mix.progress);
    // The shader learns the start time's share of the span, not a params value.
    uniforms.startDelay = mix.startDelay;
    writeTransitionUniforms(instance.program, uniforms, width, height);
    drawFullscreenQuad();
}

void createTimelineBlend(EffectInstance& instance, const EffectSpec& spec)
{
    const JsonValue& params = spec.params;
    const JsonValue& steps = jsonGet(params, "steps");
    if (!jsonIsObject(params) || !jsonIsArray(steps)) {
        logPrintf("    [ERROR] TimelineBlend requires params.steps\n");
        return;
    }
    instance.isTimelineBlend = true;
    instance.program = loadTransitionProgram(spec, "timeline_blend");
    if (instance.program == 0) {
        instance.isTimelineBlend = false;
        return;
    }
    TimelineBlendState& timeline = compositeStateOf(instance).timelineBlend;
    timeline.loop = jsonBoolOr(jsonGet(params, "loop"), true);
    // Step numbers count every element, so a child's role keeps its element's position.
    for (size_t index = 0; index < steps.items.size(); ++index) {
        const int number = static_cast<int>(index);
        const JsonValue& step = steps.items[index];
        const JsonValue& effect = jsonGet(step, "effect");
        if (!jsonIsObject(step) || !jsonIsObject(effect)) {
            logPrintf("    [WARN] TimelineBlend step %d missing effect object\n", number);
            continue;
        }
        const TimelineStepTiming timing = readTimelineStepTiming(step);
        const EffectSpec childSpec = readChildSpec(effect, spec, "step" + std::to_string(index));
        ChildInstance child = createChild(childSpec);
        if (compositeNestingRefused())
            break;
        if (!child) {
            logPrintf("    [WARN] TimelineBlend step %d failed: type=%s\n", number,
                      childSpec.type.c_str());
            continue;
        }
        timeline.steps.push_back(std::move(child));
        timeline.stepStarts.push_back(timing.start);
        timeline.stepDurations.push_back(timing.duration);
    }
    if (timeline.steps.empty() || compositeNestingRefused()) {
        if (!compositeNestingRefused())
            logPrintf("    [ERROR] TimelineBlend has no runnable steps\n");
        releaseComposite(instance);
        releaseProgram(instance.program);
        instance.isTimelineBlend = false;
    }
}

void drawTimelineBlend(EffectInstance& instance, int width, int height)
{
    if (!instance.isTimelineBlend || instance.program == 0 || !instance.composite)
        return;
    TimelineBlendState& timeline = instance.composite->timelineBlend;
    if (timeline.steps.empty())
        return;
    const TimelineMixPlan plan =
        planTimelineMix(timeline.stepStarts, timeline.stepDurations, timeline.loop, instance.time);
    if (plan.activeCount == 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const auto runStep = [&](size_t index, RenderTarget& target) {
        EffectInstance& child = *timeline.steps[index];
        const double local = std::max(plan.time - timeline.stepStarts[index], 0.0);
        child.time = static_cast<decltype(child.time)>(child.timeScale * local);
        child.timeStep = child.timeScale * instance.timeStep;
        child.frame = instance.frame;
        renderToTarget(child, target, width, height, nullptr);
    };
    runStep(plan.first, timeline.targetA);
    if (plan.activeCount == 1) {
        blitTexture(timeline.targetA.texture, width, height, instance.alpha);
        return;
    }
    runStep(plan.second, timeline.targetB);
    drawTimelineMix(instance.program, timeline.targetA.texture, timeline.targetB.texture,
                    plan.progress, width, height);
}

void drawTimelineMix(GLuint program, GLuint textureA, GLuint textureB, float progress, int width,
                     int height)
{
    if (program == 0 || textureA == 0 || textureB == 0)
        return;
    prepareMix(width, height);
    bindMixPictures(program, textureA, textureB);
    // A timeline blend always cross-fades with the default look; its params are not read.
    TransitionUniforms uniforms;
    uniforms.progress = std::clamp(progress, 0.0f, 1.0f);
    writeTransitionUniforms(program, uniforms, width, height);
    drawFullscreenQuad();
}
