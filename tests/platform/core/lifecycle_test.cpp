// Order of the engine moments for trees of objects, and deferred destruction.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "recorder.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

using Lines = std::vector<std::string>;

// A parent with one child, both recording, kept in the template store so nothing wakes until cloned.
GameObject* MakeTemplate(TestWorld& w, bool childActive = true) {
    // Objects in the store get no Awake or OnEnable, so the journal stays empty until Instantiate
    // copies the tree into the live scene.
    Scene& store = w.engine.resources().store();
    GameObject* parent = store.NewObject("P", nullptr);
    parent->AddComponent<Recorder>();
    GameObject* child = store.NewObject("C", &parent->transform());
    child->AddComponent<Recorder>();
    // The flag is set on the template and carried into the clone, which is how a test gets a child
    // that starts out inactive.
    child->SetActive(childActive);
    return parent;
}

// Reads and empties the journal in one go, so each expectation covers just the moments since the
// previous Take.
Lines Take() {
    Lines l = Journal();
    Journal().clear();
    return l;
}

TEST(Lifecycle, MomentsOfATree) {
    // One row per moment in the life of the same two-object tree. The act runs on a fresh clone,
    // and expected lists what the journal gains from it, in exact order.
    struct Case {
        const char* name;
        std::function<void(TestWorld&, GameObject*)> act;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"instantiated active: wake parent first, start before the first update",
         [](TestWorld& w, GameObject*) { w.Step(); },
         {"P:Start", "C:Start", "P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"}},
        {"deactivated: disable parent first", [](TestWorld&, GameObject* p) { p->SetActive(false); },
         {"P:OnDisable", "C:OnDisable"}},
        {"destroyed: children first, at the end of the frame",
         [](TestWorld& w, GameObject* p) {
             Destroy(p);
             // This Take also empties the journal, but as nothing may be logged yet, the outer
             // expectation loses no lines.
             EXPECT_TRUE(Take().empty()) << "destruction must wait for the end of the frame";
             // The doomed objects still get Update and LateUpdate in this frame. Teardown then
             // finishes the child, OnDisable followed by OnDestroy, before it touches the parent.
             w.Step();
         },
         {"P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate", "C:OnDisable", "C:OnDestroy", "P:OnDisable",
          "P:OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Journal().clear();
        GameObject* p = Instantiate(*MakeTemplate(w), Vec3(0), math::Identity());
        // Waking goes object by object: the parent gets both Awake and OnEnable before the child
        // gets its Awake. This happens inside Instantiate, before a frame has run.
        EXPECT_EQ(Take(), (Lines{"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable"}));
        // rfind with position 0 is a prefix test. The "instantiated" row wants to see the first
        // frame itself, while the other rows run and discard it so that Start does not show up in
        // their results. Renaming that row changes which path it takes.
        if (std::string(c.name).rfind("instantiated", 0) != 0) {
            w.Step();
            Take();
        }
        c.act(w, p);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST(Lifecycle, InactiveChildWakesOnlyWhenActivated) {
    TestWorld w;
    Journal().clear();
    GameObject* p = Instantiate(*MakeTemplate(w, false), Vec3(0), math::Identity());
    w.Step();
    // No line from C at all: an inactive child is not even given Awake when its parent is cloned.
    EXPECT_EQ(Take(), (Lines{"P:Awake", "P:OnEnable", "P:Start", "P:Update", "P:LateUpdate"}));
    p->transform().GetChild(0)->gameObject().SetActive(true);
    // Activation wakes the child at once, without waiting for a frame.
    EXPECT_EQ(Take(), (Lines{"C:Awake", "C:OnEnable"}));
    w.Step();
    // C:Start comes ahead of P:Update because pending starts are run before the first Update of
    // the frame, whatever the place in the tree.
    EXPECT_EQ(Take(), (Lines{"C:Start", "P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"}));
    p->transform().GetChild(0)->gameObject().SetActive(false);
    p->transform().GetChild(0)->gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Lines{"C:OnDisable", "C:OnEnable"})) << "Awake and Start happen once";
}

TEST(Lifecycle, DisabledComponentGetsNoFrameCallsAndStartsWhenEnabled) {
    TestWorld w;
    Journal().clear();
    GameObject* go = w.Make("A");
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    w.Step(2);
    // AddComponent wakes the component immediately, so Awake and OnEnable are logged before
    // SetEnabled can turn it off. The two frames add nothing, and Start stays pending.
    EXPECT_EQ(Take(), (Lines{"A:Awake", "A:OnEnable", "A:OnDisable"}));
    r->SetEnabled(true);
    w.Step();
    // Enabling logs OnEnable straight away, and the pending Start follows in the next frame, just
    // before that frame's Update.
    EXPECT_EQ(Take(), (Lines{"A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}));
}

TEST(Lifecycle, ObjectsMadeDuringUpdateStartNextFrameBeforeTheirUpdate) {
    struct Spawner : Component {
        MAGNETAR_COMPONENT(Spawner)
        bool done = false;
        void Update() override {
            // Without this guard a new recorder would appear every frame and the second
            // expectation would see more than one.
            if (done) return;
            done = true;
            gameObject().scene().CreateGameObject("New")->AddComponent<Recorder>();
        }
    };
    TestWorld w;
    Journal().clear();
    w.MakeWith<Spawner>("S");
    w.Step();
    // The new object wakes inside the spawner's Update, after this frame's starts have run. It
    // therefore gets neither Start nor Update nor LateUpdate until the next frame.
    EXPECT_EQ(Take(), (Lines{"New:Awake", "New:OnEnable"}));
    w.Step();
    EXPECT_EQ(Take(), (Lines{"New:Start", "New:Update", "New:LateUpdate"}));
}

TEST(Destruction, DelayedDestroyWaitsForGameTime) {
    TestWorld w;
    GameObject* go = w.Make("Doomed");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    // 0.45 s is short of the 0.5 s delay; the further 0.1 s brings the total to 0.55 s and past
    // it.
    w.Run(0.45);
    EXPECT_TRUE(ref) << "still alive before its delay";
    w.Run(0.1);
    EXPECT_FALSE(ref) << "gone once the delay has passed";
}

TEST(Destruction, RefsReadEmptyAndDestroyingTwiceIsHarmless) {
    TestWorld w;
    GameObject* go = w.Make("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> rc(r);
    Ref<Transform> rt(&go->transform());
    // Queues the same object twice and then one of its own components, all in one frame. The
    // teardown must cope with the component being reached both by itself and through its object.
    Destroy(go);
    Destroy(go);
    Destroy(r);
    EXPECT_TRUE(rc) << "a destroyed object lives to the end of the frame";
    w.Step();
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_EQ(w.scene().objectCount(), 0u);
    // The ref is empty by now, so this passes a null pointer to Destroy, which must accept it, and
    // the next frame must run as usual.
    Object* nothing = rc.Get();
    Destroy(nothing);
    w.Step();
}

TEST(Destruction, ComponentAloneLeavesItsObject) {
    TestWorld w;
    Journal().clear();
    GameObject* go = w.Make("A");
    // The component is condemned before its first frame yet still gets Start, Update and
    // LateUpdate in it, since removal waits for the end of the frame.
    Destroy(go->AddComponent<Recorder>());
    w.Step();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Take(), (Lines{"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
}

TEST(Cloning, RemapsInternalReferencesAndKeepsExternalOnes) {
    TestWorld w;
    Scene& store = w.engine.resources().store();
    GameObject* outside = w.Make("Outside");
    GameObject* root = store.NewObject("Root", nullptr);
    GameObject* child = store.NewObject("Child", &root->transform());
    auto* toChild = root->AddComponent<Recorder>();
    // This target lies inside the cloned tree, so the copy must point to its own child. The
    // child's target below lies outside the tree and must stay the same object in the copy.
    toChild->target = child;
    toChild->value = 7;
    child->AddComponent<Recorder>()->target = outside;
    child->transform().SetLocalPosition({1, 2, 3});

    GameObject* copy = Instantiate(*root, Vec3(10, 0, 0), math::Identity());
    GameObject* copyChild = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(copy->GetComponent<Recorder>()->target.Get(), copyChild);
    EXPECT_EQ(copy->GetComponent<Recorder>()->value, 7);
    EXPECT_EQ(copyChild->GetComponent<Recorder>()->target.Get(), outside);
    // The child's local (1, 2, 3) is added to the root's (10, 0, 0), with no rotation or scale in
    // between.
    EXPECT_EQ(copyChild->transform().position(), Vec3(11, 2, 3));
    EXPECT_EQ(toChild->target.Get(), child) << "the original is untouched";
}

TEST(Hierarchy, FindAndSearchSkipInactive) {
    TestWorld w;
    GameObject* a = w.Make("A");
    GameObject* b = w.Make("B", &a->transform());
    GameObject* c = w.Make("C", &b->transform());
    c->AddComponent<Recorder>();
    EXPECT_EQ(w.scene().Find("C"), c);
    // Find takes either a bare name, at any depth here, or a slash-separated path from the root
    // object.
    EXPECT_EQ(w.scene().Find("A/B/C"), c);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), c->GetComponent<Recorder>());
    // The search upwards begins with the object itself, so C finds its own component.
    EXPECT_EQ(c->GetComponentInParent<Recorder>(), c->GetComponent<Recorder>());
    EXPECT_EQ(FindObjectOfType<Recorder>(), c->GetComponent<Recorder>());
    // Only B is switched off. C keeps its own flag but drops out of the searches because an
    // ancestor is inactive.
    b->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(w.scene().Find("C"), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
    // C sits below A through B, so accepting this would close the hierarchy into a loop. SetParent
    // reports the refusal by returning false.
    EXPECT_FALSE(a->transform().SetParent(&c->transform())) << "a parent cannot move under its own child";
}

}  // namespace
}  // namespace magnetar::testing
