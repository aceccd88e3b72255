// Pointer and keyboard state for one frame, fed by abstract events from SDL, a bot or a replay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include <glm/vec2.hpp>

namespace magnetar {

/// Keys a desktop player uses as shortcuts (G and C: lose or win the level at once, for testing).
enum class Key : std::uint8_t { Escape, R, F1, F12, G, C, Count };

/// Finger ids are any value the source chooses; these two are reserved for the mouse and scripts.
inline constexpr std::int64_t kMousePointerId = -1;
inline constexpr std::int64_t kScriptedPointerId = -2;

/// Collects pointer and key events between frames and turns them into per-frame edges.
///
/// Only one pointer counts: the first one to go down becomes the primary until it is lifted;
/// other fingers are ignored for their whole contact. At most one primary transition is shown
/// per frame, so a press and release inside one frame reads as pressed+held in that frame and
/// released in the next, exactly like a slow tap.
class InputState {
public:
    /// Pointer coordinates are pixels with the origin at the bottom-left of the screen.
    void PointerDown(std::int64_t id, glm::vec2 position);
    void PointerMove(std::int64_t id, glm::vec2 position);
    void PointerUp(std::int64_t id, glm::vec2 position);
    void KeyDown(Key key);
    void KeyUp(Key key);
    /// Drops every pointer and key that is down (window lost focus): a held press is released.
    void ReleaseAll();
    void SetScreenSize(int width, int height);

    /// Computes this frame's edges from the events received since the previous call.
    void BeginFrame();

    bool held() const { return held_; }
    bool pressedThisFrame() const { return pressed_; }
    bool releasedThisFrame() const { return released_; }
    /// Position of the primary pointer in pixels (bottom-left origin); the last known one when up.
    glm::vec2 position() const { return framePosition_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    bool keyHeld(Key key) const { return keys_[Index(key)].held; }
    bool keyPressedThisFrame(Key key) const { return keys_[Index(key)].pressed; }
    /// Marks this frame's press of `key` as handled (a sub-screen closed on Esc), so the app's own
    /// shortcut for it (Esc quits) does not fire too.
    void ConsumeKeyPress(Key key) { keys_[Index(key)].pressed = false; }

    /// Kept for game code that sets it; the game is driven by one pointer either way.
    bool multiTouchEnabled = false;

private:
    struct KeyState {
        bool held = false, pressed = false, pendingPress = false;
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    /// Bounds the queue so a flood of events between frames cannot grow memory without limit.
    static constexpr std::size_t kMaxQueuedTransitions = 32;

    std::deque<bool> transitions_;  // true = down, false = up, oldest first
    bool contact_ = false;          // the primary finger is currently on the screen (event time)
    std::int64_t primaryId_ = 0;
    glm::vec2 eventPosition_{0, 0};
    glm::vec2 framePosition_{0, 0};
    bool held_ = false, pressed_ = false, released_ = false;
    int screenWidth_ = 540, screenHeight_ = 960;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
};

}  // namespace magnetar
