#include "app/rangeRender.h"

#include "app/playbackClock.h"
#include "composites/sceneTransition.h"
#include "config/logOutput.h"
#include "gl/glFunctions.h"
#include "gl/musicTexture.h"
#include "timeline/frameCompose.h"
#include "timeline/timelineRules.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<float> legacySceneLengths(const RuntimeConfig& config)
{
    std::vector<float> lengths;
    for (size_t i = 0; i < config.scenes.size(); ++i)
        lengths.push_back(sceneDuration(config, static_cast<int>(i)));
    return lengths;
}

// Shown while the export works: one line rewritten in place on a terminal, a plain line
// every tenth otherwise.
struct Progress {
    bool terminal = false;
    int lastTenth = 0;
    Clock::time_point started;
    Clock::time_point lastShown;
};

void showProgress(Progress& progress, int64_t done, int64_t total)
{
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - progress.started).count();
    if (progress.terminal) {
        if (done < total && now - progress.lastShown < std::chrono::milliseconds(200)) return;
        progress.lastShown = now;
        std::fprintf(stderr, "\r%s\033[K", progressText("[EXPORT]", done, total, elapsed).c_str());
        if (done == total) std::fputc('\n', stderr);
        std::fflush(stderr);
    } else if (nextTenthReached(done, total, progress.lastTenth)) {
        std::fprintf(stderr, "%s\n", progressText("[EXPORT]", done, total, elapsed).c_str());
    }
}

void readFrameInto(unsigned char* pixels, int width, int height, GLenum format)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
}

// Export frames are read into pixel buffers and copied out two frames later: the read is
// queued behind the frame's drawing instead of waiting for it, so the renderer works on one
// frame while the next is being built. Without the buffer entry points frames are read
// directly.
struct ReadbackRing {
    static constexpr int kDepth = 3;
    GLuint buffers[kDepth] = {};
    // Frames read into the ring and not yet copied out, oldest first.
    int64_t queued = 0;
    int64_t copied = 0;
    bool ready = false;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
};

void openReadbackRing(ReadbackRing& ring, int width, int height)
{
    ring.mapBufferRange =
        reinterpret_cast<PFNGLMAPBUFFERRANGEPROC>(SDL_GL_GetProcAddress("glMapBufferRange"));
    ring.unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(SDL_GL_GetProcAddress("glUnmapBuffer"));
    if (!ring.mapBufferRange || !ring.unmapBuffer) return;
    gl.glGenBuffers(ReadbackRing::kDepth, ring.buffers);
    for (GLuint buffer : ring.buffers) {
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr,
                        GL_STREAM_READ);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ring.ready = true;
}

void closeReadbackRing(ReadbackRing& ring)
{
    if (ring.ready) gl.glDeleteBuffers(ReadbackRing::kDepth, ring.buffers);
    ring = ReadbackRing{};
}

// Copies the oldest frame of the ring into the file's queue.
void copyOldestOut(ReadbackRing& ring, RangeRun& run)
{
    const GLuint buffer = ring.buffers[ring.copied % ReadbackRing::kDepth];
    ++ring.copied;
    unsigned char* target = nextFrameBuffer(*run.video);
    if (!target) return;
    const size_t bytes = static_cast<size_t>(run.width) * run.height * 4;
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    const void* pixels = ring.mapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                             static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (pixels) std::memcpy(target, pixels, bytes);
    ring.unmapBuffer(GL_PIXEL_PACK_BUFFER);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    submitFrameBuffer(*run.video);
}

void readIntoRing(ReadbackRing& ring, RangeRun& run)
{
    if (ring.queued - ring.copied == ReadbackRing::kDepth) copyOldestOut(ring, run);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[ring.queued % ReadbackRing::kDepth]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, run.width, run.height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ++ring.queued;
}

void drainReadbackRing(ReadbackRing& ring, RangeRun& run)
{
    while (ring.ready && ring.copied < ring.queued) copyOldestOut(ring, run);
}

ReadbackRing& readbackRing()
{
    static ReadbackRing ring;
    return ring;
}

// Hands frame n on: to the video file, or to the PNG writer named by its frame number.
void writeFrame(PlaybackContext& context, RangeRun& run, int64_t frame)
{
    if (run.video) {
        ReadbackRing& ring = readbackRing();
        if (ring.ready) {
            readIntoRing(ring, run);
        } else {
            unsigned char* buffer = nextFrameBuffer(*run.video);
            if (!buffer) return;
            readFrameInto(buffer, run.width, run.height, GL_BGRA);
            submitFrameBuffer(*run.video);
        }
    } else if (context.capture) {
        captureViewport(context, frame);
    }
    run.written += 1;
}

bool pumpRangeMessages(PlaybackContext& context)
{
    ++context.iteration;
    // iDate is the wall clock, the one input a part cannot repeat exactly.
    return takeFrameInputs(context);
}

