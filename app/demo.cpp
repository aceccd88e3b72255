// Engine demo components.
#include "demo.hpp"

#include <cstdio>

#include "platform/services/log.hpp"

namespace magnetar::app {

// Swings one component's object along X at a speed independent of frame rate, and logs another's
// position from a coroutine that waits in game time.
void DemoMover::Update() {
    Vec3 p = transform().localPosition();
    p.x += direction_ * speed * Time::deltaTime;
    if (p.x > range || p.x < -range) {
        // Clamping before the flip leaves the object exactly on the limit, so its next step heads
        // inward instead of flipping again.
        p.x = math::Clamp(p.x, -range, range);
        direction_ = -direction_;
    }
    transform().SetLocalPosition(p);
}

Coroutine DemoTicker::Tick() {
    for (int tick = 1;; ++tick) {
        co_await WaitSeconds{interval};
        char line[160];
        Vec3 p = transform().position();
        std::snprintf(line, sizeof line, "demo: tick %d at %.2f s, %s at x=%.2f", tick, Time::time,
                      gameObject().name.c_str(), p.x);
        Log::Info(line);
    }
}

void RegisterDemoTypes() { Register<DemoMover, DemoTicker>(); }

}  // namespace magnetar::app
