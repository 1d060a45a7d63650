#include "timeline/timelineLoad.h"

#include "composites/compositeKinds.h"
#include "config/logOutput.h"
#include "effects/effectDraw.h"
#include "effects/effectFactory.h"
#include "effects/instanceRender.h"
#include "gl/renderTarget.h"
#include "gl/shaderProgram.h"
#include "shaders/shaderLookup.h"
#include "timeline/memoryGuard.h"
#include "timeline/timelineRules.h"

#include <cstdio>
#include <optional>

namespace {

// Software GL compiles a shader for real on its first draw, for the state it is drawn in.
// One 1x1 draw per program and state here, blended as it will be, keeps that cost out of the
// show; nothing of it stays on screen because every frame starts with a clear. A program a
// previous build or another instance already drew in that state needs none.
void warmUpInstance(EffectInstance& instance, bool blended, bool rebuilt)
{
    const bool additive = instance.blendMode == "additive";
    const uint32_t drawState = !blended ? 1u : (additive ? 4u : 2u);
    const bool warmBuffer = instance.hasBuffer && firstDrawInState(instance.bufferProgram, 1u);
    // Chains and pictures-in-picture hold the created-marker 1, which may name another program.
    // They cannot be asked; when the same entry was built (and warmed) before, its children
    // share the programs of that build, already drawn in their states.
    const bool warmMain =
        holdsMarkerProgram(instance) ? !rebuilt : firstDrawInState(instance.program, drawState);
    if (!warmBuffer && !warmMain) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool flip = instance.bufferFlip;
    if (warmBuffer) {
        runBufferPass(instance, 1, 1, nullptr);
        // The real first pass must still start from A; the 1x1 pair is remade at full size.
        instance.bufferFlip = flip;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    setInstanceBlending(instance, blended);
    drawEffect(instance, 1, 1, nullptr);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// A rebuild keeps the previous build alive until it is done, so the programs both use are
// shared instead of deleted and linked again; then the BufferA pairs of the instances given
// up go to the new instances that need one (cleared, so each still starts from no history)
// and the rest is released.
void finishRebuild(InstanceList& givenUp, InstanceList& list)
{
    size_t next = 0;
    for (TimelineInstance& element : list) {
        EffectInstance& instance = element.instance;
        if (!instance.hasBuffer || instance.bufferFbo[0] != 0) continue;
        while (next < givenUp.size() && givenUp[next].instance.bufferFbo[0] == 0) ++next;
        if (next == givenUp.size()) break;
        handOverBufferPair(givenUp[next].instance, instance);
        ++next;
    }
    releaseTimelineInstances(givenUp);
}

// The per-entry steps both builders share, after the builder's own load line: the built
// element, with what its build printed and looked at, or nothing when it failed.
std::optional<TimelineInstance> buildEntry(const TimelineEntry& entry, bool warmBlended,
                                           bool rebuilt)
{
    TimelineInstance element;
    {
        const LogRecording log(element.buildLog);
        const FileStampRecording files(element.inputs);
        element.instance = createEffect(entry);
        EffectInstance& instance = element.instance;
        if (instance.program == 0) {
            logPrintf("  [SKIP] %s (shader failed)\n", entry.type.c_str());
            releaseEffect(instance);
            return std::nullopt;
        }
        logPrintf("  [OK] %s%s\n", entry.type.c_str(), instance.hasBuffer ? " (+BufferA)" : "");
        warmUpInstance(instance, warmBlended, rebuilt);
    }
    element.entry = entry;
    return element;
}

// Moves list[at] and everything after it to givenUp.
void giveUpFrom(InstanceList& list, size_t at, InstanceList& givenUp)
{
    for (size_t i = at; i < list.size(); ++i) givenUp.push_back(std::move(list[i]));
    list.resize(at);
}

} // namespace

void releaseTimelineInstances(InstanceList& list)
{
    for (TimelineInstance& element : list) releaseEffect(element.instance);
    list.clear();
}

bool loadTimelineInstances(InstanceList& list, const RuntimeConfig& config)
{
    logPrintf("[TIMELINE] Loading %d entries\n", static_cast<int>(config.entries.size()));
    // The previous build stays in the list while the new one is made: an instance whose entry
    // and files are unchanged is restarted where it stands, the others share its programs.
    // Instances are large records; growing the list would hold two copies of it at once.
    list.reserve(config.entries.size());
    const ShaderLookupMemo lookups;
    // The entries of a rebuild all fitted in the previous build, which is still alive.
    const bool rebuild = !list.empty();
    InstanceList givenUp;
    RebuildMemoryWatch watch;
    CurrentFileStamps files;
    size_t done = 0;
    // list[at] is the first element of the previous build not yet kept or given up.
    size_t at = 0;
    for (const TimelineEntry& entry : config.entries) {
        const auto printLoadLine = [&entry] {
            logPrintf("  [LOAD] t=%.3fs dur=%.3fs scene=%s type=%s\n",
                      static_cast<double>(entry.start), static_cast<double>(entry.duration),
                      orNone(entry.scene), entry.type.c_str());
        };
        // Entries alike are interchangeable, so an element goes to the first entry equal to
        // its own.
        if (at < list.size() && list[at].entry == entry) {
            TimelineInstance& previous = list[at];
            // Restarted, it takes no memory the previous build did not hold already.
            if (filesAsStamped(previous.inputs, files) && restartEffect(previous.instance)) {
                ++done;
                printLoadLine();
                logText(previous.buildLog);
                ++at;
                continue;
            }
            givenUp.push_back(std::move(previous));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        }
        const bool exhausted = rebuild ? memoryExhausted(watch, done, config.entries.size())
                                       : memoryExhausted(done, config.entries.size());
        ++done;
        if (exhausted) {
            giveUpFrom(list, at, givenUp);
            finishRebuild(givenUp, list);
            return false;
        }
        if (isCpuOnlyType(entry.type)) {
            logPrintf("  [SKIP] %s (CPU-only, not supported)\n", entry.type.c_str());
            continue;
        }
        printLoadLine();
        // A rebuild of the native timeline builds the very entries of the previous build.
        std::optional<TimelineInstance> built = buildEntry(entry, entry.overlay, rebuild);
        if (built)
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at++), std::move(*built));
    }
    // What no entry took any more (the configuration changed).
    giveUpFrom(list, at, givenUp);
    finishRebuild(givenUp, list);
    return true;
}

