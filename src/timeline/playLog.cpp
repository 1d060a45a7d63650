#include "timeline/playLog.h"

#include "config/logOutput.h"
#include "timeline/timelineRules.h"

#include <cstdio>

namespace {

void printOverlayLine(const char* tag, const TimelineEntry& entry)
{
    logPrintf("       [%s] scene=%s id=%s type=%s entryIn=%.3fs entryOut=%.3fs dur=%.3fs "
              "layer=%d\n",
              tag, orNone(entry.scene), orNone(entry.id), entry.type.c_str(),
              static_cast<double>(entry.start),
              static_cast<double>(entry.start + entry.duration),
              static_cast<double>(entry.duration), entry.layer);
}

void printOverlayLines(const EntryList& list, const std::vector<size_t>& overlays)
{
    for (size_t position : overlays) printOverlayLine("OVR", *list[position]);
}

} // namespace

std::string playSignature(const EntryList& list, int base, size_t overlayCount)
{
    std::string signature = "play|";
    if (base != kNoInstance) {
        const TimelineEntry& entry = *list[static_cast<size_t>(base)];
        signature += entry.scene + "|" + entry.id + "|" + entry.type;
    } else {
        signature += "(none)";
    }
    return signature + "|ovr=" + std::to_string(overlayCount);
}

std::string transitionSignature(const std::string& sceneA, const std::string& sceneB,
                                const TimelineEntry* baseA, const TimelineEntry* baseB)
{
    return "transition|" + sceneA + "|" + sceneB + "|" + (baseA ? baseA->id : "(none)") + "|" +
           (baseB ? baseB->id : "(none)");
}

// The base entry with its scene span and the overlay lines under it; lead is the line's tag.
static void printBaseState(const char* lead, const EntryList& list, double t, int base,
                                const std::vector<size_t>& overlays)
{
    const int count = static_cast<int>(overlays.size());
    if (base == kNoInstance) {
        logPrintf("%s t=%.3fs scene=(none) base=(none) overlays=%d\n", lead,
                  logSeconds(t), count);
        return;
    }
    const TimelineEntry& entry = *list[static_cast<size_t>(base)];
    logPrintf("%s t=%.3fs scene=%s sceneIn=%.3fs sceneOut=%.3fs base=%s type=%s "
              "entryIn=%.3fs entryOut=%.3fs overlays=%d\n",
              lead, logSeconds(t), orNone(entry.scene),
              static_cast<double>(sceneStartTime(list, entry.scene)),
              static_cast<double>(sceneEndTime(list, entry.scene)), orNone(entry.id),
              entry.type.c_str(), static_cast<double>(entry.start),
              static_cast<double>(entry.start + entry.duration), count);
    printOverlayLines(list, overlays);
}

void logPlayState(std::string& lastLogSignature, const EntryList& list, double t, int base,
                  const std::vector<size_t>& overlays)
{
    std::string signature = playSignature(list, base, overlays.size());
    if (signature == lastLogSignature) return;
    lastLogSignature = std::move(signature);
    printBaseState("[PLAY]", list, t, base, overlays);
}

void logTransitionState(std::string& lastLogSignature, const EntryList& list, double t,
                        const std::string& sceneA, const std::string& sceneB, int baseA,
                        int baseB, float progress)
{
    const TimelineEntry* entryA = baseA != kNoInstance ? list[static_cast<size_t>(baseA)] : nullptr;
    const TimelineEntry* entryB = baseB != kNoInstance ? list[static_cast<size_t>(baseB)] : nullptr;
    std::string signature = transitionSignature(sceneA, sceneB, entryA, entryB);
    if (signature == lastLogSignature) return;
    lastLogSignature = std::move(signature);
    logPrintf("[PLAY] t=%.3fs transition %.3f scene=%s sceneIn=%.3fs sceneOut=%.3fs -> "
              "scene=%s sceneIn=%.3fs sceneOut=%.3fs\n",
              logSeconds(t), static_cast<double>(progress), orNone(sceneA),
              static_cast<double>(sceneStartTime(list, sceneA)),
              static_cast<double>(sceneEndTime(list, sceneA)), orNone(sceneB),
              static_cast<double>(sceneStartTime(list, sceneB)),
              static_cast<double>(sceneEndTime(list, sceneB)));
    if (entryA) printOverlayLine("OUT", *entryA);
    else logPrintf("       [%s] (none)\n", "OUT");
    if (entryB) printOverlayLine("IN", *entryB);
    else logPrintf("       [%s] (none)\n", "IN");
}

void logFinalFrame(const EntryList& list, double t)
{
    const int base = selectBaseInstance(list, t);
    const std::vector<size_t> overlays = activeOverlays(list, t);
    printBaseState("[TIMELINE] Final frame", list, t, base, overlays);
}
