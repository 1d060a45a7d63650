#pragma once
// Timeline entries written in one line each, and the entry list selection works on.

#include "config/effectSpec.h"
#include "timeline/frameSelect.h"

#include <string>
#include <vector>

inline TimelineEntry makeEntry(const std::string& id, const std::string& scene, float start,
                               float duration, bool overlay = false, int layer = 0)
{
    TimelineEntry entry;
    entry.id = id;
    entry.type = "solid";
    entry.scene = scene;
    entry.start = start;
    entry.duration = duration;
    entry.overlay = overlay;
    entry.layer = layer;
    return entry;
}

inline EntryList entryList(const std::vector<TimelineEntry>& entries)
{
    EntryList list;
    for (const TimelineEntry& entry : entries) list.push_back(&entry);
    return list;
}

// Ids of the entries at these positions.
inline std::vector<std::string> idsAt(const EntryList& list, const std::vector<size_t>& positions)
{
    std::vector<std::string> ids;
    for (size_t position : positions) ids.push_back(list[position]->id);
    return ids;
}

inline std::string idAt(const EntryList& list, int position)
{
    return position == kNoInstance ? "(none)" : list[static_cast<size_t>(position)]->id;
}
