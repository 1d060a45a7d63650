#include "config/runtimeConfig.h"

#include "config/logOutput.h"
#include "shaders/fileAccess.h"
#include "shaders/shaderPack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

std::string resolveAssetPath(const std::string& path,
                             const std::unordered_map<std::string, std::string>& assets,
                             const std::string& baseDir)
{
    std::string resolved = path;
    if (!resolved.empty() && resolved[0] == '@') {
        // A mapped value is used as it stands; it is not looked up again.
        const auto alias = assets.find(resolved.substr(1));
        if (alias != assets.end()) resolved = alias->second;
    }
    std::replace(resolved.begin(), resolved.end(), '\\', kPathSeparator);
    if (isAbsolutePath(resolved)) return resolved;
    return joinPath(baseDir, resolved);
}

std::string resolveAssetPath(const std::string& path, const RuntimeConfig& config,
                             const std::string& baseDir)
{
    return resolveAssetPath(path, config.assets, baseDir);
}

namespace {

void readGlobals(const JsonValue& globals, RuntimeConfig& config)
{
    if (!jsonIsObject(globals)) return;
    // Zero and negative sizes are the window's to round up to one pixel; a size past the
    // largest surface would only fail later, or allocate gigabytes for a capture.
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    config.width = jsonFiniteIntOr(globals, "width", config.width, lowest, kMaxSurfaceSide);
    config.height = jsonFiniteIntOr(globals, "height", config.height, lowest, kMaxSurfaceSide);
    config.fullscreen = jsonBoolOr(jsonGet(globals, "fullscreen"), config.fullscreen);
    config.loop = jsonBoolOr(jsonGet(globals, "loop"), config.loop);
}

void readEnabledEntries(const JsonValue& list, const RuntimeConfig& config,
                        std::vector<TimelineEntry>& out)
{
    for (const JsonValue& item : list.items) {
        TimelineEntry entry = readTimelineEntry(item, config, config.baseDir);
        if (entry.enabled) out.push_back(std::move(entry));
    }
}

void readScenes(const JsonValue& scenes, RuntimeConfig& config)
{
    if (!jsonIsArray(scenes)) return;
    for (const JsonValue& item : scenes.items) {
        SceneDef scene;
        scene.id = jsonStringOr(jsonGet(item, "id"), scene.id);
        scene.enabled = jsonBoolOr(jsonGet(item, "enabled"), scene.enabled);
        const JsonValue& transition = jsonGet(item, "transition");
        scene.transitionType = jsonStringOr(jsonGet(transition, "type"), scene.transitionType);
        scene.transitionDuration = jsonFiniteFloatOr(
            transition, "duration", scene.transitionDuration, -kMaxShowSeconds, kMaxShowSeconds);
        const JsonValue& entries = jsonGet(item, "entries");
        if (jsonIsArray(entries)) readEnabledEntries(entries, config, scene.entries);
        if (scene.enabled && !scene.entries.empty()) config.scenes.push_back(std::move(scene));
    }
}

void readTransitions(const JsonValue& transitions, RuntimeConfig& config)
{
    if (!jsonIsObject(transitions)) return;
    for (const JsonMember& member : transitions.members) {
        TransitionDef def;
        if (jsonIsObject(member.value)) {
            def.type = jsonStringOr(jsonGet(member.value, "type"), def.type);
            def.duration = jsonFiniteFloatOr(member.value, "duration", def.duration,
                                             -kMaxShowSeconds, kMaxShowSeconds);
            def.params = jsonGet(member.value, "params");
            def.shader = jsonStringOr(jsonGet(member.value, "shader"), "");
        }
        config.transitions[member.key] = std::move(def);
    }
    if (!config.transitions.empty())
        logPrintf("[CONFIG] %d transitions\n", static_cast<int>(config.transitions.size()));
}

} // namespace

