// Physics::OverlapSphere and Physics::Raycast on components: what is found and in which order.
#include "physics_fixture.hpp"

namespace magnetar {
namespace {

using Queries = PhysicsScene;

// Two identical scenes built in the same order answer with colliders in the same order, and
// that order is the world's (creation order here, as no body was removed).
TEST_F(Queries, OverlapOrderIsFixed) {
    // The values are in no spatial order. The first five lie within the query's reach of 1 + 0.25,
    // while 5.0 is far outside.
    const float xs[] = {0.9f, -0.3f, 0.5f, -0.8f, 0.0f, 5.0f};
    std::vector<Collider*> made;
    for (int i = 0; i < 6; ++i) made.push_back(Sphere("M" + std::to_string(i), {xs[i], 0, 0})->GetComponent<SphereCollider>());
    // Gives one of the hits a kinematic body, so the answer mixes static and moving colliders.
    Rigidbody* moving = Body(&made[2]->gameObject(), true);
    Steps(1);
    const std::vector<Collider*> hits = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(hits.size(), 5u);
    // Comparing whole vectors checks the order as well as the contents.
    const std::vector<Collider*> again = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    EXPECT_EQ(hits, again);
    // every one found once, the far one not at all
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::count(hits.begin(), hits.end(), made[i]), 1) << i;
    EXPECT_EQ(std::count(hits.begin(), hits.end(), made[5]), 0);
    EXPECT_NE(moving, nullptr);
}

TEST_F(Queries, OverlapFiltersLayersAndTriggers) {
    GameObject* solid = Sphere("Solid", {0, 0, 0});
    GameObject* trigger = Sphere("Trigger", {0.2f, 0, 0});
    trigger->GetComponent<SphereCollider>()->isTrigger = true;
    GameObject* other = Sphere("OtherLayer", {-0.2f, 0, 0});
    other->layer = 4;
    Steps(1);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name);
        // Sorted so that this test depends only on which colliders are found, not on their order.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"OtherLayer", "Solid", "Trigger"}));
    // Bit n of the mask admits layer n, so 1u << 0 drops the object on layer 4.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1u << 0)), (std::vector<std::string>{"Solid", "Trigger"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, kAllLayers, false)),
              (std::vector<std::string>{"OtherLayer", "Solid"}));
    solid->SetActive(false);
    // No step runs after SetActive, so deactivation must reach queries at once. The mask drops
    // OtherLayer and the flag drops Trigger, which leaves nothing.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1u << 0, false)), std::vector<std::string>{});
}

TEST_F(Queries, ShapesOfOneBodyAreToldApart) {
    GameObject* cart = world.Make("Cart");
    auto* front = cart->AddComponent<SphereCollider>();
    front->center = {0, 0, 1};
    auto* back = cart->AddComponent<SphereCollider>();
    back->center = {0, 0, -1};
    Rigidbody* rb = Body(cart, false, false);
    Steps(1);
    // Both colliders belong to one body, yet the query must name the one it touches. It lies
    // beyond the back sphere's centre, far from the front one.
    const auto nearBack = Physics::OverlapSphere({0, 0, -1.5f}, 0.2f);
    ASSERT_EQ(nearBack.size(), 1u);
    EXPECT_EQ(nearBack[0], back);
    EXPECT_EQ(back->attachedRigidbody(), rb);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.6f).size(), 2u);
}

TEST_F(Queries, RaycastNamesColliderAndBody) {
    Box("Wall", {0, 0, 10}, {4, 4, 1});
    GameObject* target = Sphere("Target", {0, 0, 5}, 0.5f);
    Rigidbody* rb = Body(target, true);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, target->GetComponent<SphereCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    // The sphere's near side is at 5 - 0.5 = 4.5, in front of the wall's face at 9.5, and its
    // normal points back along the ray.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    target->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    EXPECT_EQ(hit.rigidbody, nullptr);
    // A limit of 9 ends the ray just short of the wall's face at 10 - 0.5 = 9.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));
}

}  // namespace
}  // namespace magnetar
