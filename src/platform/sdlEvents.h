#pragma once
// SDL's events as the player's window messages: Escape, the arrows, the close button and
// resizes reach the window procedure through the player's message queue.

#include "app/commandLine.h"
#include "app/playerState.h"
#include "platform/sdlWindow.h"

// Turns every waiting SDL event into player messages, then drains them through the window
// procedure, and shows or hides the cursor as the state asks.
void pumpPlatformMessages(PlayerState& state, PlayerWindow& window);
// Puts a key press or a close-button click into SDL's queue, to be met by the next pump
// exactly like a real one.
void pushScriptedKey(ScriptedKey key, const PlayerWindow& window);
// Hides the cursor over the window once, as the window does at creation.
void hideCursorOnce(PlayerState& state);
// What destroying the window tells the window procedure: the cursor comes back, and an exit
// reason already set stays.
void notifyWindowDestroyed(PlayerState& state);
