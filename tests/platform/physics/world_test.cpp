// PhysicsWorld behaviour through its own API: forces, gravity, drag, sleep, ids, determinism.
#include <gtest/gtest.h>

#include "platform/physics/physics_world.hpp"

namespace magnetar {
namespace {

constexpr float kDt = 0.02f;

// Gravity and linear drag keep their BodyDesc defaults, and the falling test counts on both:
// gravity acts, and drag takes nothing off the expected speed. A test that wants a body free of
// gravity has to clear useGravity itself.
BodyDesc Dynamic(glm::vec3 at, float mass = 1.0f) {
    BodyDesc d;
    d.motion = Motion::Dynamic;
    d.position = at;
    d.mass = mass;
    d.angularDrag = 0;
    return d;
}

// The centre sits at -0.5 and kFloor is 0.5 half-high, so the top surface is at y = 0. A resting
// marble of radius 0.25 should therefore have its centre at y = 0.25.
BodyDesc Floor() {
    BodyDesc d;
    d.position = {0, -0.5f, 0};
    return d;
}

const ShapeDesc kMarble = ShapeDesc::Sphere(0.25f);
const ShapeDesc kFloor = ShapeDesc::Box({60, 0.5f, 60});

void Steps(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
}

// With mass 2 and a push of 10, Force gives 10 / 2 * 0.02 = 0.1, Acceleration ignores mass and
// gives 0.2, Impulse gives 5 and VelocityChange gives 10.
TEST(PhysicsWorldForces, EachModeChangesVelocityByItsRule) {
    struct Case { ForceMode mode; float expectedDv; bool immediate; };
    // mass 2, vector 10 along x, one step of 0.02 s
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * kDt, false},
        {ForceMode::Acceleration, 10.0f * kDt, false},
        {ForceMode::Impulse, 10.0f / 2.0f, true},
        {ForceMode::VelocityChange, 10.0f, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        BodyDesc d = Dynamic({0, 5, 0}, 2.0f);
        d.useGravity = false;
        const BodyId b = w.CreateBody(d, kMarble);
        w.AddForce(b, {10, 0, 0}, c.mode);
        // Impulse and VelocityChange must already show before any Step, while Force and
        // Acceleration must still read zero because they wait for the step to be integrated.
        EXPECT_NEAR(w.Velocity(b).x, c.immediate ? c.expectedDv : 0.0f, 1e-5f) << int(c.mode);
        w.Step(kDt);
        EXPECT_NEAR(w.Velocity(b).x, c.expectedDv, 1e-5f) << int(c.mode);
        w.Step(kDt);  // forces last one step only
        EXPECT_NEAR(w.Velocity(b).x, c.expectedDv, 1e-5f) << int(c.mode);
    }
}

// The inside body is 2 away with a radius of 4, so half the strength of 10 is left: a push of 5,
// and 2.5 of speed at mass 2. The rim body stands at exactly the radius, where the strength has
// dropped to zero, hence the exact comparison.
TEST(PhysicsWorldForces, ExplosionUsesTheModeAndTheRadius) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    const BodyId inside = w.CreateBody(Dynamic({2, 0, 0}, 2.0f), kMarble);
    const BodyId rim = w.CreateBody(Dynamic({0, 0, 4}), kMarble);
    const BodyId outside = w.CreateBody(Dynamic({-6, 0, 0}), kMarble);
    for (BodyId b : {inside, rim, outside}) w.AddExplosionForce(b, 10, {0, 0, 0}, 4, 0, ForceMode::Impulse);
    EXPECT_NEAR(w.Velocity(inside).x, 5.0f / 2.0f, 1e-5f);  // push 5, mass 2
    EXPECT_EQ(w.Velocity(rim), glm::vec3(0));
    EXPECT_EQ(w.Velocity(outside), glm::vec3(0));
}

