// Static pointer and keyboard queries for game code, reading the engine's current InputState.
#pragma once

#include <glm/vec3.hpp>

#include "platform/input/input_state.hpp"

namespace magnetar {

class Input {
public:
    /// Button 0 is the primary pointer (left mouse button or the first finger); others read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    /// Game code that handled this frame's press (Esc leaving a sub-screen) stops the app's shortcut.
    static void ConsumeKeyPress(Key key);
    /// Pointer position in pixels, origin bottom-left, z = 0.
    static glm::vec3 mousePosition();
    static int screenWidth();
    static int screenHeight();
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    /// The state the queries read. The engine owns one process-wide state unless a test or tool
    /// installs its own with Use(); the pointer must stay valid until replaced (nullptr restores).
    static InputState& State();
    static void Use(InputState* state);
};

}  // namespace magnetar
