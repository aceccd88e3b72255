// The world's conventions pinned down: left-handed, +Z forward, Euler degrees applied Z, X, Y.
#include <gtest/gtest.h>

#include "platform/core/math.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

// Compares each axis separately; the default tolerance absorbs the float error of a few sines and
// quaternion products.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Conventions, RotationsTurnAxesAsTheWorldExpects) {
    // Each row turns the vector in by the Euler angles and expects out. The two combined rows pin
    // the order: for (90, 90, 0), X first takes up to forward and Y then takes forward to right.
    // With Y first, up would stay put and end as forward.
    struct Case {
        Vec3 euler;
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, math::kForward, math::kRight},     // yaw right: forward turns to +X
        {{0, -90, 0}, math::kForward, -math::kRight},
        {{0, 90, 0}, math::kRight, -math::kForward},
        {{90, 0, 0}, math::kForward, -math::kUp},       // pitch down: forward turns to -Y
        {{90, 0, 0}, math::kUp, math::kForward},
        {{0, 0, 90}, math::kRight, math::kUp},          // roll
        {{0, 180, 0}, math::kForward, -math::kForward},
        {{90, 90, 0}, math::kUp, math::kRight},         // X first, then Y
        {{0, 90, 90}, math::kRight, math::kUp},         // Z first, then Y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.euler.x, c.euler.y, c.euler.z}));
        ExpectNear(math::Euler(c.euler) * c.in, c.out);
    }
}

TEST(Conventions, EulerRoundTripsAndNormalises) {
    // The same rotation can be written with different Euler triples, so the results are compared
    // as rotations and not angle by angle. A pitch such as 300 may come back in another form, as
    // long as every angle lies in [0, 360).
    const Vec3 angles[] = {{10, 20, 30}, {350, 5, 180}, {45, 270, 0}, {0, 0, 0}, {89, 10, 0}, {300, 120, 60}};
    for (Vec3 e : angles) {
        Vec3 back = math::ToEuler(math::Euler(e));
        EXPECT_TRUE(math::SameRotation(math::Euler(back), math::Euler(e))) << e.x << " " << e.y << " " << e.z;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0 && back[i] < 360);
    }
    // A pitch of -90 must read back as 270. The tolerance is wider because the angle is recovered
    // at the pole, where small rounding errors grow.
    ExpectNear(math::ToEuler(math::Euler(-90, 0, 0)), {270, 0, 0}, 1e-3f);
    // Straight up or down folds the roll into the yaw and still reproduces the rotation.
    Vec3 gimbal = math::ToEuler(math::Euler(90, 30, 40));
    EXPECT_TRUE(math::SameRotation(math::Euler(gimbal), math::Euler(90, 30, 40)));
}

TEST(Conventions, LookRotationAndAngles) {
    ExpectNear(math::LookRotation(math::kRight) * math::kForward, math::kRight);
    // The direction need not have unit length; here it is 5 long.
    ExpectNear(math::LookRotation({0, 0, -5}) * math::kUp, math::kUp);
    ExpectNear(math::LookRotation(math::kUp) * math::kForward, math::kUp);  // parallel to up: still a valid look
    // A zero vector has no direction, and the agreed answer is the identity rotation.
    EXPECT_TRUE(math::SameRotation(math::LookRotation(Vec3(0)), math::Identity()));
    EXPECT_NEAR(math::Angle(math::Identity(), math::Euler(0, 90, 0)), 90, 1e-3);
    // A quaternion and its negation describe the same rotation, so a plain component comparison
    // would wrongly tell them apart.
    EXPECT_TRUE(math::SameRotation(math::Euler(0, 90, 0), -math::Euler(0, 90, 0)));
    // RotateTowards takes a limit in degrees: 30 of the 90 available are covered.
    EXPECT_NEAR(math::Angle(math::RotateTowards(math::Identity(), math::Euler(0, 90, 0), 30), math::Identity()), 30, 1e-3);
    EXPECT_NEAR(math::AngleBetween(math::kForward, math::kRight), 90, 1e-4);
}

