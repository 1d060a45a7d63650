#include "app/player.h"

#include "app/frameWriter.h"
#include "app/playbackLoop.h"
#include "app/playerState.h"
#include "app/rangeRender.h"
#include "app/stopSignals.h"
#include "audio/musicPlayer.h"
#include "config/logOutput.h"
#include "gl/blit.h"
#include "gl/fullscreenQuad.h"
#include "gl/glFunctions.h"
#include "gl/musicTexture.h"
#include "gl/textureCache.h"
#include "platform/sdlEvents.h"
#include "platform/sdlWindow.h"
#include "shaders/fileAccess.h"
#include "text/fontTextures.h"
#include "timeline/timelineLoad.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "(unknown)";
}

} // namespace

int playShow(const RuntimeConfig& config, const CommandLine& options)
{
    PlayerState& state = playerState();
    state.running = true;
    state.exitReason.clear();

    // The player's own handlers: SDL's would turn SIGINT and SIGTERM into the close button,
    // and a killed render would end as a success.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installStopSignalHandlers();

    // An export never opens a window.
    const bool headless = options.headless || !options.exportPath.empty();
    if (!headless && !platformHasDisplay()) {
        logPrintf("[ERROR] No display to open a window on; run with --headless to draw off "
                  "screen.\n");
        return 1;
    }
    const int width = options.width > 0 ? options.width : config.width;
    const int height = options.height > 0 ? options.height : config.height;
    RangeRun rangeRun;
    const bool ranged = rendersRange(options);
    int refusal = 0;
    if (ranged && !prepareRangeRun(rangeRun, config, options, width, height, refusal))
        return refusal;
    // Without a screen there is nothing to cover: the surface is the client size.
    const bool fullscreen = config.fullscreen && !headless;
    PlayerWindow window = createPlayerWindow(width, height, fullscreen, headless);
    if (!window.window || !loadGlFunctions()) {
        logPrintf("[ERROR] Failed to load OpenGL 3.3 functions.\n");
        destroyPlayerWindow(window);
        setExitReason(state, "no GL context");
        if (ranged) finishRangeRun(rangeRun, state);
        return 1;
    }
    state.viewportWidth = window.widthPixels;
    state.viewportHeight = window.heightPixels;
    hideCursorOnce(state);
    logPrintf("[GL] %s\n", glString(GL_RENDERER));
    logPrintf("[GL] OpenGL %s\n", glString(GL_VERSION));

    createFullscreenQuad();
    loadBitmapFont(parentDirectory(fullPathOf(options.configPath)));

    AudioPlayer audio;
    // An export reads the music itself; the sound device stays closed.
    const bool audioAvailable =
        !ranged && openShowMusic(audio, config.audioPath, config.volume, config.startOffset);

    FrameWriter capture;
    bool capturing = false;
    if (!options.captureDir.empty()) {
        capturing = startFrameWriter(capture, options.captureDir, 0);
        if (!capturing) {
            // Frames were asked for and cannot be kept: playing without them would hide that.
            setExitReason(state, "capture failed");
            state.running = false;
        }
    }

    InstanceList instances;
    PlaybackContext context;
    context.config = &config;
    context.options = &options;
    context.state = &state;
    context.window = &window;
    context.audio = &audio;
    context.audioAvailable = audioAvailable;
    context.instances = &instances;
    context.capture = capturing ? &capture : nullptr;
    context.scriptedKeys = options.keys;
    std::stable_sort(context.scriptedKeys.begin(), context.scriptedKeys.end(),
                     [](const ScriptedKeyPress& a, const ScriptedKeyPress& b) { return a.frame < b.frame; });
    context.counterFrequency = std::max<uint64_t>(1, SDL_GetPerformanceFrequency());
    context.lastCounter = SDL_GetPerformanceCounter();

    if (state.running) {
        if (ranged) runRangeLoop(context, rangeRun);
        else if (config.nativeTimeline) runNativeLoop(context);
        else runLegacyLoop(context);
    }

    if (capturing) finishFrameWriter(capture);
    const int exportCode = ranged ? finishRangeRun(rangeRun, state) : 0;
    if (audio.open) closeMusic(audio);
    setExitReason(state, "main loop finished");
    logPrintf("[EXIT] %s\n", state.exitReason.c_str());
    releaseTimelineInstances(instances);
    releaseTextureCache();
    releaseMusicChannel();
    if (blitProgram() != 0) releaseBlitProgram();
    releaseBitmapFont();
    releaseFullscreenQuad();
    notifyWindowDestroyed(state);
    destroyPlayerWindow(window);
    logPrintf("[DONE]\n");
    // Frames that were asked for and lost must not end as a success; the [CAPTURE] line
    // before the exit says how many.
    const bool captureLost = !options.captureDir.empty() && (!capturing || capture.failed > 0);
    // A run ended by a signal says so to the script that started it.
    const int signalled = exitCodeForStopReason(state.exitReason.c_str());
    if (signalled != 0) return signalled;
    // The "[ERROR] Out of memory" line said why.
    const bool outOfMemory = state.exitReason == kOutOfMemoryReason;
    return captureLost || outOfMemory || exportCode != 0 ? 1 : 0;
}
