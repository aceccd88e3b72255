/*
 * Ties input to the engine's frame loop through a single hook.
 */
#include "platform/input/input_module.hpp"

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"

namespace magnetar {

void InstallInput(Engine& engine) {
    // State() is looked up on each run, so a state installed later with Use() is advanced too.
    engine.AddFrameHook([] { Input::State().BeginFrame(); });
}

}  // namespace magnetar