// Default gravity is on here as well, so the exact position checks cover gravity along with the
// applied push.
TEST(PhysicsWorldForces, StaticAndKinematicBodiesIgnoreForces) {
    PhysicsWorld w;
    BodyDesc k = Dynamic({0, 0, 0});
    k.motion = Motion::Kinematic;
    const BodyId kin = w.CreateBody(k, kMarble);
    const BodyId stat = w.CreateBody(BodyDesc{}, kMarble);
    for (BodyId b : {kin, stat}) w.AddForce(b, {0, 100, 0}, ForceMode::VelocityChange);
    Steps(w, 5);
    EXPECT_EQ(w.GetPose(kin).position, glm::vec3(0));
    EXPECT_EQ(w.GetPose(stat).position, glm::vec3(0));
}

TEST(PhysicsWorldMotion, GravityOffFloatsAndOnFalls) {
    PhysicsWorld w;
    BodyDesc d = Dynamic({0, 10, 0});
    d.useGravity = false;
    const BodyId floating = w.CreateBody(d, kMarble);
    const BodyId falling = w.CreateBody(Dynamic({5, 10, 0}), kMarble);
    Steps(w, 50);
    EXPECT_EQ(w.GetPose(floating).position, glm::vec3(0, 10, 0));
    // Fifty steps of 0.02 s make one second, so the speed is -9.81. The two bodies are 5 apart and
    // there is no floor, so no contact disturbs the result.
    EXPECT_NEAR(w.Velocity(falling).y, -9.81f * 50 * kDt, 1e-3f);
    // The body has been motionless for a second by now; switching gravity on must still take
    // effect in the very next step.
    w.SetUseGravity(floating, true);
    w.Step(kDt);
    EXPECT_LT(w.Velocity(floating).y, 0.0f);
}

TEST(PhysicsWorldMotion, DragDividesVelocityEachStep) {
    PhysicsWorld w;
    BodyDesc d = Dynamic({0, 0, 0});
    d.useGravity = false;
    d.drag = 5.0f;
    d.velocity = {10, 0, 0};
    const BodyId b = w.CreateBody(d, kMarble);
    w.Step(kDt);
    // Dividing gives 10 / 1.1 = 9.091, whereas multiplying by (1 - drag * dt) would give 9.0. The
    // tolerance is tight enough to tell the two rules apart.
    EXPECT_NEAR(w.Velocity(b).x, 10.0f / (1.0f + 5.0f * kDt), 1e-3f);
}

