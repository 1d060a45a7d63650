#pragma once
// Timeline rules that need no GL: which types are never built, how long a legacy scene lasts.

#include "config/runtimeConfig.h"

#include <string>

// How the log shows a name: an empty one prints as "(none)".
const char* orNone(const std::string& text);

// Types with no GPU implementation; they are skipped, never built.
bool isCpuOnlyType(const std::string& type);

// Length of legacy scene `index`: the largest max(0, delay) + duration of its entries;
// 0 for a scene without entries or an index past the last scene.
float sceneDuration(const RuntimeConfig& config, int index);
