#pragma once
// Turning timeline entries into live effect instances: all top-level entries of the native
// layout at once, or the entries of one legacy scene.

#include "config/runtimeConfig.h"
#include "effects/effectInstance.h"
#include "shaders/fileAccess.h"
#include "timeline/frameSelect.h"

#include <vector>

struct TimelineInstance {
    // Its GL objects belong to this element.
    EffectInstance instance;
    // A copy of the entry it was built from.
    TimelineEntry entry;
    // What building it printed and the files it looked at. A loop keeps the instance,
    // restarted, while its entry and all those files are unchanged, and prints the lines again.
    std::string buildLog;
    FileStamps inputs;
};

// In the order of the entries built, minus the ones skipped.
using InstanceList = std::vector<TimelineInstance>;

// Releases every instance and empties the list.
void releaseTimelineInstances(InstanceList& list);
// Rebuilds the list from the configuration's top-level entries. Every instance starts again
// from time 0 with fresh BufferA contents and the log says what a first build says. An
// instance of the previous list whose entry and files are unchanged is kept, restarted;
// for the rest, its programs and BufferA pairs are reused where they fit. False when the
// machine's memory ran out part way ("[ERROR] Out of memory" printed): the list holds what
// was built and the show must stop.
bool loadTimelineInstances(InstanceList& list, const RuntimeConfig& config);
// Rebuilds the list from legacy scene `index` and sets the scene clock to 0; an index past
// the last scene leaves the list empty and prints nothing. False as above.
bool loadSceneInstances(InstanceList& list, double& sceneClockSeconds, const RuntimeConfig& config,
                        int index);

// The entries of the list, for frame selection.
EntryList entryListOf(const InstanceList& list);
