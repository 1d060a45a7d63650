#include "platform/sdlEvents.h"

namespace {

int32_t keyCodeOf(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    default: return 0;
    }
}

void translateEvent(PlayerState& state, PlayerWindow& window, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        // Auto-repeat arrives as further key-downs: holding Up seeks once per repeat.
        postPlayerMessage(state, PlayerMessage{PlayerMessageKind::KeyDown,
                                               keyCodeOf(event.key.keysym.sym), 0, 0});
        break;
    // The close button: SDL reports it on the window and, for the last window, as a quit.
    case SDL_QUIT: postPlayerMessage(state, PlayerMessage{PlayerMessageKind::Close}); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            postPlayerMessage(state, PlayerMessage{PlayerMessageKind::Close});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refreshPlayerWindowSize(window);
            postPlayerMessage(state, PlayerMessage{PlayerMessageKind::Size, 0, window.widthPixels,
                                                   window.heightPixels});
            break;
        case SDL_WINDOWEVENT_ENTER:
            postPlayerMessage(state, PlayerMessage{PlayerMessageKind::SetCursor});
            break;
        default: break;
        }
        break;
    default: break;
    }
}

void applyCursor(const PlayerState& state)
{
    const int wanted = state.cursorHidden ? SDL_DISABLE : SDL_ENABLE;
    if (SDL_ShowCursor(SDL_QUERY) != wanted) SDL_ShowCursor(wanted);
}

SDL_Keycode sdlKeyOf(ScriptedKey key)
{
    switch (key) {
    case ScriptedKey::Escape: return SDLK_ESCAPE;
    case ScriptedKey::Left: return SDLK_LEFT;
    case ScriptedKey::Right: return SDLK_RIGHT;
    case ScriptedKey::Up: return SDLK_UP;
    case ScriptedKey::Down: return SDLK_DOWN;
    case ScriptedKey::Close: break;
    }
    return SDLK_UNKNOWN;
}

} // namespace

void pumpPlatformMessages(PlayerState& state, PlayerWindow& window)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) translateEvent(state, window, event);
    pumpMessages(state);
    applyCursor(state);
}

void pushScriptedKey(ScriptedKey key, const PlayerWindow& window)
{
    SDL_Event event{};
    const Uint32 windowId = window.window ? SDL_GetWindowID(window.window) : 0;
    if (key == ScriptedKey::Close) {
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
    } else {
        event.type = SDL_KEYDOWN;
        event.key.windowID = windowId;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = sdlKeyOf(key);
        event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    }
    SDL_PushEvent(&event);
}

void hideCursorOnce(PlayerState& state)
{
    if (state.cursorHidden) return;
    state.cursorHidden = true;
    applyCursor(state);
}

void notifyWindowDestroyed(PlayerState& state)
{
    playerWindowProc(state, PlayerMessage{PlayerMessageKind::Destroy});
    applyCursor(state);
}
