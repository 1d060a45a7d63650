// CPU cost per frame of the text geometry at show sizes, and the heap allocations it makes once
// its vertex lists are warm (there should be none: the lists are refilled in place).
//
// Kinetic text: 300 glyphs with explode and the three glitch styles on, against a bare loop
// that writes the same number of plain quads (the least any text renderer has to do).
// Credit roll: 200 entries scrolling, and in blocks.
#include "gl/imageDecode.h"
#include "shaders/fileAccess.h"
#include "text/captionLayout.h"
#include "text/kineticText.h"

#include <benchmark/benchmark.h>

#include "../support/countedAllocations.h"

#include <string>

namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// The bundled neon font, read and measured as the player does.
ColorFont bundledFont(const char* name)
{
    const std::string dir = std::string(LV_SOURCE_DIR) + "/show/assets/fonts/color/";
    ColorFont font;
    std::string texture;
    readColorFontDescription(parseJson(readTextFile(dir + name, kMaxDescriptionFileBytes)), font, texture);
    const DecodedImage image = decodeImageFile(dir + texture);
    buildColorGlyphs(font, RgbaView{image.pixels.get(), image.width, image.height});
    return font;
}

std::string kineticText300()
{
    std::string text;
    const std::string line = "THE SIGNAL BENDS AROUND US";  // 23 glyphs and 3 spaces
    while (true) {
        for (char c : line) {
            text.push_back(c);
            size_t glyphs = 0;
            for (char t : text) glyphs += (t != ' ' && t != '\n');
            if (glyphs == 300) return text;
        }
        text.push_back('\n');
    }
}

// Runs the frame function with allocation counting on after a warm-up of warmFrames frames
// (enough to pass through every frame the loop will time, so the lists reach their largest),
// and reports the allocations per frame as a counter.
template <typename Frame>
void timeFrames(benchmark::State& state, int warmFrames, Frame&& frame)
{
    for (int i = 0; i < warmFrames; ++i) frame();
    allocationCount = 0;
    countingAllocations = true;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    countingAllocations = false;
    state.counters["allocs_per_frame"] = static_cast<double>(allocationCount.load()) / static_cast<double>(frames);
    if (allocationCount.load() != 0) state.SkipWithError("the geometry allocated once warm");
}

void BM_KineticExplodeGlitch300(benchmark::State& state)
{
    static const char* styles[] = {"digital", "vhs", "corrupt"};
    KineticTextSettings s = parseKineticTextSettings(parseJson(
        R"({"animation": "explode", "revealMode": "character", "writeSpeed": 400, "glitchEnabled": true,
            "outlineGlowEnabled": true, "scale": 1.2})"));
    s.glitchStyle = styles[state.range(0)];
    s.text = kineticText300();
    s.font = bundledFont("lumivista_neon_32.json");
    float t = 0.0f;
    timeFrames(state, 300, [&] {
        s.time = t;
        t += kFrameSeconds;
        if (t > 4.0f) t = 0.0f;
        buildKineticGeometry(s, kWidth, kHeight);
        benchmark::DoNotOptimize(s.textVertices.data());
    });
    state.counters["quads"] = static_cast<double>(s.textVertexCount / 6);
    state.SetLabel(s.glitchStyle);
}
BENCHMARK(BM_KineticExplodeGlitch300)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The reference: 300 quads of six vertices written with fixed positions and rectangles.
void BM_BareQuadFill300(benchmark::State& state)
{
    std::vector<float> vertices;
    const ColorFont font = bundledFont("lumivista_neon_32.json");
    const std::string text = kineticText300();
    float t = 0.0f;
    timeFrames(state, 20, [&] {
        vertices.clear();
        float x = t;
        for (char c : text) {
            const ColorGlyph* g = font.glyphs.find(static_cast<unsigned char>(c));
            if (g == nullptr || c == ' ' || c == '\n') continue;
            pushGlyphQuad(vertices, x, 10.0f, 26.0f, 38.0f, GlyphRect{g->uLeft, g->vBottom, g->uRight, g->vTop}, 1.0f, 0.0f);
            x += 26.0f;
        }
        t += 0.001f;
        benchmark::DoNotOptimize(vertices.data());
    });
}
BENCHMARK(BM_BareQuadFill300)->Unit(benchmark::kMicrosecond);

void BM_CreditRoll200(benchmark::State& state)
{
    const bool blocks = state.range(0) == 1;
    std::string entries;
    for (int i = 0; i < 200; ++i) {
        entries += std::string(i ? "," : "") + "{\"role\": \"ROLE " + std::to_string(i) + "\", \"name\": \"NAME NUMBER " +
                   std::to_string(i) + "\", \"subtitle\": \"SUBTITLE\"}";
    }
    LowerThirdSettings s = parseLowerThirdSettings(
        parseJson("{\"mode\": \"" + std::string(blocks ? "blocks" : "scroll") + "\", \"entries\": [" + entries + "]}"),
        true, 600.0f);
    s.font = bundledFont("lumivista_amber_32.json");
    float t = 1.0f;
    timeFrames(state, 36000, [&] {
        s.time = t;
        t += kFrameSeconds;
        if (t > 599.0f) t = 1.0f;
        layoutCreditRoll(s, kWidth, kHeight);
        benchmark::DoNotOptimize(s.vertices.data());
    });
    state.counters["quads"] = static_cast<double>(s.vertexCount / 6);
    state.SetLabel(blocks ? "blocks" : "scroll");
}
BENCHMARK(BM_CreditRoll200)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_LowerThird(benchmark::State& state)
{
    LowerThirdSettings s = parseLowerThirdSettings(parseJson("{}"), false, 5.0f);
    s.font = bundledFont("lumivista_amber_32.json");
    float t = 0.0f;
    timeFrames(state, 400, [&] {
        s.time = t;
        t += kFrameSeconds;
        if (t > 5.0f) t = 0.0f;
        layoutLowerThird(s, kWidth, kHeight);
        benchmark::DoNotOptimize(s.vertices.data());
    });
}
BENCHMARK(BM_LowerThird)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