void setClocks(InstanceList& list, const FrameGrid& grid, int64_t frame, double entryOrigin,
               bool legacy)
{
    for (TimelineInstance& element : list) {
        const double start = legacy ? entryOrigin + std::max(0.0f, element.entry.delay)
                                    : static_cast<double>(element.entry.start);
        const DrawClock clock = clockBeforeDraw(grid, frame, start, element.instance.timeScale);
        element.instance.time = clock.time;
        element.instance.frame = clock.frame;
    }
}

void announceSpan(const RangeRun& run, int64_t preRoll)
{
    logPrintf("[RANGE] Frames %lld to %lld (t=%.3fs to %.3fs, step %.6fs)\n",
              static_cast<long long>(run.span.first), static_cast<long long>(run.span.end - 1),
              frameTime(run.grid, run.span.first), frameTime(run.grid, run.span.end - 1),
              run.grid.step);
    if (preRoll < run.span.first)
        logPrintf("[RANGE] Pre-roll: %lld frames from t=%.3fs drawn unseen, so feedback "
                  "effects carry their history\n",
                  static_cast<long long>(run.span.first - preRoll), frameTime(run.grid, preRoll));
}

void presentRangeFrame(PlaybackContext& context, RangeRun& run, int64_t frame, Progress& progress)
{
    const int64_t every = context.options->captureEvery;
    if (frame >= run.span.first && (run.video || every <= 1 || frame % every == 0)) {
        writeFrame(context, run, frame);
        if (run.video) showProgress(progress, run.written, run.span.end - run.span.first);
    } else {
        // An off-screen swap submits nothing by itself.
        glFlush();
    }
    run.drawnThrough = frame + 1;
    SDL_GL_SwapWindow(context.window->window);
    ++context.presentedFrames;
    if (run.video && videoFileFailed(*run.video)) {
        setExitReason(*context.state, "export failed");
        context.state->running = false;
    }
}

// A show that does not fit in memory ends the render as a failure ("[ERROR] Out of memory").
void stopRangeForMemory(PlaybackContext& context)
{
    setExitReason(*context.state, kOutOfMemoryReason);
    context.state->running = false;
}

void runNativeRange(PlaybackContext& context, RangeRun& run, Progress& progress)
{
    const RuntimeConfig& config = *context.config;
    InstanceList& instances = *context.instances;
    setMusicChannelSource(config.audioPath, config.volume, config.startOffset);
    if (!loadTimelineInstances(instances, config)) {
        stopRangeForMemory(context);
        return;
    }
    TransitionState transitions;
    const bool transitionsReady = prepareShowTransitions(transitions, config);
    const VisualRange range = computeVisualRange(config.entries);

    std::vector<FeedbackEntry> feedback;
    for (const TimelineInstance& element : instances)
        if (element.instance.hasBuffer)
            feedback.push_back({element.entry.start, element.entry.duration});
    const int64_t preRoll = preRollStart(run.grid, feedback, run.span.first);
    announceSpan(run, preRoll);

    std::string lastLogSignature;
    for (int64_t frame = preRoll; frame < run.span.end; ++frame) {
        if (!pumpRangeMessages(context)) break;
        const double t = frameTime(run.grid, frame);
        setClocks(instances, run.grid, frame, 0.0, false);
        NativeFrameContext frameContext;
        frameContext.config = &config;
        frameContext.transitions = &transitions;
        frameContext.transitionsReady = transitionsReady;
        frameContext.lastLogSignature = &lastLogSignature;
        frameContext.width = context.state->viewportWidth;
        frameContext.height = context.state->viewportHeight;
        const double showTime = renderTimeFor(t, range);
        // Music channels show what is heard at this frame, as in playback.
        updateMusicChannel(showTime);
        composeNativeFrame(instances, frameContext, showTime, run.grid.step);
        presentRangeFrame(context, run, frame, progress);
    }
    releaseTransitions(transitions);
}

void runLegacyRange(PlaybackContext& context, RangeRun& run, Progress& progress)
{
    const RuntimeConfig& config = *context.config;
    InstanceList& instances = *context.instances;
    const std::vector<float> lengths = legacySceneLengths(config);

    setMusicChannelSource(config.audioPath, config.volume, config.startOffset);
    double sceneStart = 0.0;
    int scene = legacySceneAt(lengths, frameTime(run.grid, run.span.first), sceneStart);
    double unusedClock = 0.0;
    if (!loadSceneInstances(instances, unusedClock, config, scene)) {
        stopRangeForMemory(context);
        return;
    }
    // Every scene starts with fresh instances; with feedback in it the part draws from there.
    bool feedback = false;
    for (const TimelineInstance& element : instances) feedback = feedback || element.instance.hasBuffer;
    const int64_t preRoll =
        feedback ? std::min(run.span.first, firstFrameAtOrAfter(run.grid, sceneStart))
                 : run.span.first;
    announceSpan(run, preRoll);

    for (int64_t frame = preRoll; frame < run.span.end; ++frame) {
        if (!pumpRangeMessages(context)) break;
        const double t = frameTime(run.grid, frame);
        double start = 0.0;
        const int now = legacySceneAt(lengths, t, start);
        if (now < 0) break;
        if (now != scene) {
            scene = now;
            if (!loadSceneInstances(instances, unusedClock, config, scene)) {
                stopRangeForMemory(context);
                break;
            }
        }
        sceneStart = start;
        setClocks(instances, run.grid, frame, sceneStart, true);
        // The legacy music starts once at 0 and runs through every scene.
        updateMusicChannel(t);
        composeLegacyFrame(instances, t - sceneStart, run.grid.step, context.state->viewportWidth,
                           context.state->viewportHeight);
        presentRangeFrame(context, run, frame, progress);
    }
}

} // namespace

