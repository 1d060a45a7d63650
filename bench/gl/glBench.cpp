// CPU cost of drawing one plain effect with presets and params: the uniform writes, the whole
// draw call sequence, and the heap allocations per frame. What a viewer sees of the drawing
// path is measured by draw_bench.
#include "effects/effectDraw.h"
#include "effects/effectFactory.h"
#include "gl/builtinShaders.h"
#include "gl/fullscreenQuad.h"
#include "gl/glFunctions.h"
#include "gl/renderTarget.h"
#include "gl/shaderProgram.h"
#include "platform/sdlWindow.h"

#include <benchmark/benchmark.h>

#include "../support/countedAllocations.h"

#include <cstdio>

namespace {

constexpr int kSize = 64;

// Declares some of the "cables" presets and the 20 params below, so every write is real.
constexpr const char* kTunedFragment = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform vec3 iResolution;
uniform float iTime;
uniform int iFrame;
uniform float uAlpha;
uniform int uCableCount;
uniform int uMaxSteps;
uniform vec3 uWarmColor;
uniform vec3 uCoolColor;
uniform float uGamma;
uniform float uFogDensity;
uniform float uSpeed, uScale, uGlowAmount, uWarp, uNoise, uBands, uRadius, uPulse;
uniform int uLayers, uSeed;
uniform vec2 uCenter, uDrift;
uniform vec3 uTint, uShadow;
uniform vec4 uHighlight, uEdge;
uniform float uBrightness, uContrast, uSaturation, uVignette;
void main()
{
    float s = uSpeed + uScale + uGlowAmount + uWarp + uNoise + uBands + uRadius + uPulse
        + float(uLayers + uSeed + uCableCount + uMaxSteps + iFrame) + uCenter.x + uDrift.y
        + uTint.x + uShadow.y + uHighlight.z + uEdge.w + uBrightness + uContrast
        + uSaturation + uVignette + uWarmColor.x + uCoolColor.y + uGamma + uFogDensity
        + iTime + iResolution.x;
    fragColor = vec4(fract(s * 0.001), vUV, uAlpha);
}
)";

// Numbers, flags, arrays, hex colours and colour objects; half reach their uniform through
// the "u" form.
constexpr const char* kTwentyParams = R"({
  "speed": 1.5, "uScale": 2.0, "glowAmount": 0.7, "uWarp": 0.2, "noise": 0.1,
  "uBands": 8, "radius": 0.4, "uPulse": 1.0, "layers": 3, "uSeed": 42,
  "center": [0.5, 0.5], "uDrift": [0.1, 0.2], "tint": "#ff8800",
  "uShadow": {"r": 10, "g": 20, "b": 30},
  "highlight": "#ffffff80", "uEdge": [1, 0.5, 0.25, 1], "brightness": 1.1, "uContrast": 1.2,
  "saturation": true, "uVignette": 0.3
})";

struct BenchContext {
    PlayerWindow window;
    RenderTarget target;
    bool ready = false;
};

BenchContext& context()
{
    static BenchContext bench = [] {
        BenchContext made;
        made.window = createPlayerWindow(kSize, kSize, false, true);
        if (made.window.context == nullptr || !loadGlFunctions())
            return made;
        createFullscreenQuad();
        ensureRenderTarget(made.target, kSize, kSize);
        made.ready = true;
        return made;
    }();
    return bench;
}

void bindBenchTarget()
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, context().target.fbo);
    glViewport(0, 0, kSize, kSize);
}

EffectInstance makeInstance(const char* type, const char* fragment, const char* params)
{
    EffectInstance instance;
    instance.type = type;
    instance.program = linkProgram(defaultVertexSource, fragment, type);
    instance.params = parseJson(params);
    return instance;
}

void BM_DrawTunedEffectCpu(benchmark::State& state)
{
    if (!context().ready) {
        state.SkipWithError("no GL context");
        return;
    }
    bindBenchTarget();
    EffectInstance instance = makeInstance("cables", kTunedFragment, kTwentyParams);
    // The first draw builds the uniform table and JIT-compiles the shader.
    drawEffect(instance, kSize, kSize, nullptr);
    glFinish();
    allocationCount = 0;
    long frames = 0;
    for (auto _ : state) {
        countingAllocations = true;
        instance.time += 1.0f / 60.0f;
        ++instance.frame;
        drawEffect(instance, kSize, kSize, nullptr);
        countingAllocations = false;
        ++frames;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationCount.load()) / static_cast<double>(frames);
    releaseEffect(instance);
}
BENCHMARK(BM_DrawTunedEffectCpu);

void BM_TunedUniformWritesOnly(benchmark::State& state)
{
    if (!context().ready) {
        state.SkipWithError("no GL context");
        return;
    }
    EffectInstance instance = makeInstance("cables", kTunedFragment, kTwentyParams);
    gl.glUseProgram(instance.program);
    for (auto _ : state) {
        applyTuningPresets(instance.program, instance.type);
        applyParamUniforms(instance.program, instance.params);
        setStandardUniforms(instance.program, 1.0f, 1, 1.0f, kSize, kSize);
    }
    releaseEffect(instance);
}
BENCHMARK(BM_TunedUniformWritesOnly);

}  // namespace

BENCHMARK_MAIN();
