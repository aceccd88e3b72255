// Small components of the engine demo scene: a mover and a ticking timed sequence.
#pragma once

#include "platform/core/engine.hpp"

namespace magnetar::app {

/// Swings its object back and forth along X.
class DemoMover : public Component {
    MAGNETAR_COMPONENT(DemoMover)
public:
    float speed = 2;
    float range = 3;
    static void Fields(FieldTable<DemoMover>& t) { t.add("speed", &DemoMover::speed).add("range", &DemoMover::range); }
    void Update() override;

private:
    float direction_ = 1;
};

/// Logs a line every `interval` seconds of game time from a timed sequence.
class DemoTicker : public Component {
    MAGNETAR_COMPONENT(DemoTicker)
public:
    float interval = 1;
    static void Fields(FieldTable<DemoTicker>& t) { t.add("interval", &DemoTicker::interval); }
    void Start() override { StartCoroutine(Tick()); }

private:
    Coroutine Tick();
};

void RegisterDemoTypes();

}  // namespace magnetar::app
