/*
 * Remembers the script's last position and pressed flag while passing each action to the
 * InputState under one reserved pointer id.
 */
#include "platform/input/scripted_pointer.hpp"

namespace magnetar {

void ScriptedPointer::Down(glm::vec2 position) {
    position_ = position;
    down_ = true;
    state_->PointerDown(kScriptedPointerId, position);
}

void ScriptedPointer::MoveTo(glm::vec2 position) {
    position_ = position;
    state_->PointerMove(kScriptedPointerId, position);
}

// Takes no position, so the release lands where the last Down() or MoveTo() left the pointer.
void ScriptedPointer::Up() {
    down_ = false;
    state_->PointerUp(kScriptedPointerId, position_);
}

// On a 540 by 960 screen, (0.5, 0.25) becomes pixel (270, 240).
void ScriptedPointer::MoveToFraction(glm::vec2 fraction) {
    MoveTo({fraction.x * static_cast<float>(state_->screenWidth()),
            fraction.y * static_cast<float>(state_->screenHeight())});
}

}  // namespace magnetar
