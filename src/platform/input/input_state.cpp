#include "platform/input/input_state.hpp"

namespace magnetar {

void InputState::PointerDown(std::int64_t id, glm::vec2 position) {
    if (contact_) return;  // a second finger while the first is down does not count
    if (transitions_.size() >= kMaxQueuedTransitions) return;
    contact_ = true;
    primaryId_ = id;
    eventPosition_ = position;
    transitions_.push_back(true);
}

void InputState::PointerMove(std::int64_t id, glm::vec2 position) {
    if (contact_ && id != primaryId_) return;
    // A hovering mouse still moves the pointer, as a desktop player expects.
    if (!contact_ && id != kMousePointerId && id != kScriptedPointerId) return;
    eventPosition_ = position;
}

void InputState::PointerUp(std::int64_t id, glm::vec2 position) {
    if (!contact_ || id != primaryId_) return;
    contact_ = false;
    eventPosition_ = position;
    // Never drop a release: a lost one would leave the pointer held for ever.
    transitions_.push_back(false);
}

void InputState::KeyDown(Key key) {
    if (key == Key::Count) return;
    KeyState& k = keys_[Index(key)];
    if (!k.held) k.pendingPress = true;
    k.held = true;
}

void InputState::KeyUp(Key key) {
    if (key == Key::Count) return;
    keys_[Index(key)].held = false;
}

void InputState::ReleaseAll() {
    if (contact_) PointerUp(primaryId_, eventPosition_);
    for (KeyState& k : keys_) k.held = false;
}

void InputState::SetScreenSize(int width, int height) {
    if (width > 0) screenWidth_ = width;
    if (height > 0) screenHeight_ = height;
}

void InputState::BeginFrame() {
    pressed_ = released_ = false;
    if (!transitions_.empty()) {
        const bool down = transitions_.front();
        // Transitions alternate down/up, so the front always differs from the shown state.
        if (down != held_) {
            held_ = down;
            (down ? pressed_ : released_) = true;
        }
        transitions_.pop_front();
    }
    framePosition_ = eventPosition_;
    for (KeyState& k : keys_) {
        k.pressed = k.pendingPress;
        k.pendingPress = false;
    }
}

}  // namespace magnetar
