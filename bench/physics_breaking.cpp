// Benchmark: a machine of 1,500 resting marble colliders gets rigid bodies at once and scatters.
#include <chrono>
#include <cstdio>
#include <vector>

#include "physics_common.hpp"

using namespace magnetar;

namespace {

// Builds a block of touching-free marbles on a floor, lets it rest as plain colliders, then gives
// every marble a body and a push. Three costs are timed apart: adding the bodies, each simulated
// frame afterwards, and destroying the whole tree. The marbles are children of one machine object,
// so destroying that object removes them all, and everything read from them must be read before
// that.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    constexpr int kWide = 15, kDeep = 10, kHigh = 10;  // 1,500 marbles
    constexpr float kRadius = 0.25f, kSpacing = 0.52f, kDt = 0.02f;
    constexpr int kSteps = 100;  // 2 s
    bench::PhysicsEngine pe;
    Scene& scene = pe.scene();
    GameObject* floor = scene.CreateGameObject("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, where the lowest marbles,
    // centred at 0.25 with that radius, just touch it.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {120, 1, 120};

    GameObject* machine = scene.CreateGameObject("Machine");
    machine->transform().SetPosition({0, 0, 10});
    std::vector<GameObject*> marbles;
    for (int y = 0; y < kHigh; ++y)
        for (int z = 0; z < kDeep; ++z)
            for (int x = 0; x < kWide; ++x) {
                GameObject* m = scene.CreateGameObject("Marble", &machine->transform());
                // Subtracting half the count centres the block: x runs from -7 x 0.52 = -3.64 to
                // +3.64. The spacing leaves a gap of 0.02 between marbles 0.5 wide, so none
                // overlap at the start.
                m->transform().SetLocalPosition({(x - (kWide - 1) * 0.5f) * kSpacing, kRadius + y * kSpacing,
                                                 (z - (kDeep - 1) * 0.5f) * kSpacing});
                m->AddComponent<SphereCollider>()->radius = kRadius;
                marbles.push_back(m);
            }
    for (int i = 0; i < 5; ++i) pe.engine.Frame(kDt);  // resting, static

    // The hit: every marble gets a body, and a push from the machine's foot scatters them.
    const auto t0 = std::chrono::steady_clock::now();
    // This is (0, 0, 8), just inside the block, whose front row is centred at z = 10 - 4.5 x 0.52
    // = 7.66.
    const Vec3 blast = machine->transform().position() + Vec3(0, 0, -2);
    for (GameObject* m : marbles) {
        auto* rb = m->AddComponent<Rigidbody>();
        rb->mass = 0.1f;
        rb->drag = 0.2f;
        rb->angularDrag = 1.0f;
        rb->AddExplosionForce(8.0f, blast, 10.0f, 1.0f, ForceMode::VelocityChange);
    }
    const double convertMs = MsSince(t0);

    bench::StepTimes steps;
    // Whole frames are timed, so component work counts along with the physics.
    for (int i = 0; i < kSteps; ++i) steps.Time([&] { pe.engine.Frame(kDt); });
    int sleeping = 0;
    for (GameObject* m : marbles) sleeping += m->GetComponent<Rigidbody>()->IsSleeping() ? 1 : 0;
    const WorldStats st = scene.GetSystem<PhysicsSystem>()->world().Stats();

    // The clock starts after this request, so only the flush is measured. After the flush the
    // pointers in marbles are dangling, and only the vector's size is used below.
    Destroy(machine);
    const auto t1 = std::chrono::steady_clock::now();
    scene.FlushDestroys();  // what the end of the frame does
    const double removeMs = MsSince(t1);

    std::printf("breaking machine: %zu marbles r=%.2f, %d steps of %.2f s after the hit, through components\n",
                marbles.size(), kRadius, kSteps, kDt);
    std::printf("giving all bodies at once (+ push): %.2f ms\n", convertMs);
    steps.Print("frame with one fixed step");
    std::printf("ms per step: %.3f   [aim < 5]\n", steps.Mean());
    std::printf("after 2 s: %d asleep, %zu contacts\n", sleeping, st.contacts);
    std::printf("removing the machine (end-of-frame destroy of the tree): %.2f ms\n", removeMs);
    return 0;
}
