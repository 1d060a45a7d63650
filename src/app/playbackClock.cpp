#include "app/playbackClock.h"

#include <algorithm>
#include <cmath>

VisualRange computeVisualRange(const std::vector<TimelineEntry>& entries)
{
    VisualRange range;
    for (size_t i = 0; i < entries.size(); ++i) {
        range.start = i == 0 ? entries[i].start : std::min(range.start, entries[i].start);
        range.end = std::max(range.end, entries[i].start + entries[i].duration);
    }
    range.duration = std::max(0.0f, range.end - range.start);
    return range;
}

float capFrameStep(float seconds)
{
    return std::min(seconds, kMaxFrameStepSeconds);
}

float lastVisibleTime(const VisualRange& range)
{
    return std::max(range.end - kEndMarginSeconds, range.start);
}

float clampToVisualRange(float t, const VisualRange& range)
{
    return std::clamp(t, range.start, lastVisibleTime(range));
}

float wrapIntoVisualRange(float t, const VisualRange& range)
{
    if (range.duration <= 0.0f) return t;
    return range.start + std::fmod(std::max(0.0f, t - range.start), range.duration);
}

float renderTimeFor(float t, const VisualRange& range)
{
    return range.end > range.start ? std::min(t, lastVisibleTime(range)) : t;
}

bool hasSeekRequest(const PlayerState& state)
{
    return state.pendingSceneStep != 0 || std::fabs(state.pendingSeekSeconds) > 0.001f;
}

SeekOutcome applySeekRequests(PlayerState& state, const EntryList& list, float tNext,
                              const VisualRange& range)
{
    SeekOutcome outcome;
    if (state.pendingSceneStep != 0) {
        const SceneStep step = sceneStepTarget(list, tNext, state.pendingSceneStep);
        outcome.sceneName = step.name;
        tNext = step.time;
        state.pendingSceneStep = 0;
    }
    if (std::fabs(state.pendingSeekSeconds) > 0.001f) {
        tNext += state.pendingSeekSeconds;
        state.pendingSeekSeconds = 0.0f;
    }
    outcome.t = clampToVisualRange(tNext, range);
    return outcome;
}

std::string seekSceneName(const SeekOutcome& outcome, const EntryList& list)
{
    if (!outcome.sceneName.empty()) return outcome.sceneName;
    const std::vector<ActiveScene> active = activeScenesAt(list, outcome.t);
    if (!active.empty()) return active.back().name;
    return "(none)";
}

LocalClock retimeAt(float t, float start, float timeScale)
{
    const float local = std::max(0.0f, t - start);
    // std::round takes halves away from zero; the clamp keeps absurd times in range.
    const double frames = std::clamp(std::round(static_cast<double>(local * 60.0f)), 0.0, 2147483647.0);
    return LocalClock{local * timeScale, static_cast<int32_t>(frames)};
}
