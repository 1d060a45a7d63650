#include "app/showCheck.h"

#include "composites/transitionParams.h"
#include "config/logOutput.h"
#include "gl/imageDecode.h"
#include "shaders/fileAccess.h"
#include "shapes/shapeTextSettings.h"
#include "shapes/svgShape.h"
#include "text/bitmapFont.h"
#include "text/captionLayout.h"
#include "text/colorFont.h"
#include "text/kineticText.h"
#include "timeline/timelineRules.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

bool drawsWithOwnShaders(const std::string& lowerType)
{
    static const char* const kTypes[] = {"image", "blend", "timeline_blend", "chain",
                                         "dynamicsplit", "pip", "piptexture"};
    for (const char* type : kTypes)
        if (lowerType == type) return true;
    return false;
}

namespace {

struct CheckReport {
    int problems = 0;
};

void problem(CheckReport& report, const std::string& who, const std::string& what)
{
    ++report.problems;
    logPrintf("[PROBLEM] %s: %s\n", who.c_str(), what.c_str());
}

// A configured "@name" whose name the assets map does not hold.
bool isBrokenAlias(const std::string& value,
                   const std::unordered_map<std::string, std::string>& assets)
{
    return !value.empty() && value[0] == '@' && assets.count(value.substr(1)) == 0;
}

// The text the show maker wrote for a channel, before resolution.
std::string configuredChannelValue(const EffectSpec& entry, int channel)
{
    for (const char* key : channelImageKeys(channel)) {
        const JsonValue& value = jsonGet(entry.params, key);
        if (jsonIsString(value)) return value.text;
    }
    return "";
}

// Why playing would fail to read a file that exists: the same open and checks as the
// reads themselves, so --check and play agree. A source held in the pack is always read.
std::string readProblem(const std::string& path, uint64_t maxBytes)
{
    std::string key;
    if (packKeyForPath(path, key) && shaderPack().entries.count(key) != 0) return {};
    return fileReadProblem(path, maxBytes);
}

void checkReadable(CheckReport& report, const std::string& who, const std::string& path,
                   uint64_t maxBytes)
{
    if (path.empty()) return;
    const std::string why = readProblem(path, maxBytes);
    if (!why.empty()) problem(report, who, "cannot read " + path + ": " + why);
}

// A picture that exists, read and decoded as loading its texture will, so a format the
// player does not read (PNM, TGA, ...) or a broken file is found before the show.
void checkPicture(CheckReport& report, const std::string& who, const std::string& path)
{
    const std::string why = readProblem(path, kMaxPictureFileBytes);
    if (!why.empty())
        problem(report, who, "cannot read " + path + ": " + why);
    else if (decodeImageFile(path).pixels == nullptr)
        problem(report, who, "not a picture the player decodes (PNG, JPEG, GIF, BMP, TIFF, WebP): " +
                                 path);
}

// Show-wide paths: a broken alias, else a missing file.
void checkShowPath(CheckReport& report, const std::string& who, const std::string& configured,
                   const std::string& resolved, const RuntimeConfig& config, uint64_t maxBytes)
{
    if (isBrokenAlias(configured, config.assets))
        problem(report, who, "asset alias \"" + configured + "\" is not in assets");
    else if (!resolved.empty() && !fileExists(resolved))
        problem(report, who, "file not found: " + resolved);
    else if (maxBytes == kMaxPictureFileBytes && !resolved.empty())
        checkPicture(report, who, resolved);
    else
        checkReadable(report, who, resolved, maxBytes);
}

// A shape text entry's logo, found and read as building the entry will.
void checkShapeSvg(CheckReport& report, const std::string& who, const TimelineEntry& entry)
{
    const std::string configured = parseShapeTextSettings(entry.params).svgPath;
    const std::string resolved =
        resolveSvgPath(svgPathWithAlias(configured, entry.assets), entry.baseDir);
    logPrintf("[CHECK]   svg=%s\n", orNone(resolved));
    if (isBrokenAlias(configured, entry.assets)) {
        problem(report, who, "asset alias \"" + configured + "\" is not in assets");
        return;
    }
    if (resolved.empty()) {
        problem(report, who, "SVG not found: " + configured);
        return;
    }
    const FileRead read = readFileCapped(resolved, kMaxDescriptionFileBytes);
    size_t leftOut = 0;
    if (!read.ok())
        problem(report, who, "cannot read " + resolved + ": " + read.problem);
    else if (readSvgContours(textWithoutCarriageReturns(read.bytes), leftOut).empty())
        problem(report, who, "SVG has no supported paths: " + resolved);
}

// A text entry's colour font, found, read and its atlas decoded as building the entry will.
void checkColorFont(CheckReport& report, const std::string& who, const TimelineEntry& entry,
                    const std::string& lowerType)
{
    const std::string fontPath =
        lowerType == "kinetictext"
            ? parseKineticTextSettings(entry.params).fontPath
            : parseLowerThirdSettings(entry.params, lowerType == "creditroll", entry.duration).fontPath;
    ColorFont font;
    const ColorFontSource source = readColorFontSource(entry.baseDir, fontPath, font);
    logPrintf("[CHECK]   font=%s\n", orNone(source.jsonPath));
    if (!source.problem.empty()) {
        problem(report, who, source.problem);
        return;
    }
    logPrintf("[CHECK]   atlas=%s\n", source.texturePath.c_str());
    if (decodeImageFile(source.texturePath).pixels == nullptr)
        problem(report, who, "Failed to load texture: " + source.texturePath);
}

void checkEntry(CheckReport& report, const TimelineEntry& entry, const std::string& label)
{
    const std::string lower = toLowerCopy(entry.type);
    const std::string who = label + " " + (entry.id.empty() ? "(no id)" : entry.id) + " [" +
                            orNone(entry.type) + "]";
    logPrintf("[CHECK] %s scene=%s start=%.3fs delay=%.3fs dur=%.3fs layer=%d %s\n",
              who.c_str(), orNone(entry.scene), entry.start, entry.delay, entry.duration,
              entry.layer, entry.overlay ? "overlay" : "base");
    logPrintf("[CHECK]   vert=%s\n", orNone(entry.vertexPath));
    logPrintf("[CHECK]   frag=%s\n", orNone(entry.fragmentPath));
    logPrintf("[CHECK]   bufferA=%s\n", orNone(entry.bufferAPath));
    for (int channel = 0; channel < 4; ++channel) {
        // The music is checked with the audio settings; without any the channel is silent.
        if (channelNamesMusic(entry, channel)) {
            logPrintf("[CHECK]   channel%d=music\n", channel);
            continue;
        }
        const std::string& path = entry.channelPaths[static_cast<size_t>(channel)];
        if (path.empty()) continue;
        logPrintf("[CHECK]   channel%d=%s\n", channel, path.c_str());
        const std::string configured = configuredChannelValue(entry, channel);
        if (isBrokenAlias(configured, entry.assets))
            problem(report, who, "asset alias \"" + configured + "\" is not in assets");
        else if (!fileExists(path))
            problem(report, who, "image not found: " + path);
        else
            checkPicture(report, who, path);
    }
    checkReadable(report, who, entry.vertexPath, kMaxShaderFileBytes);
    checkReadable(report, who, entry.fragmentPath, kMaxShaderFileBytes);
    checkReadable(report, who, entry.bufferAPath, kMaxShaderFileBytes);
    const JsonValue& format = jsonGet(entry.params, "bufferFormat");
    if (format.kind != JsonKind::Null) {
        const std::string name = jsonIsString(format) ? toLowerCopy(format.text) : "";
        if (name != "rgba8" && name != "rgba16f" && name != "rgba32f")
            problem(report, who, "unknown bufferFormat (rgba8, rgba16f or rgba32f); rgba8 is used");
    }
    const JsonValue& selfChannel = jsonGet(entry.params, "bufferSelfChannel");
    if (selfChannel.kind != JsonKind::Null &&
        !(selfChannel.kind == JsonKind::Number && selfChannel.number > -1.0 &&
          selfChannel.number < 4.0))
        problem(report, who, "bufferSelfChannel must be 0 to 3; 1 is used");
    if (lower == "shapetext") checkShapeSvg(report, who, entry);
    if (lower == "kinetictext" || lower == "lowerthird" || lower == "creditroll")
        checkColorFont(report, who, entry, lower);
    if (lower == "bitmaptext" && findBitmapFontFile(entry.baseDir).empty())
        problem(report, who, "bitmapfont.json not found; the text draws without glyphs");
    if (isCpuOnlyType(entry.type)) {
        problem(report, who, "CPU-only type, it will be skipped");
    } else if (!drawsWithOwnShaders(lower) && entry.fragmentPath.empty()) {
        problem(report, who, "no fragment shader found for type \"" + entry.type + "\"");
    }
}

} // namespace

