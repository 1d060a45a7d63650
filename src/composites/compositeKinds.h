#pragma once
// The composite kinds' share of an effect instance (owned children, render targets, settings)
// and the one dispatch through which the factory, the release and the draw reach them.
// Composite files reach their children only through createEffect, releaseEffect and
// drawEffect.

#include "composites/compositeSettings.h"
#include "config/effectSpec.h"
#include "config/runtimeConfig.h"
#include "effects/effectInstance.h"
#include "gl/renderTarget.h"
#include "gl/textureCache.h"

#include <memory>
#include <string>
#include <vector>

// A child instance owned by its composite; null when there is none.
using ChildInstance = std::unique_ptr<EffectInstance>;

struct BlendState {
    ChildInstance source;
    ChildInstance target;
    // Pictures of source and target.
    RenderTarget targetA;
    RenderTarget targetB;
    // Type from params "mixMode" (default "fade"); params are the blend's whole params.
    TransitionDef mix;
    BlendTiming timing;
};

struct TimelineBlendState {
    // The runnable steps in params order, with their timing (three lists of one length).
    std::vector<ChildInstance> steps;
    std::vector<float> stepStarts;
    std::vector<float> stepDurations;
    bool loop = true;
    // Pictures of the two steps being mixed.
    RenderTarget targetA;
    RenderTarget targetB;
};

struct ChainState {
    ChildInstance source;
    ChildInstance post;
    // The source's picture, handed to the post effect as its input.
    RenderTarget target;
};

struct PipState {
    ChildInstance main;
    // "pip" only; may be missing, then only the main effect shows.
    ChildInstance pip;
    RenderTarget mainTarget;
    // Follows the inset rectangle's size.
    RenderTarget pipTarget;
    // "piptexture" only; belongs to the texture cache.
    TextureRef image;
    PipSettings settings;
};

struct DynamicSplitState {
    ChildInstance a;
    ChildInstance b;
    RenderTarget targetA;
    RenderTarget targetB;
    DynamicSplitSettings settings;
};

// One block per kind; an instance uses only its own kind's block.
struct CompositeState {
    BlendState blend;
    TimelineBlendState timelineBlend;
    ChainState chain;
    PipState pip;
    DynamicSplitState split;
};

// "blend", "timeline_blend", "chain", "dynamicsplit", "pip", "piptexture" (lower-cased).
bool isCompositeType(const std::string& type);
// Chains and pictures-in-picture draw only through their children: their program is the
// created-marker 1, which is no program of theirs and may be another program's name.
inline bool holdsMarkerProgram(const EffectInstance& instance)
{
    return instance.isChain || instance.isPip || instance.isPipTexture;
}
// Builds the composite kind of the instance from the entry's params and children. Failure
// leaves program 0 after its log line. Nesting deeper than kMaxCompositeNesting refuses the
// whole outermost entry with one "[ERROR]" line.
void createComposite(EffectInstance& instance, const EffectSpec& spec);
// Releases every child (recursively), target and the state; the caller deletes the program.
void releaseComposite(EffectInstance& instance);
// Blend, timeline blend, chain, picture-in-picture, dynamic split, tested in that order: draws
// and returns true, or returns false for any other kind.
bool drawComposite(EffectInstance& instance, int width, int height);

// The instance's composite block, made on first use.
CompositeState& compositeStateOf(EffectInstance& instance);

// For the kinds' create functions: the child made from its specification, or null (after
// releasing it) when its creation failed or the nesting bound was hit.
ChildInstance createChild(const EffectSpec& childSpec);
void releaseChild(ChildInstance& child);
// True while a nesting refusal unwinds: the kinds then fail quietly, leaving the single
// refusal line as the entry's report.
bool compositeNestingRefused();
// Each child of the instance (not their children), in a fixed order; a const instance gives
// const children.
template <typename Instance, typename Visit>
void forEachChild(Instance& instance, Visit&& visit)
{
    if (!instance.composite) return;
    CompositeState& state = *instance.composite;
    for (ChildInstance* child : {&state.blend.source, &state.blend.target, &state.chain.source,
                                 &state.chain.post, &state.pip.main, &state.pip.pip, &state.split.a,
                                 &state.split.b})
        if (*child) visit(static_cast<Instance&>(**child));
    for (ChildInstance& step : state.timelineBlend.steps)
        if (step) visit(static_cast<Instance&>(*step));
}
// A child runs on its parent's clock (time, time step, frame): set, never advanced on its own.
void setChildClock(EffectInstance& child, const EffectInstance& parent);
// The child made from params[key] when that is an object, else from the stand-in image of the
// fallback picture; role names the child.
EffectSpec childSpecOrImage(const JsonValue& params, const char* key, const char* secondKey,
                            const EffectSpec& parent, const std::string& role);

// Bytes of colour held by the instance's render targets and BufferA pairs, its descendants'
// included (4 bytes per pixel).
size_t heldTargetBytes(const EffectInstance& instance);
