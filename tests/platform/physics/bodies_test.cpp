// Rigidbody and collider components against the world: follow, write-back, forces, determinism.
#include "physics_fixture.hpp"

namespace magnetar {
namespace {

using Bodies = PhysicsScene;

TEST_F(Bodies, DynamicBodyWritesPoseAndVelocityBack) {
    GameObject* ball = Sphere("Ball", {0, 10, 0});
    Rigidbody* rb = Body(ball);
    Steps(50);  // one second
    EXPECT_NEAR(rb->velocity.y, -9.81f, 0.01f);
    // The tolerance leaves room for stepwise integration: updating velocity before position, 50
    // steps fall 9.81 * 0.0004 * 1275 = 5.00, against 4.905 from the formula.
    EXPECT_NEAR(ball->transform().position().y, 10.0f - 0.5f * 9.81f, 0.15f);
}

TEST_F(Bodies, GravityOffStaysPutUntilPushed) {
    GameObject* ball = Sphere("Ball", {0, 10, 0});
    Rigidbody* rb = Body(ball, false, false);
    Steps(50);
    EXPECT_EQ(ball->transform().position(), Vec3(0, 10, 0));
    rb->velocity = {1, 0, 0};  // set by game code between steps
    Steps(50);
    EXPECT_NEAR(ball->transform().position().x, 1.0f, 1e-3f);
    // Switching the flag on a body that is already in the world must take effect by the next step.
    rb->useGravity = true;
    Steps(1);
    EXPECT_LT(rb->velocity.y, 0.0f);
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndPushes) {
    GameObject* pusher = Box("Pusher", {0, 0, 0}, {1, 1, 1});
    Body(pusher, true);
    GameObject* ball = Sphere("Ball", {1, 0, 0});
    Rigidbody* ballBody = Body(ball, false, false);
    for (int i = 1; i <= 20; ++i) {
        pusher->transform().SetPosition({0.05f * i, 0, 0});
        Steps(1);
    }
    // The pusher ends at x = 1 with its face at 1.5, so a ball of radius 0.25 must have been
    // driven to about 1.75. It started with its near side at 0.75, clear of the face at 0.5.
    EXPECT_GT(ball->transform().position().x, 1.7f);
    EXPECT_GT(ballBody->velocity.x, 0.0f);
    EXPECT_EQ(pusher->transform().position(), Vec3(1, 0, 0));  // never written back
}

// A static collider under a moving, scaled parent sits where the parent puts it, at the
// parent's scale, as the player's marbles do.
TEST_F(Bodies, StaticChildFollowsParentMovesAndScale) {
    GameObject* holder = world.Make("Holder");
    GameObject* marble = Sphere("Marble", {0, 0, 1}, 0.5f, &holder->transform());
    Steps(1);
    holder->transform().SetPosition({10, 0, 0});
    holder->transform().SetLocalScale(Vec3(2));
    Steps(1);
    const Collider* c = marble->GetComponent<SphereCollider>();
    // child at local z 1 -> world (10, 0, 2); radius 0.5 * 2 = 1
    auto hits = Physics::OverlapSphere({10, 0, 3.9f}, 1.0f);
    // The marble now reaches from z = 1 to z = 3. This query reaches down to 2.9 and touches it,
    // while the one at 4.1 stops at 3.1 and misses.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], c);
    EXPECT_TRUE(Physics::OverlapSphere({10, 0, 4.1f}, 1.0f).empty());
    // The marble's place before the parent moved must be empty, so no stale copy of the collider
    // stays behind.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 1}, 0.6f).empty());
}

TEST_F(Bodies, MovedDynamicBodyIsTeleported) {
    GameObject* ball = Sphere("Ball", {0, 0, 0});
    Rigidbody* rb = Body(ball, false, false);
    rb->velocity = {1, 0, 0};
    Steps(5);
    ball->transform().SetPosition({50, 0, 0});
    Steps(1);
    // The new position is taken over and the velocity survives it: 50 plus one step of 1 * 0.02.
    EXPECT_NEAR(ball->transform().position().x, 50.02f, 1e-4f);
}

struct ExplosionCase {
    const char* name;
    Vec3 at;
    ForceMode mode;
    float expectedVx;  // mass 2, power 10, radius 4, centre at the origin, one step of 0.02 s
};

TEST_F(Bodies, ExplosionPushTable) {
    // At distance 2 of radius 4 the push is 10 * (1 - 2/4) = 5. VelocityChange adds it as it is,
    // Impulse divides by mass 2 for 2.5, Force gives 5 / 2 * 0.02 = 0.05 and Acceleration skips
    // the mass for 5 * 0.02 = 0.1.
    const ExplosionCase cases[] = {
        {"inside, velocity change", {2, 0, 0}, ForceMode::VelocityChange, 5.0f},
        {"inside, impulse", {2, 0, 0}, ForceMode::Impulse, 2.5f},
        {"inside, force over one step", {2, 0, 0}, ForceMode::Force, 5.0f / 2.0f * 0.02f},
        {"inside, acceleration over one step", {2, 0, 0}, ForceMode::Acceleration, 5.0f * 0.02f},
        {"at the rim", {4, 0, 0}, ForceMode::VelocityChange, 0.0f},
        {"outside", {6, 0, 0}, ForceMode::VelocityChange, 0.0f},
    };
    for (const ExplosionCase& c : cases) {
        GameObject* marble = Sphere(c.name, c.at);
        Rigidbody* rb = Body(marble, false, false);
        // Set before the push, since Impulse and Force depend on the mass.
        rb->mass = 2.0f;
        rb->AddExplosionForce(10.0f, {0, 0, 0}, 4.0f, 0.0f, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity.x, c.expectedVx, 1e-4f) << c.name;
        Destroy(marble);
    }
}

// The push has no notion of tags: the caller picks the bodies, here those near the blast
// tagged "Marble".
TEST_F(Bodies, ExplosionReachesOnlyTheBodiesTheCallerPicks) {
    GameObject* marble = Sphere("Marble", {1, 0, 0});
    marble->tag = "Marble";
    GameObject* player = Sphere("Player", {-1, 0, 0});
    Rigidbody* marbleBody = Body(marble, false, false);
    Rigidbody* playerBody = Body(player, false, false);
    Steps(1);
    for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3.0f))
        if (c->gameObject().CompareTag("Marble"))
            if (Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(6, {0, 0, 0}, 3, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(marbleBody->velocity.x, 4.0f, 1e-4f);  // 6 * (1 - 1/3)
    // The player is as near the blast as the marble, so a push without the tag test would have
    // given it -4 on x.
    EXPECT_EQ(playerBody->velocity, Vec3(0));
}

TEST_F(Bodies, ImpulseShowsInVelocityAtOnceAndKinematicIgnoresForces) {
    Rigidbody* rb = Body(Sphere("Ball", {0, 0, 0}), false, false);
    rb->velocity = {0, 0, 3};
    rb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    // Read without a step in between: game code sees the result of VelocityChange straight after
    // the call.
    EXPECT_EQ(rb->velocity, Vec3(2, 0, 3));  // the velocity set just before counts too
    Rigidbody* k = Body(Sphere("Mover", {5, 0, 0}), true);
    k->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(5);
    EXPECT_EQ(k->transform().position(), Vec3(5, 0, 0));
}

TEST_F(Bodies, SleepStopsAndWakeUpResumes) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // The floor's top is at y = 0, so a ball of radius 0.25 starts exactly in contact with it.
    Rigidbody* rb = Body(Sphere("Ball", {0, 0.25f, 0}));
    rb->velocity = {1, 0, 0};
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    // Sleep also clears the velocity. Kept, 1 unit per second would carry the ball 0.2 along x in
    // the ten steps below.
    EXPECT_EQ(rb->velocity, Vec3(0));
    const Vec3 before = rb->transform().position();
    Steps(10);
    EXPECT_EQ(rb->transform().position(), before);
    // A force alone wakes the body; no separate wake-up call is made.
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    Steps(5);
    EXPECT_GT(rb->transform().position().y, before.y);
}

TEST_F(Bodies, RemovingTheBodyLeavesAStaticColliderBehind) {
    GameObject* ball = Sphere("Ball", {0, 5, 0});
    Rigidbody* rb = Body(ball);
    Steps(10);
    const Vec3 stopped = ball->transform().position();
    // Disabling the Rigidbody takes the object out of the simulation but keeps its collider, which
    // stays where the fall stopped, can still be found by queries and no longer names a body.
    rb->SetEnabled(false);
    Steps(10);
    EXPECT_EQ(ball->transform().position(), stopped);
    EXPECT_EQ(ball->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
    ASSERT_EQ(Physics::OverlapSphere(stopped, 0.1f).size(), 1u);
}

TEST_F(Bodies, ColliderFieldChangesReachTheWorld) {
    GameObject* ball = Sphere("Ball", {0, 0, 0}, 0.25f);
    auto* sphere = ball->GetComponent<SphereCollider>();
    Steps(1);
    EXPECT_TRUE(Physics::OverlapSphere({1.0f, 0, 0}, 0.1f).empty());
    sphere->radius = 1.0f;
    sphere->center = {0.5f, 0, 0};
    Steps(1);
    // The sphere now spans x from -0.5 to 1.5, so it covers this query. With the old radius of
    // 0.25 it ended well short of it.
    EXPECT_EQ(Physics::OverlapSphere({1.4f, 0, 0}, 0.1f).size(), 1u);
    sphere->isTrigger = true;
    Steps(1);
    // The last argument leaves triggers out, so an empty answer shows that the changed flag has
    // reached the world.
    EXPECT_TRUE(Physics::OverlapSphere({1.4f, 0, 0}, 0.1f, kAllLayers, false).empty());
}

// Same scene, same inputs: the same poses frame for frame (a replay starts from a fresh load).
std::vector<Vec3> RunMarbleScene() {
    // Each run builds its own world, so no contacts, ids or sleeping state can carry over from the
    // run before.
    testing::TestWorld world;
    InstallPhysics(world.engine);
    GameObject* floor = world.Make("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {30, 1, 30};
    std::vector<Rigidbody*> marbles;
    for (int i = 0; i < 60; ++i) {
        GameObject* m = world.Make("Marble");
        // Marbles fill a 6 by 6 grid and then start a second layer: i = 40 gives x = 4 * 0.55 =
        // 2.2, y = 0.5 + 0.6 = 1.1 and z = 0, as 40 / 6 % 6 is 0. The 0.55 spacing leaves gaps of
        // 0.05 between marbles 0.5 wide.
        m->transform().SetPosition({float(i % 6) * 0.55f, 0.5f + float(i / 36) * 0.6f, float(i / 6 % 6) * 0.55f});
        m->AddComponent<SphereCollider>()->radius = 0.25f;
        marbles.push_back(m->AddComponent<Rigidbody>());
    }
    std::vector<Vec3> poses;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame == 30)
            for (Rigidbody* rb : marbles) rb->AddExplosionForce(8, {1.5f, 0, 1.5f}, 4, 1, ForceMode::Impulse);
        // These frames are shorter than the 0.02 s that Steps uses for one fixed step per frame,
        // so the run also covers frames and fixed steps that do not line up.
        world.Step(1, 1.0f / 60.0f);
        for (Rigidbody* rb : marbles) poses.push_back(rb->transform().position());
    }
    return poses;
}

TEST(BodiesDeterminism, SameInputsGiveSamePoses) {
    const auto first = RunMarbleScene();
    const auto second = RunMarbleScene();
    ASSERT_EQ(first.size(), second.size());
    // Equality is exact, since even a tiny difference would grow through later contacts. The
    // sample number gives frame and marble: 1865 is 31 * 60 + 5, so frame 31, marble 5. ASSERT
    // stops at the first difference, where the runs part.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

}  // namespace
}  // namespace magnetar
