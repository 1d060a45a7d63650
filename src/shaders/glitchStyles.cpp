#include "shaders/glitchStyles.h"

#include "shaders/fileAccess.h"

namespace {

struct GlitchStyle {
    const char* style;
    const char* shaderName;
};

const GlitchStyle kGlitchStyles[] = {
    {"vhstape", "GlitchVHSTape"},
    {"rain", "GlitchRain"},
    {"pattern", "GlitchPattern"},
    {"rainingblood", "GlitchRainingBlood"},
    {"glitchboi", "GlitchBoi"},
    {"sinewave", "GlitchSineWave"},
    {"rgbsplit", "GlitchRGBSplit"},
    {"gridvid", "GlitchGridVid"},
    {"moving", "GlitchMoving"},
    {"signal", "GlitchSignal"},
    {"blurmist", "GlitchBlurMist"},
    {"sw", "GlitchSW"},
    {"hardcode", "GlitchHardcode"},
    {"brokentv", "GlitchBrokenTV"},
    {"liquiddos", "GlitchLiquidDOS"},
    {"memleak", "GlitchMemleak"},
    {"crttube", "CRTTube"},
    {"pixel", "GlitchPixel"},
    {"chromaticaberration", "GlitchChromaticAberration"},
    {"retrobn", "GlitchRetroBN"},
};

} // namespace

std::string glitchShaderName(const std::string& style)
{
    const std::string lower = toLowerCopy(style);
    for (const GlitchStyle& known : kGlitchStyles) {
        if (lower == known.style) return known.shaderName;
    }
    return "Glitch";
}

void applyGlitchStyle(TimelineEntry& entry)
{
    if (toLowerCopy(entry.type) != "glitch" || !jsonIsObject(entry.params)) return;
    const std::string name = glitchShaderName(jsonStringOr(jsonGet(entry.params, "style"), ""));
    for (const std::string& directory : shaderDirectories(entry.baseDir, "glitch")) {
        const std::string frag = joinPath(directory, name + ".frag");
        if (!fileExists(frag)) continue;
        entry.fragmentPath = frag;
        const std::string vert = joinPath(directory, name + ".vert");
        const std::string sharedVert = joinPath(directory, "Glitch.vert");
        if (fileExists(vert)) entry.vertexPath = vert;
        else if (fileExists(sharedVert)) entry.vertexPath = sharedVert;
        // The style's own directory decides; the other one is never consulted.
        return;
    }
}
