// Trigger enters from PhysicsWorld::Step: which pairs fire, how often, and with which shapes.
#include <gtest/gtest.h>

#include "platform/physics/physics_world.hpp"

namespace magnetar {
namespace {

constexpr float kDt = 0.02f;

// The defaults describe one pass through a solid-against-trigger pair that fires once. The table
// fills these fields by position, so reordering them or inserting one in the middle changes the
// meaning of its rows.
struct PairCase {
    const char* name;
    Motion trigger;          // the box that is the trigger (half-size 1 at the origin)
    Motion mover;            // a marble travelling along x from -3 to 3 and optionally back
    bool moverIsTrigger = false;
    bool boxIsTrigger = true;
    bool disableBox = false;
    bool separateLayers = false;
    bool andBack = false;
    int expected = 1;
};

// Sends the marble through the box and adds up the enters reported after each step. The box spans
// -1 to 1 and the marble has radius 0.25, so contact begins near x = -1.25.
int CountEnters(const PairCase& c) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    BodyDesc box;
    box.motion = c.trigger;
    box.trigger = c.boxIsTrigger;
    // The box and the marble sit on different layers in every case, so the layer case differs from
    // the others only by the SetLayersCollide call.
    box.layer = 3;
    const BodyId boxId = w.CreateBody(box, ShapeDesc::Box({1, 1, 1}));
    if (c.disableBox) w.SetEnabled(boxId, false);
    if (c.separateLayers) w.SetLayersCollide(3, 4, false);
    BodyDesc m;
    m.motion = c.mover;
    m.trigger = c.moverIsTrigger;
    m.position = {-3, 0, 0};
    m.layer = 4;
    // A speed of 5 over 0.02 s is 0.1 per step, the same stride the posed marbles use below, so 60
    // steps cover the 6 units from -3 to 3 either way.
    if (c.mover == Motion::Dynamic) m.velocity = {5, 0, 0};
    const BodyId mover = w.CreateBody(m, ShapeDesc::Sphere(0.25f));
    int enters = 0;
    const int steps = c.andBack ? 120 : 60;
    for (int i = 1; i <= steps; ++i) {
        // Step 61 begins the return trip: the dynamic marble is turned round at x = 3, just as the
        // posed formula starts to count down, giving 2.9 at i = 61 and -3 at i = 120.
        if (c.andBack && i == 61 && c.mover == Motion::Dynamic) w.SetVelocity(mover, {-5, 0, 0});
        if (c.mover != Motion::Dynamic) {
            const float x = i <= 60 ? -3.0f + 0.1f * i : 3.0f - 0.1f * (i - 60);
            w.SetPose(mover, {{x, 0, 0}, {1, 0, 0, 0}});
        }
        w.Step(kDt);
        // The list holds the enters of the latest Step alone, so it has to be read after each one.
        // Which body is a and which is b is not fixed, so both orders are accepted.
        for (const TriggerPair& p : w.TriggerEnters()) {
            EXPECT_TRUE((p.a.body == boxId && p.b.body == mover) || (p.a.body == mover && p.b.body == boxId));
            ++enters;
        }
    }
    return enters;
}

TEST(PhysicsWorldTriggers, PairTable) {
    const PairCase cases[] = {
        {"dynamic through static trigger", Motion::Static, Motion::Dynamic},
        {"kinematic through static trigger", Motion::Static, Motion::Kinematic},
        {"static moved through static trigger never fires", Motion::Static, Motion::Static, false, true, false, false, false, 0},
        {"kinematic through kinematic trigger", Motion::Kinematic, Motion::Kinematic},
        {"dynamic trigger through static solid", Motion::Static, Motion::Dynamic, true, false},
        {"disabled trigger never fires", Motion::Static, Motion::Dynamic, false, true, true, false, false, 0},
        {"layers that do not meet never fire", Motion::Static, Motion::Kinematic, false, true, false, true, false, 0},
        {"re-entry fires again (kinematic)", Motion::Static, Motion::Kinematic, false, true, false, false, true, 2},
        {"re-entry fires again (dynamic)", Motion::Static, Motion::Dynamic, false, true, false, false, true, 2},
        {"two solids never fire", Motion::Static, Motion::Kinematic, false, false, false, false, false, 0},
    };
    for (const PairCase& c : cases) EXPECT_EQ(CountEnters(c), c.expected) << c.name;
}

// The body starts inside the trigger, so the first step reports the enter. It then drifts to x =
// 0.99, well within the half-size of 5, and must not be reported again although it moves every
// step.
TEST(PhysicsWorldTriggers, StayingInsideFiresOnce) {
    PhysicsWorld w;
    BodyDesc trig;
    trig.trigger = true;
    w.CreateBody(trig, ShapeDesc::Box({5, 5, 5}));
    BodyDesc k;
    k.motion = Motion::Kinematic;
    const BodyId body = w.CreateBody(k, ShapeDesc::Sphere(0.5f));
    int enters = 0;
    for (int i = 0; i < 100; ++i) {
        w.SetPose(body, {{0.01f * i, 0, 0}, {1, 0, 0, 0}});
        w.Step(kDt);
        enters += static_cast<int>(w.TriggerEnters().size());
    }
    EXPECT_EQ(enters, 1);
}

TEST(PhysicsWorldTriggers, CompoundPartIsNamed) {
    PhysicsWorld w;
    BodyDesc trig;
    trig.trigger = true;
    trig.position = {3, 0, 0};
    const BodyId t = w.CreateBody(trig, ShapeDesc::Box({0.5f, 0.5f, 0.5f}));
    BodyDesc k;
    k.motion = Motion::Kinematic;
    // The second sphere is offset by 3 and lands on the trigger's centre, while the first ends at
    // 0.25, far short of the trigger's near face at 2.5. The pair must therefore name shape index
    // 1.
    const ShapeDesc parts[] = {ShapeDesc::Sphere(0.25f), ShapeDesc::Sphere(0.25f, {3, 0, 0})};
    const BodyId body = w.CreateBody(k, parts);
    w.Step(kDt);
    ASSERT_EQ(w.TriggerEnters().size(), 1u);
    const TriggerPair p = w.TriggerEnters()[0];
    const ShapeRef bodySide = p.a.body == body ? p.a : p.b;
    const ShapeRef triggerSide = p.a.body == body ? p.b : p.a;
    EXPECT_EQ(bodySide.shape, 1u);
    EXPECT_EQ(triggerSide.body, t);
}

TEST(PhysicsWorldTriggers, DestroyedBodyLeavesNoPairBehind) {
    PhysicsWorld w;
    BodyDesc trig;
    trig.trigger = true;
    w.CreateBody(trig, ShapeDesc::Box({1, 1, 1}));
    BodyDesc k;
    k.motion = Motion::Kinematic;
    BodyId body = w.CreateBody(k, ShapeDesc::Sphere(0.25f));
    w.Step(kDt);
    EXPECT_EQ(w.TriggerEnters().size(), 1u);
    // The body is destroyed while still overlapping, so the remembered pair has to go with it: the
    // next step may report nothing.
    w.DestroyBody(body);
    w.Step(kDt);
    EXPECT_TRUE(w.TriggerEnters().empty());
    // If the old pair were remembered by slot alone, this overlap would look like a continuing one
    // and its enter would be lost.
    body = w.CreateBody(k, ShapeDesc::Sphere(0.25f));  // same slot, new generation: a new pair
    w.Step(kDt);
    EXPECT_EQ(w.TriggerEnters().size(), 1u);
}

}  // namespace
}  // namespace magnetar