TEST(Conventions, MoveTowardsAndInterpolation) {
    ExpectNear(math::MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), {3, 0, 0});
    ExpectNear(math::MoveTowards(Vec3(0), Vec3(1, 0, 0), 3), {1, 0, 0});  // never overshoots
    ExpectNear(math::Lerp(Vec3(0), Vec3(10), 2.0f), Vec3(10));           // clamped
    EXPECT_FLOAT_EQ(math::MoveTowards(5.0f, 0.0f, 2.0f), 3.0f);
    // Both ends are 2, so the range is zero, and the result is defined as 0.
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 2, 5), 0.0f) << "no division by zero";
    ExpectNear(math::Normalized(Vec3(0)), Vec3(0));
    EXPECT_TRUE(math::SameRotation(math::Slerp(math::Identity(), math::Euler(0, 90, 0), 0.5f), math::Euler(0, 45, 0)));
}

TEST(TransformTest, WorldAndLocalThroughParents) {
    TestWorld w;
    GameObject* parent = w.Make("P");
    GameObject* child = w.Make("C", &parent->transform());
    Transform& p = parent->transform();
    Transform& c = child->transform();
    p.SetPosition({10, 0, 0});
    p.SetRotation(math::Euler(0, 90, 0));
    p.SetLocalScale(Vec3(2));
    c.SetLocalPosition({0, 0, 1});
    // The child's local (0, 0, 1) is doubled by the scale to (0, 0, 2), turned by the yaw to (2,
    // 0, 0), then shifted by the parent's 10 to x = 12.
    ExpectNear(c.position(), {12, 0, 0});
    ExpectNear(c.forward(), math::kRight);
    ExpectNear(c.lossyScale(), Vec3(2));
    ExpectNear(p.InverseTransformPoint(c.position()), c.localPosition());

    // SetPosition takes world coordinates, so the parent's move, turn and scale must be undone to
    // find the local value. Here the offset of 5 upwards becomes 2.5 locally under a scale of 2.
    c.SetPosition({10, 5, 0});
    ExpectNear(c.position(), {10, 5, 0});
    // With true the world pose is kept, so the local scale has to take on the parent's factor of
    // 2.
    c.SetParent(nullptr, true);
    ExpectNear(c.position(), {10, 5, 0});
    ExpectNear(c.lossyScale(), Vec3(2));
    // With false the local numbers are kept and reread under the new parent, so the object moves
    // in the world.
    c.SetParent(&p, false);
    ExpectNear(c.localPosition(), {10, 5, 0});
}

TEST(TransformTest, MovesAndTurns) {
    TestWorld w;
    Transform& t = w.Make("T")->transform();
    t.SetRotation(math::Euler(0, 90, 0));
    // In its own space, one step along Z goes to world +X because of the yaw of 90. The same
    // vector in world space below goes along +Z.
    t.Translate({0, 0, 1}, Space::Self);
    ExpectNear(t.position(), {1, 0, 0});
    t.Translate({0, 0, 1}, Space::World);
    ExpectNear(t.position(), {1, 0, 1});
    t.RotateAround(Vec3(0), math::kUp, 90);
    // From (1, 0, 1), a quarter turn about up takes the Z part to +X and the X part to -Z. The
    // object turns along with its orbit, so its forward goes from +X to -Z.
    ExpectNear(t.position(), {1, 0, -1});
    ExpectNear(t.forward(), -math::kForward);
    t.LookAt(t.position() + math::kRight);
    ExpectNear(t.forward(), math::kRight);
    t.Rotate({0, 90, 0}, Space::World);
    ExpectNear(t.forward(), -math::kForward);
}

TEST(TransformTest, WorldStampSeesParentMoves) {
    TestWorld w;
    GameObject* parent = w.Make("P");
    Transform& c = w.Make("C", &parent->transform())->transform();
    // Samples the clock as a reader caching a world pose would. The child is not touched
    // afterwards; moving its parent alone must lift the child's stamp above the sample.
    uint64_t seen = Transform::ChangeClock();
    EXPECT_LE(c.WorldStamp(), seen);
    parent->transform().SetPosition({0, 1, 0});
    EXPECT_GT(c.WorldStamp(), seen);
}

}  // namespace
}  // namespace magnetar::testing
