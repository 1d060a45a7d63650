#include "app/playerState.h"

PlayerState& playerState()
{
    static PlayerState state;
    return state;
}

void resetPlayerState(PlayerState& state)
{
    state = PlayerState{};
}

void setExitReason(PlayerState& state, const std::string& reason)
{
    if (state.exitReason.empty()) state.exitReason = reason;
}

void postPlayerMessage(PlayerState& state, const PlayerMessage& message)
{
    state.queue.push_back(message);
}

void postQuitMessage(PlayerState& state)
{
    postPlayerMessage(state, PlayerMessage{PlayerMessageKind::Quit});
}

namespace {

void requestExit(PlayerState& state, const char* reason)
{
    setExitReason(state, reason);
    state.running = false;
    postQuitMessage(state);
}

void handleKeyDown(PlayerState& state, int32_t key)
{
    switch (key) {
    case kKeyEscape: requestExit(state, "ESC"); break;
    case kKeyRight: state.pendingSceneStep = +1; break;
    case kKeyLeft: state.pendingSceneStep = -1; break;
    case kKeyUp: state.pendingSeekSeconds += kSeekStepSeconds; break;
    case kKeyDown: state.pendingSeekSeconds -= kSeekStepSeconds; break;
    default: break;
    }
}

} // namespace

void playerWindowProc(PlayerState& state, const PlayerMessage& message)
{
    switch (message.kind) {
    case PlayerMessageKind::Destroy:
        state.cursorHidden = false;
        requestExit(state, "WM_DESTROY");
        break;
    case PlayerMessageKind::Size:
        state.viewportWidth = message.width;
        state.viewportHeight = message.height;
        break;
    case PlayerMessageKind::Close: requestExit(state, "WM_CLOSE"); break;
    case PlayerMessageKind::SetCursor: state.cursorHidden = true; break;
    case PlayerMessageKind::KeyDown: handleKeyDown(state, message.key); break;
    case PlayerMessageKind::Quit: break;
    }
}

void pumpMessages(PlayerState& state)
{
    while (!state.queue.empty()) {
        const PlayerMessage message = state.queue.front();
        state.queue.pop_front();
        if (message.kind == PlayerMessageKind::Quit) {
            setExitReason(state, "WM_QUIT");
            state.running = false;
        }
        playerWindowProc(state, message);
    }
}
