// Sphere overlap and ray cast on PhysicsWorld: what is found, in which order, what is skipped.
#include <gtest/gtest.h>

#include "platform/physics/physics_world.hpp"

namespace magnetar {
namespace {

BodyDesc At(glm::vec3 p, uint8_t layer = 0, bool trigger = false) {
    BodyDesc d;
    d.position = p;
    d.layer = layer;
    d.trigger = trigger;
    return d;
}

TEST(PhysicsWorldOverlap, FindsEveryOverlapSortedById) {
    PhysicsWorld w;
    std::vector<BodyId> inside;
    // created in an order unrelated to position; some destroyed so slots are reused
    const BodyId gone = w.CreateBody(At({0, 0, 0}), ShapeDesc::Sphere(0.3f));
    for (float x : {1.5f, -1.0f, 0.2f, 9.0f, -0.4f}) {
        const BodyId id = w.CreateBody(At({x, 0, 0}), ShapeDesc::Sphere(0.3f));
        // The query reaches 1.5 + 0.3 = 1.8 from the origin, so for these positions a limit of 2
        // picks exactly the spheres it touches: all but the one at 9.
        if (std::abs(x) < 2.0f) inside.push_back(id);
    }
    w.DestroyBody(gone);
    // Created after a body was destroyed, so it may take over the freed slot and its id need not
    // sort last. That is why the expected ids are sorted instead of kept in creation order.
    inside.push_back(w.CreateBody(At({0, 1, 0}), ShapeDesc::Box({0.5f, 0.5f, 0.5f})));
    std::sort(inside.begin(), inside.end());
    std::vector<ShapeRef> hits;
    w.OverlapSphere({0, 0, 0}, 1.5f, hits);
    ASSERT_EQ(hits.size(), inside.size());
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].body, inside[i]);
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));
}

TEST(PhysicsWorldOverlap, FiltersLayersAndTriggers) {
    PhysicsWorld w;
    const BodyId plain = w.CreateBody(At({0, 0, 0}, 0), ShapeDesc::Sphere(0.5f));
    const BodyId other = w.CreateBody(At({0.5f, 0, 0}, 5), ShapeDesc::Sphere(0.5f));
    const BodyId trig = w.CreateBody(At({-0.5f, 0, 0}, 0, true), ShapeDesc::Sphere(0.5f));
    std::vector<ShapeRef> hits;
    w.OverlapSphere({0, 0, 0}, 1.0f, hits, 1u << 0);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, plain);
    EXPECT_EQ(hits[1].body, trig);
    // The same vector is passed again without clearing it. Two hits, not four, show that a call
    // replaces the old contents.
    w.OverlapSphere({0, 0, 0}, 1.0f, hits, kAllLayers, false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, plain);
    EXPECT_EQ(hits[1].body, other);
    // Disabling takes effect without a step. Plain was the only body that passed both filters, so
    // nothing is left.
    w.SetEnabled(plain, false);
    w.OverlapSphere({0, 0, 0}, 1.0f, hits, 1u << 0, false);
    EXPECT_TRUE(hits.empty());
}

TEST(PhysicsWorldOverlap, ScaleGrowsShapesAndCompoundPartsAreNamed) {
    PhysicsWorld w;
    BodyDesc big = At({3, 0, 0});
    big.scale = {2, 1, 1};  // spheres take the largest axis: radius 1
    const BodyId scaled = w.CreateBody(big, ShapeDesc::Sphere(0.5f));
    const ShapeDesc parts[] = {ShapeDesc::Sphere(0.25f, {0, 0, 0}), ShapeDesc::Sphere(0.25f, {0, 0, 5})};
    const BodyId compound = w.CreateBody(At({-10, 0, 0}), parts);
    std::vector<ShapeRef> hits;
    // The query covers x up to 2.1. At radius 1 the sphere begins at 2.0 and is hit; back at scale
    // 1 it begins at 2.5 and is missed.
    w.OverlapSphere({1.5f, 0, 0}, 0.6f, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, scaled);
    w.SetScale(scaled, {1, 1, 1});
    w.OverlapSphere({1.5f, 0, 0}, 0.6f, hits);
    EXPECT_TRUE(hits.empty());
    w.OverlapSphere({-10, 0, 5}, 0.5f, hits);
    ASSERT_EQ(hits.size(), 1u);
    // The second number is the shape's place in the parts array, here the one offset by 5 along z.
    EXPECT_EQ(hits[0], (ShapeRef{compound, 1}));
}

TEST(PhysicsWorldOverlap, SeesBodiesWhereTheLastStepLeftThem) {
    PhysicsWorld w;
    BodyDesc d = At({0, 0, 0});
    d.motion = Motion::Dynamic;
    d.useGravity = false;
    d.velocity = {50, 0, 0};  // one unit per step
    const BodyId b = w.CreateBody(d, ShapeDesc::Sphere(0.25f));
    for (int i = 0; i < 5; ++i) w.Step(0.02f);
    std::vector<ShapeRef> hits;
    // After five steps the body is at x = 5. One step behind, at x = 4, it would be out of reach,
    // since the two radii add up to only 0.55.
    w.OverlapSphere({5, 0, 0}, 0.3f, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, b);
}

TEST(PhysicsWorldRaycast, HitsTheNearestAcceptedShape) {
    PhysicsWorld w;
    // ShapeDesc::Box takes half extents, unlike BoxCollider's full size: a box at z = 2 with 0.1
    // has its face at 1.9, the distance expected below.
    const BodyId trig = w.CreateBody(At({0, 0, 2}, 0, true), ShapeDesc::Box({1, 1, 0.1f}));
    const BodyId wallOther = w.CreateBody(At({0, 0, 4}, 7), ShapeDesc::Box({1, 1, 0.5f}));
    const BodyId wall = w.CreateBody(At({0, 0, 8}), ShapeDesc::Box({1, 1, 0.5f}));
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape.body, trig);
    EXPECT_NEAR(hit->distance, 1.9f, 1e-3f);
    // The direction has length 2, yet the hit point still lies on the face at 4 - 0.5 = 3.5.
    // Leaving triggers out lets the ray pass the first box.
    hit = w.Raycast({0, 0, 0}, {0, 0, 2}, 100, kAllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape.body, wallOther);
    EXPECT_NEAR(hit->point.z, 3.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 0, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape.body, wall);
    // The only body accepted here has its face at 8 - 0.5 = 7.5, beyond the limit of 5.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 5, 1u << 0, false));
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, -1}, 100));
    // A zero direction gives no ray, and the answer is no hit.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 0}, 100));
}

}  // namespace
}  // namespace magnetar
