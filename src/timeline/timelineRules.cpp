#include "timeline/timelineRules.h"

#include "shaders/fileAccess.h"

#include <algorithm>

const char* orNone(const std::string& text)
{
    return text.empty() ? "(none)" : text.c_str();
}

bool isCpuOnlyType(const std::string& type)
{
    const std::string lower = toLowerCopy(type);
    return lower == "neon_text" || lower == "chaineffect5lines" || lower == "rotatingcube";
}

float sceneDuration(const RuntimeConfig& config, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= config.scenes.size()) return 0.0f;
    float longest = 0.0f;
    for (const TimelineEntry& entry : config.scenes[static_cast<size_t>(index)].entries)
        longest = std::max(longest, std::max(0.0f, entry.delay) + entry.duration);
    return longest;
}