bool loadSceneInstances(InstanceList& list, double& sceneClockSeconds, const RuntimeConfig& config,
                        int index)
{
    InstanceList previous = std::move(list);
    list.clear();
    sceneClockSeconds = 0.0;
    if (index < 0 || static_cast<size_t>(index) >= config.scenes.size()) {
        releaseTimelineInstances(previous);
        return true;
    }
    const SceneDef& scene = config.scenes[static_cast<size_t>(index)];
    logPrintf("[SCENE %d/%d] \"%s\" (%d entries, duration=%.1fs)\n", index + 1,
              static_cast<int>(config.scenes.size()), scene.id.c_str(),
              static_cast<int>(scene.entries.size()),
              static_cast<double>(sceneDuration(config, index)));
    list.reserve(scene.entries.size());
    const ShaderLookupMemo lookups;
    size_t done = 0;
    for (const TimelineEntry& entry : scene.entries) {
        if (memoryExhausted(done++, scene.entries.size())) {
            finishRebuild(previous, list);
            return false;
        }
        if (isCpuOnlyType(entry.type)) {
            logPrintf("  [SKIP] %s (CPU-only, not supported)\n", entry.type.c_str());
            continue;
        }
        logPrintf("  [LOAD] %s vert=%s frag=%s\n", entry.type.c_str(), orNone(entry.vertexPath),
                  orNone(entry.fragmentPath));
        // Only the first element of the list is drawn unblended, whatever was skipped before it.
        // Another scene's entries were not built before.
        std::optional<TimelineInstance> built =
            buildEntry(entry, !list.empty() || entry.overlay, false);
        if (built) list.push_back(std::move(*built));
    }
    finishRebuild(previous, list);
    return true;
}

EntryList entryListOf(const InstanceList& list)
{
    EntryList entries;
    entries.reserve(list.size());
    for (const TimelineInstance& element : list) entries.push_back(&element.entry);
    return entries;
}
