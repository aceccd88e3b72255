// Frame timing as game code reads it; written only by the engine's frame loop.
#pragma once

#include <cstdint>

namespace magnetar {

struct Time {
    /// Seconds since the last frame, clamped to 0.1 s; inside FixedUpdate it is the fixed step.
    static inline float deltaTime = 0;
    /// Game time in seconds since the engine started.
    static inline double time = 0;
    /// Seconds between physics steps.
    static inline float fixedDeltaTime = 0.02f;
    /// Frames completed so far (0 during the first frame).
    static inline uint64_t frameCount = 0;
    /// Frames per second the window loop paces to; -1 means as fast as the display allows.
    static inline int targetFrameRate = -1;
    /// Largest delta a frame may advance the clock by.
    static constexpr float kMaxDelta = 0.1f;
};

}  // namespace magnetar
