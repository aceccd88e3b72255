// Benchmark: 50 kinematic movers sweeping through 200 trigger boxes; µs per step and enters.
#include <cstdio>

#include "physics_common.hpp"

using namespace magnetar;

namespace {

/// Moves along x at `speed`, turning back at ±limit, in FixedUpdate as game movers do.
class SweepMover final : public Component {
    MAGNETAR_COMPONENT(SweepMover)
public:
    // dir holds only the sign of travel, 1 or -1; speed carries the magnitude.
    float speed = 10.0f, limit = 22.0f, dir = 1.0f;
    void FixedUpdate() override {
        Transform& t = transform();
        Vec3 p = t.position();
        // At 10 units/s and a 1/60 s step this is about 0.167 units, so the 44 units between the
        // limits take about 264 steps.
        p.x += dir * speed * Time::deltaTime;
        // The turn sets dir outright instead of negating it, and the clamp puts the mover back on
        // the limit, so it cannot flip to and fro at the edge.
        if (p.x > limit) { p.x = limit; dir = -1.0f; }
        if (p.x < -limit) { p.x = -limit; dir = 1.0f; }
        t.SetPosition(p);
    }
};

/// Counts the mover's trigger enters, so each pair is counted once.
class EnterCounter final : public Component {
    MAGNETAR_COMPONENT(EnterCounter)
public:
    // One total shared by the counters on all the movers.
    static inline long enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

}  // namespace

int main() {
    constexpr int kCols = 20, kRows = 10, kMoversPerRow = 5, kSteps = 1000;
    constexpr float kSpacing = 2.0f, kDt = 1.0f / 60.0f;
    bench::PhysicsEngine pe;
    Time::fixedDeltaTime = kDt;  // one 60 Hz step per frame
    Scene& scene = pe.scene();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            GameObject* box = scene.CreateGameObject("Trigger");
            // Columns run from x = -19 to 19. The gap between neighbouring boxes is 1.0 and a
            // mover is 0.6 wide, so it is clear of one trigger before it reaches the next.
            box->transform().SetPosition({(c - (kCols - 1) * 0.5f) * kSpacing, 0, r * kSpacing});
            auto* col = box->AddComponent<BoxCollider>();
            col->size = Vec3(1.0f);  // half-size 0.5
            col->isTrigger = true;
        }
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kMoversPerRow; ++k) {
            GameObject* m = scene.CreateGameObject("Mover");
            // Starts are -22, -11, 0, 11 and 22 with alternating directions. The last one heads
            // outwards, so its first step clamps it at 22 and turns it round. Rows are 2 apart, so
            // a mover meets only the boxes of its own row.
            m->transform().SetPosition({-22.0f + k * 11.0f, 0, r * kSpacing});
            m->AddComponent<BoxCollider>()->size = Vec3(0.6f);  // half-size 0.3
            m->AddComponent<Rigidbody>()->isKinematic = true;
            m->AddComponent<SweepMover>()->dir = (k % 2 == 0) ? 1.0f : -1.0f;
            m->AddComponent<EnterCounter>();
        }
    bench::StepTimes steps;
    for (int i = 0; i < kSteps; ++i) steps.Time([&] { pe.engine.Frame(kDt); });

    std::printf("triggers: %d trigger boxes, %d kinematic movers, %d steps at 60 Hz, through components\n",
                kCols * kRows, kRows * kMoversPerRow, kSteps);
    // The times are held in milliseconds; the factor of 1000 prints them as microseconds.
    steps.Print("frame with one fixed step", 1000.0, "us");
    std::printf("us per step: %.1f   [aim < 100]\n", steps.Mean() * 1000.0);
    std::printf("trigger enters: %ld\n", EnterCounter::enters);
    return 0;
}
