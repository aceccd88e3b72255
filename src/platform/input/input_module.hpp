// Plugs input into the engine: the pointer and keys are sampled at the start of every frame.
#pragma once

namespace magnetar {

class Engine;

/// Adds the frame hook that turns the events received since the last frame into this frame's
/// edges (Input::State().BeginFrame()). Needed headless too: scripted pointers feed the same state.
void InstallInput(Engine& engine);

}  // namespace magnetar
