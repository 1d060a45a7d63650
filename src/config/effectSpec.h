#pragma once
// One effect's description: which type to draw, with which parameters and input images,
// for how long, on which layer. A TimelineEntry is one read from an entries array.

#include "config/jsonReader.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

struct RuntimeConfig;

// Times in a show file (start, delay, duration, transition durations, the music's start
// offset) beyond this many seconds, about eleven days, are refused like a wrong-kind value:
// no show runs that long, and the bound keeps every sum of two times finite and lets a
// clock still move in frame-sized steps.
inline constexpr float kMaxShowSeconds = 1.0e6f;
// An effect clock faster than this, either way, is refused the same way; it keeps the
// effect's time finite over the longest show.
inline constexpr float kMaxTimeScale = 1.0e4f;

struct EffectSpec {
    std::string id;
    // As written; compared lower-cased.
    std::string type;
    std::string scene;
    // Absolute start on the native timeline, seconds.
    float start = 0.0f;
    // Start within its scene in the legacy layout, seconds.
    float delay = 0.0f;
    // Seconds; 0 or less means the entry never ends.
    float duration = 5.0f;
    bool overlay = false;
    bool enabled = true;
    int32_t layer = 0;
    float alpha = 1.0f;
    float timeScale = 1.0f;
    // "additive" selects additive blending.
    std::string blendMode = "alpha";
    std::string vertexPath;
    std::string fragmentPath;
    std::string bufferAPath;
    std::string imagePath;
    std::array<std::string, 4> channelPaths;
    std::string fallbackImage;
    std::string baseDir;
    std::unordered_map<std::string, std::string> assets;
    JsonValue params;
    bool operator==(const EffectSpec&) const = default;
};

using TimelineEntry = EffectSpec;

// The params keys that name channel 0 to 3's image, in order of precedence.
const std::initializer_list<const char*>& channelImageKeys(int channel);
// The channel value that names the show's music (ShaderToy's sound input) instead of a
// picture; such a channel has no path.
inline constexpr std::string_view kMusicChannelValue = "music";
// True when the channel's value (the first string among its keys) is kMusicChannelValue.
bool channelNamesMusic(const EffectSpec& spec, int channel);

TimelineEntry readTimelineEntry(const JsonValue& node, const RuntimeConfig& config,
                                const std::string& baseDir);
// Nested specification of a composite: timing comes from the parent, the id is
// parent id + "_" + suffix.
EffectSpec readChildSpec(const JsonValue& node, const EffectSpec& parent,
                         const std::string& suffix);
