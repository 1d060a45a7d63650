#include "app/playbackLoop.h"

#include "app/playbackClock.h"
#include "app/stopSignals.h"
#include "composites/sceneTransition.h"
#include "config/logOutput.h"
#include "gl/glFunctions.h"
#include "gl/musicTexture.h"
#include "gl/shaderToyUniforms.h"
#include "platform/sdlEvents.h"
#include "timeline/frameCompose.h"
#include "timeline/playLog.h"
#include "timeline/timelineRules.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdio>

bool prepareShowTransitions(TransitionState& transitions, const RuntimeConfig& config)
{
    const bool builtInReady = setupTransitions(transitions, config.baseDir);
    // A show may bring only gl-transitions files; each transition without one then cuts.
    return setupShaderTransitions(transitions, config) > 0 || builtInReady;
}

bool takeFrameInputs(PlaybackContext& context)
{
    pumpPlatformMessages(*context.state, *context.window);
    takeStopSignal(*context.state);
    // Every effect of this frame sees the same mouse and the same wall clock.
    ShaderToyFrameInputs& inputs = shaderToyFrameInputs();
    inputs.mouse = shaderToyMouse(context.state->mouse);
    refreshShaderToyDate(inputs);
    return context.state->running;
}

namespace {

// Delivers this iteration's scripted keys and drains the queue; false when the loop ends.
bool pumpFrameMessages(PlaybackContext& context)
{
    ++context.iteration;
    const std::vector<ScriptedKeyPress>& keys = context.scriptedKeys;
    while (context.nextScriptedKey < keys.size() &&
           keys[context.nextScriptedKey].frame <= context.iteration) {
        if (keys[context.nextScriptedKey].frame == context.iteration)
            pushScriptedKey(keys[context.nextScriptedKey].key, *context.window);
        ++context.nextScriptedKey;
    }
    return takeFrameInputs(context);
}

void resetFrameCounter(PlaybackContext& context)
{
    context.lastCounter = SDL_GetPerformanceCounter();
}

double nextFrameStep(PlaybackContext& context)
{
    const uint64_t now = SDL_GetPerformanceCounter();
    const double measured = static_cast<double>(now - context.lastCounter) /
                            static_cast<double>(context.counterFrequency);
    context.lastCounter = now;
    // An explicit step is taken exactly; the cap guards only the measured clock against a
    // stall turning into a jump.
    const double fixed = context.options->fixedDt > 0.0 ? context.options->fixedDt
                         : context.options->fps > 0.0   ? 1.0 / context.options->fps
                                                        : 0.0;
    return fixed > 0.0 ? fixed : capFrameStep(measured);
}

} // namespace

void captureViewport(PlaybackContext& context, int64_t number)
{
    const int width = context.state->viewportWidth;
    const int height = context.state->viewportHeight;
    if (width <= 0 || height <= 0) return;
    CapturedFrame frame;
    frame.number = number;
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    submitFrame(*context.capture, std::move(frame));
}

namespace {

void presentFrame(PlaybackContext& context)
{
    const int64_t every = context.options->captureEvery;
    if (context.capture && every > 0 && context.iteration % every == 0) {
        captureViewport(context, context.iteration);
    } else if (context.window->headless) {
        // An off-screen swap submits nothing by itself; without this the frame is dropped.
        glFlush();
    }
    SDL_GL_SwapWindow(context.window->window);
    ++context.presentedFrames;
    const int64_t limit = context.options->frameLimit;
    if (limit > 0 && context.presentedFrames >= limit) {
        setExitReason(*context.state, "frame limit");
        context.state->running = false;
    }
}

void retimeInstances(InstanceList& list, double t)
{
    for (TimelineInstance& element : list) {
        const LocalClock clock = retimeAt(t, element.entry.start, element.instance.timeScale);
        element.instance.time = clock.time;
        element.instance.frame = clock.frame;
    }
}

// A show that does not fit in memory ends as a failure, before the system has to kill it.
void stopForMemory(PlayerState& state)
{
    setExitReason(state, kOutOfMemoryReason);
    state.running = false;
}

} // namespace

