// Turns SDL's mouse, touch, keyboard and window events into InputState events (windowed runs only).
#pragma once

#include <cstdint>

#include "platform/input/input_state.hpp"

namespace magnetar {

struct PumpResult {
    bool quitRequested = false;  ///< the window was closed or the system asked the game to quit
    bool resized = false;        ///< the drawable size changed; the state already has the new size
};

/// Drains SDL's event queue into `state`. Needs SDL's video subsystem; headless runs never call it.
PumpResult PumpSdlEvents(InputState& state);

/// Bumped whenever a game controller or haptic device is plugged in or out.
std::uint64_t SdlDeviceGeneration();

}  // namespace magnetar