RuntimeConfig loadRuntimeConfig(const std::string& configPath)
{
    RuntimeConfig config;
    const std::string fullPath = fullPathOf(configPath);
    const FileRead read = readFileCapped(fullPath, kMaxConfigFileBytes);
    const std::string text = textWithoutCarriageReturns(read.bytes);
    if (text.empty()) {
        // A missing or empty file keeps the plain line; anything else says why.
        if (read.ok() || read.missing)
            logPrintf("[ERROR] Cannot read %s\n", fullPath.c_str());
        else
            logPrintf("[ERROR] Cannot read %s: %s\n", fullPath.c_str(), read.problem.c_str());
        config.fallbackImage = resolveAssetPath("assets/images/Logo.png", config, config.baseDir);
        return config;
    }
    JsonValue root = parseJson(text);

    config.baseDir = parentDirectory(fullPath);
    // The full path is absolute, so an empty directory part means the file sits in the root.
    if (config.baseDir.empty()) config.baseDir.assign(1, kPathSeparator);
    logPrintf("[CONFIG] baseDir = %s\n", config.baseDir.c_str());

    // From here on no read of the show, whatever it looks up, can meet NaN or infinity.
    dropNonFiniteNumbers(root);

    loadShaderPack(config.baseDir);

    const JsonValue& schema = jsonGet(root, "schemaVersion");
    if (jsonIsString(schema) && schema.text == kNativeSchema) {
        config.nativeTimeline = true;
        logPrintf("[CONFIG] native runtime schema: %s\n", schema.text.c_str());
    }

    readGlobals(jsonGet(root, "globals"), config);

    const JsonValue& assets = jsonGet(root, "assets");
    if (jsonIsObject(assets)) {
        for (const JsonMember& member : assets.members) {
            if (jsonIsString(member.value)) config.assets[member.key] = member.value.text;
        }
    }

    const JsonValue& audio = jsonGet(root, "audio");
    if (jsonIsObject(audio)) {
        const std::string path = jsonStringOr(jsonGet(audio, "path"), "");
        if (!path.empty()) config.audioPath = resolveAssetPath(path, config, config.baseDir);
        config.volume = jsonFiniteFloatOr(audio, "volume", config.volume);
        config.startOffset = jsonFiniteFloatOr(audio, "startOffset", config.startOffset,
                                               -kMaxShowSeconds, kMaxShowSeconds);
    }

    std::string fallback = jsonStringOr(jsonGet(root, "fallbackImage"), "");
    if (fallback.empty()) fallback = jsonStringOr(jsonGet(root, "imagePath"), "");
    if (fallback.empty()) fallback = "assets/images/Logo.png";
    config.fallbackImage = resolveAssetPath(fallback, config, config.baseDir);

    readScenes(jsonGet(root, "scenes"), config);

    const JsonValue& entries = jsonGet(root, "entries");
    if (jsonIsArray(entries)) {
        config.nativeTimeline = true;
        readEnabledEntries(entries, config, config.entries);
        // A NaN start would break the ordering the sort relies on; it sorts last.
        const auto startKey = [](float start) {
            return std::isnan(start) ? std::numeric_limits<float>::infinity() : start;
        };
        std::stable_sort(config.entries.begin(), config.entries.end(),
                         [&](const TimelineEntry& a, const TimelineEntry& b) {
                             const float startA = startKey(a.start);
                             const float startB = startKey(b.start);
                             if (startA != startB) return startA < startB;
                             if (a.overlay != b.overlay) return !a.overlay;
                             return a.layer < b.layer;
                         });
    }

    readTransitions(jsonGet(root, "transitions"), config);

    logPrintf("[CONFIG] %d scenes, %d timeline entries, %dx%d %s%s\n",
              static_cast<int>(config.scenes.size()), static_cast<int>(config.entries.size()),
              config.width, config.height, config.fullscreen ? "fullscreen" : "windowed",
              config.loop ? " loop" : "");
    return config;
}