bool prepareRangeRun(RangeRun& run, const RuntimeConfig& config, const CommandLine& options,
                     int width, int height, int& exitCode)
{
    run = RangeRun{};
    double duration = 0.0;
    if (config.nativeTimeline) {
        const VisualRange range = computeVisualRange(config.entries);
        run.grid.start = range.start;
        duration = range.duration;
    } else {
        duration = legacyRangeDuration(legacySceneLengths(config));
    }
    run.grid.step = rangeStepSeconds(options);
    std::string error;
    if (!planFrameSpan(run.grid, duration, options.hasFrom, options.fromSeconds, options.hasTo,
                       options.toSeconds, run.span, error)) {
        logPrintf("[ERROR] Nothing to render: %s.\n", error.c_str());
        exitCode = 2;
        return false;
    }
    if (options.exportPath.empty()) return true;

    run.exportPath = options.exportPath;
    VideoFileSettings settings;
    settings.path = options.exportPath;
    if (!exportFormatFor(options.exportPath, settings.format)) {
        logPrintf("[EXPORT] Cannot export %s: unknown extension (use .mp4, .mov, .webm or "
                  ".mkv)\n",
                  options.exportPath.c_str());
        exitCode = 1;
        return false;
    }
    if (!options.codec.empty()) settings.format.videoCodec = options.codec;
    settings.width = width;
    settings.height = height;
    run.width = width;
    run.height = height;
    settings.fps = 1.0 / run.grid.step;
    settings.quality = options.quality;
    settings.frameCount = run.span.end - run.span.first;
    const bool withMusic = openExportMusic(run.music, config.audioPath, config.volume,
                                           config.startOffset, frameTime(run.grid, run.span.first));
    run.video = openVideoFile(settings, withMusic ? &run.music : nullptr, error);
    if (!run.video) {
        logPrintf("[EXPORT] Cannot export %s: %s\n", options.exportPath.c_str(), error.c_str());
        closeExportMusic(run.music);
        exitCode = 1;
        return false;
    }
    logPrintf("[EXPORT] Writing %s: %dx%d at %g fps, %s%s%s\n", options.exportPath.c_str(),
              width, height, settings.fps, settings.format.videoCodec.c_str(),
              withMusic ? " with " : ", no sound track",
              withMusic ? settings.format.audioCodec.c_str() : "");
    return true;
}

void runRangeLoop(PlaybackContext& context, RangeRun& run)
{
    Progress progress;
    progress.terminal = ::isatty(2) == 1;
    progress.started = Clock::now();
    run.started = progress.started;
    if (run.video) openReadbackRing(readbackRing(), run.width, run.height);
    if (context.config->nativeTimeline) runNativeRange(context, run, progress);
    else runLegacyRange(context, run, progress);
    if (run.video) {
        if (context.state->running) drainReadbackRing(readbackRing(), run);
        closeReadbackRing(readbackRing());
    }
    run.completed = context.state->running && run.drawnThrough == run.span.end;
    if (run.completed) {
        setExitReason(*context.state, "range end");
        context.state->running = false;
    }
    run.writeFailed = run.video && videoFileFailed(*run.video);
}

int finishRangeRun(RangeRun& run, const PlayerState& state)
{
    if (!run.video) return 0;
    int code = 0;
    if (run.completed || run.writeFailed) {
        std::string error;
        uint64_t bytes = 0;
        if (finishVideoFile(run.video, error, bytes)) {
            const double elapsed =
                std::chrono::duration<double>(Clock::now() - run.started).count();
            logPrintf("%s\n", exportSummary(run.exportPath, run.written, 1.0 / run.grid.step,
                                              bytes, elapsed)
                                    .c_str());
        } else {
            logPrintf("[EXPORT] Cannot export %s: %s\n", run.exportPath.c_str(), error.c_str());
            code = 1;
        }
    } else {
        abandonVideoFile(run.video);
        logPrintf("[EXPORT] Stopped (%s); %s was not written.\n", state.exitReason.c_str(),
                  run.exportPath.c_str());
        code = 1;
    }
    run.video = nullptr;
    closeExportMusic(run.music);
    return code;
}
