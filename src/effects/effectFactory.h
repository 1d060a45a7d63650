#pragma once
// The one factory that turns an EffectSpec into a drawable instance, and the one way
// its GL objects are given back.

#include "config/effectSpec.h"
#include "effects/effectInstance.h"
#include "gl/builtinShaders.h"

#include <string>

// Never fails outright: a failure gives an instance with program 0 after a log line, which the
// caller releases.
EffectInstance createEffect(const EffectSpec& spec);
// Besides the sources, what decides the uniforms an instance's draws write: its type (the
// presets), its params and its pictures. Programs are shared under it (acquireProgram), so
// instances alike in all of it share one, loop after loop.
std::string effectShareKey(const EffectSpec& spec);
// Deletes what the instance owns (programs, BufferA pair, kind resources, children; never the
// cached channel textures) and resets every field to its default.
void releaseEffect(EffectInstance& instance);
// Sets a built instance back to where createEffect left it, keeping all it built: clock at 0,
// no frame drawn, no BufferA history (the pair stays and its first pass clears it), and so
// for every child. False when a new build would not start out the same, which happens only
// after a BufferA pair fell back from the float format its params ask for: a new build tries
// that format again and says so again.
bool restartEffect(EffectInstance& instance);
// {"type": "image", "params": {"image": path}}: the stand-in child of a composite.
JsonValue makeImageChildSpec(const std::string& imagePath);
