#pragma once
// Fixed uniform values three shader effects are tuned with, written before their params so a
// params member of the same uniform wins. Data only; no GL.

#include <cstdint>
#include <span>
#include <string_view>

enum class PresetSetter { Float, Int, Vec3, Vec4 };

struct TuningPreset {
    const char* uniform = "";
    PresetSetter setter = PresetSetter::Float;
    // Float rows use value[0]; vec3 rows the first three.
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Int rows.
    int32_t intValue = 0;
};

// The rows for a lower-cased effect type in writing order; empty for every type but
// "ceruleandreams", "cables" and "bluemass".
std::span<const TuningPreset> tuningPresetsFor(std::string_view type);
