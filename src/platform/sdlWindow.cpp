#include "platform/sdlWindow.h"

#include "config/logOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Tracks whether this record holds one reference on SDL's video subsystem.
bool initVideo(bool headless)
{
    if (headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        if (chosen == nullptr || chosen[0] == '\0')
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

PlayerWindow createPlayerWindow(int width, int height, bool fullscreen, bool headless)
{
    PlayerWindow result;
    result.headless = headless;
    if (!initVideo(headless))
        return result;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_SHOWN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (!headless)
        flags |= SDL_WINDOW_RESIZABLE;

    const int requestedWidth = width > 0 ? width : 1;
    const int requestedHeight = height > 0 ? height : 1;
    SDL_Window* window = SDL_CreateWindow("Vellant Lumivista - Native Player",
                                          SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          requestedWidth, requestedHeight, flags);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return result;
    }
    // Vsync is a wish: drivers without a swap interval still play, only unpaced.
    SDL_GL_SetSwapInterval(1);

    result.window = window;
    result.context = context;
    refreshPlayerWindowSize(result);
    logPrintf("[WIN] Client size: %dx%d (requested=%dx%d, fullscreen=%s)\n", result.widthPixels,
              result.heightPixels, width, height, fullscreen ? "true" : "false");
    return result;
}

void refreshPlayerWindowSize(PlayerWindow& playerWindow)
{
    if (playerWindow.window == nullptr)
        return;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(playerWindow.window, &drawableWidth, &drawableHeight);
    // Some drivers report 0 before the first present; the window size in points is then the best
    // answer there is.
    if (drawableWidth <= 0 || drawableHeight <= 0)
        SDL_GetWindowSize(playerWindow.window, &drawableWidth, &drawableHeight);
    playerWindow.widthPixels = drawableWidth;
    playerWindow.heightPixels = drawableHeight;
}

void destroyPlayerWindow(PlayerWindow& playerWindow)
{
    if (playerWindow.window == nullptr && playerWindow.context == nullptr)
        return;
    if (playerWindow.context != nullptr) {
        SDL_GL_MakeCurrent(playerWindow.window, nullptr);
        SDL_GL_DeleteContext(playerWindow.context);
    }
    if (playerWindow.window != nullptr)
        SDL_DestroyWindow(playerWindow.window);
    playerWindow.window = nullptr;
    playerWindow.context = nullptr;
    playerWindow.widthPixels = 0;
    playerWindow.heightPixels = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool platformHasDisplay()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screen =
        driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return screen;
}
