#pragma once
// Crossing two overlapping scenes: each is drawn into its own target and one shared shader
// mixes the two pictures on screen, its look chosen by the transition's effect id.

#include "composites/transitionParams.h"
#include "config/runtimeConfig.h"
#include "gl/glFunctions.h"
#include "gl/renderTarget.h"

#include <string>

struct TransitionState {
    // The linked transition shader; 0 until set-up succeeds.
    GLuint program = 0;
    // The scene being left.
    RenderTarget targetA;
    // The scene coming in.
    RenderTarget targetB;
};

// Finds Transition.vert and Transition.frag (LumivistaResources first, pack-aware), links
// them and warms the program up. False, with one [TRANS] line, leaves transitions as cuts.
bool setupTransitions(TransitionState& state, const std::string& baseDir);
// Mixes targetA and targetB onto the default framebuffer; nothing when the program or
// either picture is missing.
void drawTransition(TransitionState& state, const TransitionDef& def, float progress, int width,
                    int height);
// Deletes the program (its uniforms forgotten first) and both targets.
void releaseTransitions(TransitionState& state);
