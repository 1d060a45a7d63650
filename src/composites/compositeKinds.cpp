#include "composites/compositeKinds.h"

#include "composites/blendComposites.h"
#include "composites/chainComposite.h"
#include "composites/dynamicSplit.h"
#include "composites/pictureInPicture.h"
#include "config/logOutput.h"
#include "effects/effectFactory.h"

#include <cstdio>

namespace {

// Composites being built right now, outermost first; the factory runs on one thread.
int nestingDepth = 0;
bool nestingRefused = false;

// Every render target of the block, whichever kind uses it.
template <typename Visit>
void forEachTarget(CompositeState& state, Visit&& visit)
{
    for (RenderTarget* target :
         {&state.blend.targetA, &state.blend.targetB, &state.timelineBlend.targetA,
          &state.timelineBlend.targetB, &state.chain.target, &state.pip.mainTarget,
          &state.pip.pipTarget, &state.split.targetA, &state.split.targetB})
        visit(*target);
}

size_t targetBytes(const RenderTarget& target)
{
    if (target.texture == 0)
        return 0;
    return static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * 4;
}

}  // namespace

bool isCompositeType(const std::string& type)
{
    return type == "blend" || type == "timeline_blend" || type == "chain" ||
           type == "dynamicsplit" || type == "pip" || type == "piptexture";
}

CompositeState& compositeStateOf(EffectInstance& instance)
{
    if (!instance.composite)
        instance.composite = std::make_shared<CompositeState>();
    return *instance.composite;
}

void createComposite(EffectInstance& instance, const EffectSpec& spec)
{
    if (nestingDepth >= kMaxCompositeNesting) {
        logPrintf("    [ERROR] Composites nested deeper than %d levels at %s; entry left out\n",
                  kMaxCompositeNesting, spec.id.c_str());
        nestingRefused = true;
        return;
    }
    ++nestingDepth;
    const std::string& type = instance.type;
    if (type == "blend")
        createBlend(instance, spec);
    else if (type == "timeline_blend")
        createTimelineBlend(instance, spec);
    else if (type == "chain")
        createChain(instance, spec);
    else if (type == "dynamicsplit")
        createDynamicSplit(instance, spec);
    else if (type == "pip" || type == "piptexture")
        createPip(instance, spec);
    --nestingDepth;

    // The outermost composite gives up as a whole, whatever its kind would have kept.
    if (nestingDepth == 0 && nestingRefused) {
        nestingRefused = false;
        if (instance.program != 0)
            releaseEffect(instance);
    }
}

void releaseComposite(EffectInstance& instance)
{
    if (!instance.composite)
        return;
    CompositeState& state = *instance.composite;
    forEachChild(instance, [](EffectInstance& child) { releaseEffect(child); });
    forEachTarget(state, [](RenderTarget& target) { releaseRenderTarget(target); });
    // Copies of the instance share this block; they now see a composite without children.
    state = CompositeState{};
    instance.composite.reset();
}

bool drawComposite(EffectInstance& instance, int width, int height)
{
    if (instance.isBlend) {
        drawBlend(instance, width, height);
        return true;
    }
    if (instance.isTimelineBlend) {
        drawTimelineBlend(instance, width, height);
        return true;
    }
    if (instance.isChain) {
        drawChain(instance, width, height);
        return true;
    }
    if (instance.isPip || instance.isPipTexture) {
        drawPip(instance, width, height);
        return true;
    }
    if (instance.isDynamicSplit) {
        drawDynamicSplit(instance, width, height);
        return true;
    }
    return false;
}

ChildInstance createChild(const EffectSpec& childSpec)
{
    if (nestingRefused)
        return nullptr;
    ChildInstance child = std::make_unique<EffectInstance>(createEffect(childSpec));
    if (child->program == 0 || nestingRefused)
        releaseChild(child);
    return child;
}

void releaseChild(ChildInstance& child)
{
    if (!child)
        return;
    releaseEffect(*child);
    child.reset();
}

bool compositeNestingRefused() { return nestingRefused; }

void setChildClock(EffectInstance& child, const EffectInstance& parent)
{
    child.time = child.timeScale * parent.time;
    child.timeStep = child.timeScale * parent.timeStep;
    child.frame = parent.frame;
}

EffectSpec childSpecOrImage(const JsonValue& params, const char* key, const char* secondKey,
                            const EffectSpec& parent, const std::string& role)
{
    const JsonValue& first = jsonGet(params, key);
    if (jsonIsObject(first))
        return readChildSpec(first, parent, role);
    if (secondKey != nullptr) {
        const JsonValue& second = jsonGet(params, secondKey);
        if (jsonIsObject(second))
            return readChildSpec(second, parent, role);
    }
    return readChildSpec(makeImageChildSpec(parent.fallbackImage), parent, role);
}

size_t heldTargetBytes(const EffectInstance& instance)
{
    size_t bytes = 0;
    if (instance.bufferTexture[0] != 0 || instance.bufferTexture[1] != 0)
        bytes += 2 * static_cast<size_t>(instance.bufferWidth) *
                 static_cast<size_t>(instance.bufferHeight) * 4;
    if (!instance.composite)
        return bytes;
    forEachChild(instance,
                 [&bytes](const EffectInstance& child) { bytes += heldTargetBytes(child); });
    forEachTarget(*instance.composite,
                  [&bytes](const RenderTarget& target) { bytes += targetBytes(target); });
    return bytes;
}
