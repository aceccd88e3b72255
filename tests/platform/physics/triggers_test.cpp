// Trigger enters through the components: which pairs fire, both sides, and changes inside callbacks.
#include "physics_fixture.hpp"

namespace magnetar {
namespace {

using Triggers = PhysicsScene;

enum class Mover { Dynamic, Kinematic, StaticMoved };

struct TriggerCase {
    const char* name;
    Mover mover;
    bool disableTrigger = false;
    bool andBack = false;
    int expected = 1;
};

// A marble travels along x from -3 to 3 (and back) through a trigger box at the origin.
TEST_F(Triggers, PairTable) {
    const TriggerCase cases[] = {
        {"dynamic body through static trigger", Mover::Dynamic},
        {"kinematic body through static trigger", Mover::Kinematic},
        {"static collider moved through static trigger never fires", Mover::StaticMoved, false, false, 0},
        {"disabled trigger never fires", Mover::Dynamic, true, false, 0},
        {"re-entry fires again", Mover::Kinematic, false, true, 2},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
        if (c.disableTrigger) gate->GetComponent<BoxCollider>()->SetEnabled(false);
        GameObject* marble = Sphere("Marble", {-3, 0, 0});
        EnterRecorder* gateHears = Listen(gate);
        EnterRecorder* marbleHears = Listen(marble);
        if (c.mover == Mover::Dynamic) Body(marble, false, false)->velocity = {5, 0, 0};
        if (c.mover == Mover::Kinematic) Body(marble, true);
        const int steps = c.andBack ? 120 : 60;
        for (int i = 1; i <= steps; ++i) {
            if (c.mover == Mover::Dynamic && c.andBack && i == 61) marble->GetComponent<Rigidbody>()->velocity = {-5, 0, 0};
            if (c.mover != Mover::Dynamic) {
                const float x = i <= 60 ? -3.0f + 0.1f * i : 3.0f - 0.1f * (i - 60);
                marble->transform().SetPosition({x, 0, 0});
            }
            Steps(1);
        }
        EXPECT_EQ(gateHears->enters, c.expected);
        EXPECT_EQ(marbleHears->enters, c.expected);  // both sides hear it
        if (c.expected > 0) {
            ASSERT_FALSE(gateHears->others.empty());
            EXPECT_EQ(gateHears->others[0], "Marble");
            EXPECT_EQ(marbleHears->others[0], "Gate");
        }
        Destroy(gate);
        Destroy(marble);
        Steps(1);
    }
}

TEST_F(Triggers, EveryListeningComponentOnBothObjectsHearsOnce) {
    GameObject* pickup = Box("Pickup", {0, 0, 0}, {1, 1, 1}, true);
    EnterRecorder* first = Listen(pickup);
    EnterRecorder* second = Listen(pickup);
    second->SetEnabled(false);  // disabled components still hear trigger enters
    GameObject* player = Sphere("Player", {0, 0, 0}, 0.5f);
    Body(player, true);
    EnterRecorder* playerHears = Listen(player);
    Steps(10);
    EXPECT_EQ(first->enters, 1);
    EXPECT_EQ(second->enters, 1);
    EXPECT_EQ(playerHears->enters, 1);
}

TEST_F(Triggers, BodyOnAParentMakesAChildTriggerFireAndHearsIt) {
    GameObject* holder = world.Make("Holder");
    Body(holder, true);
    EnterRecorder* holderHears = Listen(holder);
    GameObject* body = Sphere("Body", {0, 0, -3}, 0.5f, &holder->transform());
    body->GetComponent<SphereCollider>()->isTrigger = true;
    EnterRecorder* bodyHears = Listen(body);
    GameObject* magnet = Sphere("Magnet", {0, 0, 0}, 0.25f);  // static, no body of its own
    EnterRecorder* magnetHears = Listen(magnet);
    for (int i = 0; i < 40; ++i) {
        holder->transform().Translate({0, 0, 0.1f});
        Steps(1);
    }
    EXPECT_EQ(magnetHears->enters, 1);
    EXPECT_EQ(bodyHears->enters, 1);
    EXPECT_EQ(holderHears->enters, 1);
    EXPECT_EQ(body->GetComponent<SphereCollider>()->attachedRigidbody(), holder->GetComponent<Rigidbody>());
}

TEST_F(Triggers, LayersThatIgnoreEachOtherNeverFire) {
    Physics::IgnoreLayerCollision(8, 9);
    GameObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
    gate->layer = 8;
    GameObject* marble = Sphere("Marble", {0, 0, 0});
    marble->layer = 9;
    Body(marble, true);
    EnterRecorder* hears = Listen(gate);
    Steps(5);
    EXPECT_EQ(hears->enters, 0);
    Physics::IgnoreLayerCollision(8, 9, false);
    marble->transform().SetPosition({0.1f, 0, 0});
    Steps(5);
    EXPECT_EQ(hears->enters, 1);
}

// Two pickups overlap the player in the same step. The player's callback destroys the pickup it
// heard and deactivates the other one: the other one's pair is skipped, the destroyed one is gone
// after the frame, and nothing breaks.
TEST_F(Triggers, DeactivatingOrDestroyingInsideACallbackStopsFurtherCalls) {
    GameObject* player = Sphere("Player", {0, 0, 0}, 1.0f);
    Body(player, true);
    player->GetComponent<SphereCollider>()->isTrigger = true;
    EnterRecorder* playerHears = Listen(player);
    GameObject* a = Box("A", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject* b = Box("B", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    const Ref<GameObject> aRef(a), bRef(b);
    EnterRecorder* aHears = Listen(a);
    EnterRecorder* bHears = Listen(b);
    Ref<GameObject> grabbed, dropped;
    playerHears->onEnter = [&](Collider& other) {
        if (grabbed || dropped) return;  // only the first grab
        grabbed = &other.gameObject();
        dropped = grabbed == aRef ? bRef : aRef;
        dropped->SetActive(false);
        Destroy(grabbed.Get());
    };
    Steps(1);
    ASSERT_EQ(playerHears->enters, 1);
    EXPECT_FALSE(grabbed);  // destroyed at the end of that frame
    ASSERT_TRUE(dropped);
    EXPECT_EQ((dropped == aRef ? aHears : bHears)->enters, 0);
    dropped->SetActive(true);  // back again: a new pair, heard once
    Steps(3);
    EXPECT_EQ(playerHears->enters, 2);
    EXPECT_EQ((dropped == aRef ? aHears : bHears)->enters, 1);
}

TEST_F(Triggers, AnObjectDestroyedInACallbackHearsNoMoreOfThatStep) {
    GameObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* marble = Sphere("Marble", {0, 0, 0});
    Body(marble, true);
    // Whichever side hears the pair first destroys the other, which must then hear nothing.
    int heard = 0;  // outlives the destroyed side's recorder
    auto destroyOther = [&](Collider& other) {
        if (++heard == 1) Destroy(&other.gameObject());
    };
    Listen(gate)->onEnter = destroyOther;
    Listen(marble)->onEnter = destroyOther;
    Steps(1);
    EXPECT_EQ(heard, 1) << "the destroyed side of the pair is passed by";
}

TEST_F(Triggers, DisablingTheOtherColliderInsideACallbackSkipsItsSide) {
    GameObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
    EnterRecorder* gateHears = Listen(gate);
    GameObject* marble = Sphere("Marble", {0, 0, 0});
    Body(marble, true);
    EnterRecorder* marbleHears = Listen(marble);
    gateHears->onEnter = [](Collider& other) { other.SetEnabled(false); };
    Steps(3);
    EXPECT_EQ(gateHears->enters, 1);
    EXPECT_EQ(marbleHears->enters, 0);
}

}  // namespace
}  // namespace magnetar
