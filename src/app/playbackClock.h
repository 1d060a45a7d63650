#pragma once
// The arithmetic of the native loop's clock: visual range, time step cap, seek requests,
// wrap-around at the end and re-timing of instances. GL-free so it is tested directly.

#include "app/playerState.h"
#include "config/effectSpec.h"
#include "timeline/frameSelect.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr float kMaxFrameStepSeconds = 0.1f;
// The visual clock never rests exactly on the end, which would already be past it.
inline constexpr float kEndMarginSeconds = 0.001f;

struct VisualRange {
    float start = 0.0f;
    float end = 0.0f;
    float duration = 0.0f;
};

// Over every configured top-level entry, built or not.
VisualRange computeVisualRange(const std::vector<TimelineEntry>& entries);
float capFrameStep(float seconds);
// The last time the timeline shows: max(end - 0.001, start).
float lastVisibleTime(const VisualRange& range);
float clampToVisualRange(float t, const VisualRange& range);
// Back into [start, end) for a clock that ran past the end.
float wrapIntoVisualRange(float t, const VisualRange& range);
// The time a frame is drawn at: never past the last visible time.
float renderTimeFor(float t, const VisualRange& range);

bool hasSeekRequest(const PlayerState& state);

struct SeekOutcome {
    float t = 0.0f;
    // The scene a step went to; empty for a plain seek.
    std::string sceneName;
};
// Consumes the pending scene step (first) and seek seconds, starting from tNext, and
// clamps the result into the range.
SeekOutcome applySeekRequests(PlayerState& state, const EntryList& list, float tNext,
                              const VisualRange& range);
// The scene a [SEEK] line names: the step's target, else the active scene that started
// latest, else "(none)".
std::string seekSceneName(const SeekOutcome& outcome, const EntryList& list);

struct LocalClock {
    float time = 0.0f;
    int32_t frame = 0;
};
// An instance's clock at timeline time t as if it had played since its start.
LocalClock retimeAt(float t, float start, float timeScale);