TEST(PhysicsWorldMotion, MarblesOnAFloorFallAsleepAndWake) {
    PhysicsWorld w;
    w.CreateBody(Floor(), kFloor);
    const BodyId b = w.CreateBody(Dynamic({0, 0.5f, 0}), kMarble);
    // The marble starts 0.25 above its resting height, and 200 steps give it four seconds to land,
    // settle and fall asleep.
    Steps(w, 200);
    EXPECT_TRUE(w.IsSleeping(b));
    EXPECT_NEAR(w.GetPose(b).position.y, 0.25f, 0.02f);
    // The push has to wake the body at once, with no Step in between. Sleep must then also discard
    // the velocity just given, not merely set a flag.
    w.AddForce(b, {1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(w.IsSleeping(b));
    w.Sleep(b);
    EXPECT_TRUE(w.IsSleeping(b));
    EXPECT_EQ(w.Velocity(b), glm::vec3(0));
}

TEST(PhysicsWorldMotion, KinematicMovesWhereItIsPutAndPushes) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    BodyDesc k;
    k.motion = Motion::Kinematic;
    const BodyId pusher = w.CreateBody(k, ShapeDesc::Box({0.5f, 0.5f, 0.5f}));
    const BodyId ball = w.CreateBody(Dynamic({1.0f, 0, 0}), kMarble);
    // The box advances 0.05 per step, so its leading face goes from 0.5 to 1.5. The ball's near
    // side starts at 0.75 and is reached after about five steps. A ball resting against the final
    // face would be centred at 1.75, so the limit of 1.7 leaves 0.05 for overlap in the contact.
    for (int i = 1; i <= 20; ++i) {
        w.SetPose(pusher, {{0.05f * i, 0, 0}, {1, 0, 0, 0}});
        w.Step(kDt);
    }
    EXPECT_NEAR(w.GetPose(pusher).position.x, 1.0f, 1e-5f);
    EXPECT_GT(w.GetPose(ball).position.x, 1.7f);
    EXPECT_GT(w.Velocity(ball).x, 0.0f);
}

TEST(PhysicsWorldIds, StaleIdsAreHarmlessAndNeverMatchAgain) {
    PhysicsWorld w;
    const BodyId a = w.CreateBody(Dynamic({0, 0, 0}), kMarble);
    w.DestroyBody(a);
    // The second destroy must do nothing, since the id is already stale.
    w.DestroyBody(a);
    const BodyId b = w.CreateBody(Dynamic({1, 0, 0}), kMarble);
    EXPECT_EQ(a.slot, b.slot);  // the slot is reused...
    EXPECT_NE(a, b);            // ...under a new generation
    EXPECT_FALSE(w.Valid(a));
    EXPECT_TRUE(w.Valid(b));
    // Both calls use the stale id, whose slot now belongs to b. Looking up by slot alone would
    // move b to (9, 9, 9), which the position check below would catch.
    w.SetPose(a, {{9, 9, 9}, {1, 0, 0, 0}});
    w.AddForce(a, {1, 1, 1}, ForceMode::Impulse);
    EXPECT_EQ(w.GetPose(b).position, glm::vec3(1, 0, 0));
    EXPECT_EQ(w.BodyCount(), 1u);
    EXPECT_FALSE(w.Valid(BodyId{}));
}

// Covers negative and NaN mass, a negative radius, NaN and zero box sizes, and an empty shape
// list. Only finite positions are required; where the bodies end up is left open.
TEST(PhysicsWorldIds, BrokenSizesAndMassDoNotBreakTheStep) {
    PhysicsWorld w;
    w.CreateBody(Floor(), kFloor);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BodyId a = w.CreateBody(Dynamic({0, 1, 0}, -3.0f), ShapeDesc::Sphere(-1.0f));
    const BodyId b = w.CreateBody(Dynamic({2, 1, 0}, nan), ShapeDesc::Box({nan, 0, 1}));
    const BodyId c = w.CreateBody(Dynamic({4, 1, 0}), std::span<const ShapeDesc>{});
    Steps(w, 50);
    for (BodyId id : {a, b, c}) {
        const glm::vec3 p = w.GetPose(id).position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// Identical set-ups stepped identically give bit-identical poses.
TEST(PhysicsWorldDeterminism, SameInputsSamePoses) {
    auto run = [] {
        PhysicsWorld w;
        w.CreateBody(Floor(), kFloor);
        std::vector<BodyId> ids;
        for (int i = 0; i < 200; ++i) {
            // Each layer is a 10 by 10 grid with 0.55 spacing, just wider than a marble's 0.5
            // diameter. The i % 3 shift keeps the layers from lining up: marble 0 is at x = 0 and
            // marble 100, above it, at 0.01, so stacks topple and produce many contacts.
            const glm::vec3 at(float(i % 10) * 0.55f + 0.01f * float(i % 3), 1.0f + float(i / 100), float(i / 10 % 10) * 0.55f);
            ids.push_back(w.CreateBody(Dynamic(at), kMarble));
        }
        std::vector<Pose> poses;
        for (int step = 0; step < 150; ++step) {
            // By step 40, 0.8 s in, both layers have had time to fall, so the blast hits marbles
            // that are already touching.
            if (step == 40) {
                for (BodyId id : ids) w.AddExplosionForce(id, 20, {2.5f, 0, 2.5f}, 5, 1, ForceMode::Impulse);
            }
            w.Step(kDt);
        }
        for (BodyId id : ids) poses.push_back(w.GetPose(id));
        return poses;
    };
    // Each run builds its own world in the same process, so state leaking from the first run into
    // the second would show up as a difference.
    const std::vector<Pose> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].rotation, b[i].rotation) << i;
    }
}

}  // namespace
}  // namespace magnetar