void runNativeLoop(PlaybackContext& context)
{
    const RuntimeConfig& config = *context.config;
    PlayerState& state = *context.state;
    InstanceList& instances = *context.instances;
    AudioPlayer& audio = *context.audio;

    setMusicChannelSource(config.audioPath, config.volume, config.startOffset);
    if (!loadTimelineInstances(instances, config)) {
        stopForMemory(state);
        return;
    }
    TransitionState transitions;
    const bool transitionsReady = prepareShowTransitions(transitions, config);

    const VisualRange range = computeVisualRange(config.entries);
    logPrintf("[TIMELINE] Visual range %.3fs -> %.3fs (duration=%.3fs)\n",
              logSeconds(range.start), logSeconds(range.end), logSeconds(range.duration));
    if (context.audioAvailable) {
        const float audioDuration = audio.open ? audio.duration : 0.0f;
        // Names the backend that really plays: "BASS" with the library, "built-in" without.
        logPrintf("[TIMELINE] %s audio duration=%.3fs; visual/audio delta=%.3fs\n",
                  musicBackendName(audio), static_cast<double>(audioDuration),
                  logSeconds(range.end - audioDuration));
        if (audio.open && restartMusicAt(audio, range.start))
            logPrintf("[AUDIO] Playback sync enabled (duration=%.3fs, visual clock=delta time)\n",
                      static_cast<double>(audioDuration));
    }
    logPrintf("[CONTROLS] Right/Left: next/previous scene | Up/Down: +/-10s | ESC: exit\n");

    std::string lastLogSignature;
    double t = range.start;
    while (state.running) {
        if (!pumpFrameMessages(context)) break;
        const double dt = nextFrameStep(context);
        const double tNext = t + dt;
        if (hasSeekRequest(state)) {
            const EntryList entries = entryListOf(instances);
            const SeekOutcome outcome = applySeekRequests(state, entries, tNext, range);
            t = outcome.t;
            retimeInstances(instances, t);
            lastLogSignature.clear();
            // Time spent seeking is not frame time.
            resetFrameCounter(context);
            if (context.audioAvailable && !(audio.open && restartMusicAt(audio, t)))
                logPrintf("[SEEK] Audio seek failed; continuing visual-only.\n");
            logPrintf("[SEEK] t=%.3fs scene=%s\n", logSeconds(t),
                      seekSceneName(outcome, entries).c_str());
        } else {
            t = tNext;
        }

        if (range.duration > 0.0 && t >= range.end) {
            if (!config.loop) {
                logPrintf("[TIMELINE] End reached at %.3fs; exiting because loop=false.\n",
                          logSeconds(range.end));
                logFinalFrame(entryListOf(instances), lastVisibleTime(range));
                setExitReason(state, "native timeline end");
                state.running = false;
                break;
            }
            t = wrapIntoVisualRange(t, range);
            if (context.audioAvailable && audio.open && restartMusicAt(audio, t))
                logPrintf("[AUDIO] Loop seek to %.3fs\n", logSeconds(t));
            if (!loadTimelineInstances(instances, config)) {
                stopForMemory(state);
                break;
            }
            lastLogSignature.clear();
        }

        NativeFrameContext frame;
        frame.config = &config;
        frame.transitions = &transitions;
        frame.transitionsReady = transitionsReady;
        frame.lastLogSignature = &lastLogSignature;
        frame.width = state.viewportWidth;
        frame.height = state.viewportHeight;
        const double showTime = renderTimeFor(t, range);
        // What is heard at this show time, from the file itself: the same picture on every
        // run, after seeks and loops, with or without a sound card.
        updateMusicChannel(showTime);
        composeNativeFrame(instances, frame, showTime, dt);
        presentFrame(context);
    }
    releaseTransitions(transitions);
}

void runLegacyLoop(PlaybackContext& context)
{
    const RuntimeConfig& config = *context.config;
    PlayerState& state = *context.state;
    InstanceList& instances = *context.instances;

    if (context.audioAvailable) restartMusicAt(*context.audio, 0.0);
    setMusicChannelSource(config.audioPath, config.volume, config.startOffset);
    // The music starts once and runs on through every scene.
    double musicClock = 0.0;
    int sceneIndex = 0;
    double sceneClock = 0.0;
    if (!loadSceneInstances(instances, sceneClock, config, sceneIndex)) {
        stopForMemory(state);
        return;
    }
    float sceneLength = sceneDuration(config, sceneIndex);
    const int sceneCount = static_cast<int>(config.scenes.size());

    while (state.running) {
        if (!pumpFrameMessages(context)) break;
        const double dt = nextFrameStep(context);
        sceneClock += dt;
        if (sceneLength > 0.0f && sceneClock >= sceneLength) {
            sceneIndex += 1;
            if (sceneIndex >= sceneCount) {
                sceneIndex = 0;
                if (!config.loop) {
                    setExitReason(state, "legacy timeline end");
                    state.running = false;
                    break;
                }
            }
            if (!loadSceneInstances(instances, sceneClock, config, sceneIndex)) {
                stopForMemory(state);
                break;
            }
            sceneLength = sceneDuration(config, sceneIndex);
        }
        musicClock += dt;
        updateMusicChannel(musicClock);
        composeLegacyFrame(instances, sceneClock, dt, state.viewportWidth, state.viewportHeight);
        presentFrame(context);
    }
}