int checkShow(const RuntimeConfig& config, const std::string& configPath, ExtraShowCheck extra)
{
    CheckReport report;
    // The aliases of the show-wide paths are only visible in the file itself.
    const JsonValue root = parseJson(readTextFile(fullPathOf(configPath), kMaxConfigFileBytes));
    logPrintf("[CHECK] audio=%s\n", orNone(config.audioPath));
    checkShowPath(report, "audio", jsonStringOr(jsonGet(jsonGet(root, "audio"), "path"), ""),
                  config.audioPath, config, UINT64_MAX);
    // A missing default fallback image is normal; only a configured one is worth a problem.
    std::string fallback = jsonStringOr(jsonGet(root, "fallbackImage"), "");
    if (fallback.empty()) fallback = jsonStringOr(jsonGet(root, "imagePath"), "");
    logPrintf("[CHECK] fallbackImage=%s%s\n", config.fallbackImage.c_str(),
              fileExists(config.fallbackImage) ? "" : " (missing)");
    if (!fallback.empty())
        checkShowPath(report, "fallback image", fallback, config.fallbackImage, config,
                      kMaxPictureFileBytes);

    const int entryCount = static_cast<int>(config.entries.size());
    for (int i = 0; i < entryCount; ++i)
        checkEntry(report, config.entries[static_cast<size_t>(i)],
                   "entry " + std::to_string(i + 1) + "/" + std::to_string(entryCount));
    const int sceneCount = static_cast<int>(config.scenes.size());
    for (int s = 0; s < sceneCount; ++s) {
        const SceneDef& scene = config.scenes[static_cast<size_t>(s)];
        logPrintf("[CHECK] scene %d/%d \"%s\" (%d entries, duration=%.1fs)%s\n", s + 1,
                  sceneCount, scene.id.c_str(), static_cast<int>(scene.entries.size()),
                  sceneDuration(config, s),
                  config.nativeTimeline ? " (not played: the native timeline is used)" : "");
        const int count = static_cast<int>(scene.entries.size());
        for (int i = 0; i < count; ++i)
            checkEntry(report, scene.entries[static_cast<size_t>(i)],
                       "scene " + std::to_string(s + 1) + " entry " + std::to_string(i + 1) +
                           "/" + std::to_string(count));
    }
    for (const auto& [scene, def] : config.transitions) {
        if (def.shader.empty()) continue;
        const std::string path = findTransitionShader(def, config);
        logPrintf("[CHECK] transition %s shader=%s\n", scene.c_str(), path.c_str());
        if (isBrokenAlias(def.shader, config.assets))
            problem(report, "transition " + scene,
                    "asset alias \"" + def.shader + "\" is not in assets");
        else if (!fileExists(path))
            problem(report, "transition " + scene, "shader not found: " + path);
    }
    if (extra != nullptr) report.problems += extra(config);
    logPrintf("[CHECK] %d problem%s\n", report.problems, report.problems == 1 ? "" : "s");
    return report.problems;
}
