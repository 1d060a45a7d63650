// Per-frame cost of drawing one plain effect, and frames per second of the player's draw path
// against a bare loop of raw GL calls drawing the same shader, on one headless context.
#include "effects/effectDraw.h"
#include "effects/effectFactory.h"
#include "gl/builtinShaders.h"
#include "gl/fullscreenQuad.h"
#include "gl/glFunctions.h"
#include "gl/renderTarget.h"
#include "gl/shaderProgram.h"
#include "platform/sdlWindow.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Heap allocations through operator new while counting is on.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationCount{0};

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that through new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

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

constexpr const char* kTrivialFragment = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform float iTime;
uniform vec3 iResolution;
void main() { fragColor = vec4(vUV, fract(iTime) + iResolution.x * 0.0, 1.0); }
)";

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

struct BareProgram {
    GLuint program = 0;
    GLint timeLocation = -1;
    GLint resolutionLocation = -1;
};

void drawPlayerFrame(EffectInstance& instance)
{
    bindBenchTarget();
    instance.time += 1.0f / 60.0f;
    ++instance.frame;
    drawEffect(instance, kSize, kSize, nullptr);
    glFinish();
}

void drawBareFrame(const BareProgram& bare, float timeSeconds)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, context().target.fbo);
    glViewport(0, 0, kSize, kSize);
    gl.glUseProgram(bare.program);
    gl.glUniform1f(bare.timeLocation, timeSeconds);
    gl.glUniform3f(bare.resolutionLocation, kSize, kSize, 1.0f);
    gl.glBindVertexArray(fullscreenQuad().vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    gl.glBindVertexArray(0);
    glFinish();
}

BareProgram makeBareProgram()
{
    BareProgram bare;
    bare.program = linkProgram(defaultVertexSource, kTrivialFragment, "bare");
    bare.timeLocation = gl.glGetUniformLocation(bare.program, "iTime");
    bare.resolutionLocation = gl.glGetUniformLocation(bare.program, "iResolution");
    return bare;
}

void BM_TrivialFramePlayer(benchmark::State& state)
{
    if (!context().ready) {
        state.SkipWithError("no GL context");
        return;
    }
    EffectInstance instance = makeInstance("trivial", kTrivialFragment, "null");
    drawPlayerFrame(instance);
    for (auto _ : state)
        drawPlayerFrame(instance);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    releaseEffect(instance);
}
BENCHMARK(BM_TrivialFramePlayer)->UseRealTime();

void BM_TrivialFrameBare(benchmark::State& state)
{
    if (!context().ready) {
        state.SkipWithError("no GL context");
        return;
    }
    const BareProgram bare = makeBareProgram();
    float timeSeconds = 0.0f;
    drawBareFrame(bare, timeSeconds);
    for (auto _ : state)
        drawBareFrame(bare, timeSeconds += 1.0f / 60.0f);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    forgetProgramUniforms(bare.program);
    gl.glDeleteProgram(bare.program);
}
BENCHMARK(BM_TrivialFrameBare)->UseRealTime();

// Both paths in alternating blocks inside one run, so drift of a shared machine hits both.
void BM_TrivialFrameRatio(benchmark::State& state)
{
    if (!context().ready) {
        state.SkipWithError("no GL context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    constexpr int kBlockFrames = 25;
    EffectInstance instance = makeInstance("trivial", kTrivialFragment, "null");
    const BareProgram bare = makeBareProgram();
    drawPlayerFrame(instance);
    float timeSeconds = 0.0f;
    drawBareFrame(bare, timeSeconds);
    std::chrono::duration<double> playerSeconds{0};
    std::chrono::duration<double> bareSeconds{0};
    bool playerFirst = true;
    for (auto _ : state) {
        // Which path goes first alternates too, so neither always runs on a warmer machine.
        for (int pass = 0; pass < 2; ++pass) {
            const bool player = (pass == 0) == playerFirst;
            const auto start = Clock::now();
            for (int frame = 0; frame < kBlockFrames; ++frame) {
                if (player)
                    drawPlayerFrame(instance);
                else
                    drawBareFrame(bare, timeSeconds += 1.0f / 60.0f);
            }
            (player ? playerSeconds : bareSeconds) += Clock::now() - start;
        }
        playerFirst = !playerFirst;
    }
    const double frames = static_cast<double>(state.iterations()) * kBlockFrames;
    state.counters["player_fps"] = frames / playerSeconds.count();
    state.counters["bare_fps"] = frames / bareSeconds.count();
    state.counters["player_over_bare"] = bareSeconds.count() / playerSeconds.count();
    releaseEffect(instance);
    forgetProgramUniforms(bare.program);
    gl.glDeleteProgram(bare.program);
}
BENCHMARK(BM_TrivialFrameRatio)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
