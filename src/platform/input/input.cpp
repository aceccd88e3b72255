/*
 * Forwards each static query to whichever InputState is current, so game code needs no handle to
 * one. Edges and the pointer position hold still between two BeginFrame() calls, except that a
 * consumed key press is cleared at once.
 */
#include "platform/input/input.hpp"

namespace magnetar {
namespace {
InputState& DefaultState() {
    // Built on first use, so a query works before any Use() call and regardless of static
    // initialisation order.
    static InputState state;
    return state;
}
InputState* g_state = nullptr;
}  // namespace

InputState& Input::State() { return g_state ? *g_state : DefaultState(); }
// Stores the pointer without taking ownership; nullptr makes State() fall back to the default,
// which kept its own contents meanwhile.
void Input::Use(InputState* state) { g_state = state; }

bool Input::GetMouseButton(int button) { return button == 0 && State().held(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().pressedThisFrame(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().releasedThisFrame(); }
bool Input::GetKey(Key key) { return State().keyHeld(key); }
bool Input::GetKeyDown(Key key) { return State().keyPressedThisFrame(key); }
void Input::ConsumeKeyPress(Key key) { State().ConsumeKeyPress(key); }

glm::vec3 Input::mousePosition() {
    const glm::vec2 p = State().position();
    return {p.x, p.y, 0.0f};
}

int Input::screenWidth() { return State().screenWidth(); }
int Input::screenHeight() { return State().screenHeight(); }
bool Input::multiTouchEnabled() { return State().multiTouchEnabled; }
void Input::SetMultiTouchEnabled(bool enabled) { State().multiTouchEnabled = enabled; }

}  // namespace magnetar
