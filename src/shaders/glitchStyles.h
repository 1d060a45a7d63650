#pragma once
// The "glitch" type's looks: params "style" picks a shader pair in the glitch directory.

#include "config/effectSpec.h"

#include <string>

std::string glitchShaderName(const std::string& style);
// Replaces the shader paths of a glitch entry with its style's files where they exist.
void applyGlitchStyle(TimelineEntry& entry);
