// A pointer that a bot or a replay drives through the same state machine as a person's finger.
#pragma once

#include <glm/vec2.hpp>

#include "platform/input/input_state.hpp"

namespace magnetar {

/// Feeds pointer events under kScriptedPointerId into an InputState; the state must outlive it.
class ScriptedPointer {
public:
    explicit ScriptedPointer(InputState& state) : state_(&state) {}

    /// Positions in pixels, origin bottom-left.
    void Down(glm::vec2 position);
    void MoveTo(glm::vec2 position);
    void Up();
    /// Moves to a point given as a fraction of the screen (0..1 on both axes).
    void MoveToFraction(glm::vec2 fraction);
    bool isDown() const { return down_; }
    glm::vec2 position() const { return position_; }

private:
    InputState* state_;
    glm::vec2 position_{0, 0};
    bool down_ = false;
};

}  // namespace magnetar
