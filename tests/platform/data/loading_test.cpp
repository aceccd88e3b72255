// Scene and template files: fields, references by path, template instances, clear errors, scene loads.
#include <gtest/gtest.h>

#include <fstream>

#include "../core/recorder.hpp"
#include "platform/core/engine.hpp"
#include "platform/data/loader.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

enum class Mood { Calm, Angry };
}  // namespace
}  // namespace magnetar::testing

// A specialisation cannot be written inside a namespace nested in the template's own, so the test
// namespaces are closed above and reopened below.
template <>
struct magnetar::EnumNames<magnetar::testing::Mood> {
    // The names stand in the order of the enumerators, and they are the spellings a scene file may
    // use.
    static constexpr std::array<const char*, 2> names{"Calm", "Angry"};
};

namespace magnetar::testing {
namespace {

// A nested record inside a list. It has its own field table, so a reference within a list element
// is resolved like one directly on a component.
struct Bay {
    int count = 0;
    Ref<Transform> at;
    static void Fields(FieldTable<Bay>& t) { t.add("count", &Bay::count).add("at", &Bay::at); }
};

// Carries one field of each kind the tests load: number, text, enum, colour, vector, lists, and
// references to a component and to a template.
class Holder : public Component {
    MAGNETAR_COMPONENT(Holder)
public:
    float speed = 0;
    std::string label;
    Mood mood = Mood::Calm;
    Color tint;
    Vec3 offset{0};
    std::vector<std::string> names;
    std::vector<Bay> slots;
    Ref<Recorder> recorder;
    Ref<GameObject> prefab;
    static void Fields(FieldTable<Holder>& t) {
        t.add("speed", &Holder::speed).add("label", &Holder::label).add("mood", &Holder::mood).add("tint", &Holder::tint);
        t.add("offset", &Holder::offset).add("names", &Holder::names).add("slots", &Holder::slots);
        t.add("recorder", &Holder::recorder).add("prefab", &Holder::prefab);
    }
    void Validate(LoadContext& ctx) const {
        // Fail takes the thing that was expected; the message puts the component's place in the
        // file in front, as in "/objects/0/components/0: expected a speed of at least 0".
        if (speed < 0) ctx.Fail("a speed of at least 0");
    }
};

class AssetsDir {
public:
    // The process id keeps test runs going on at the same time apart, and the counter does so for
    // several folders within one process.
    AssetsDir() : root_(std::filesystem::temp_directory_path() / ("magnetar-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "prefabs");
        // Scene files name components by type, so both types must be registered before a load;
        // otherwise they would be reported as unknown.
        Register<Holder, Recorder>();
    }
    // Tests declare this before their TestWorld, so the world is torn down first and the folder is
    // removed after it.
    ~AssetsDir() { std::filesystem::remove_all(root_); }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load reads it. Only the scenes and prefabs folders exist for rel to point into.
        std::ofstream(root_ / rel) << text;
    }
    const std::filesystem::path& root() const { return root_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
};

const char* kPrefab = R"({"name": "Crate", "components": [{"type": "Recorder", "value": 3}],
  "children": [{"name": "Lid", "position": [0, 1, 0]}]})";

TEST(SceneFiles, LoadFieldsReferencesAndInstances) {
    AssetsDir a;
    a.Write("prefabs/Crate.json", kPrefab);
    // The references come in three forms: an object path such as "Root/Eye", a path with a
    // component type after a colon, and "@" for a resource. "Root" is also named from inside its
    // own child. The last object is an instance of the template, with overrides in "set" keyed by
    // component type.
    a.Write("scenes/Main.json", R"({"name": "Main", "objects": [
      {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Player", "children": [
        {"name": "Eye", "components": [{"type": "Recorder", "target": "Root"}]}]},
      {"name": "H", "components": [{"type": "Holder", "speed": 2.5, "label": "hi", "mood": "Angry",
        "tint": "#FF8000", "offset": [0, 1, 0], "names": ["a", "b"],
        "slots": [{"count": 2, "at": "Root/Eye"}], "recorder": "Root/Eye:Recorder", "prefab": "@prefabs/Crate"}]},
      {"instance": "@prefabs/Crate", "name": "Crate2", "position": [5, 0, 0], "set": {"Recorder": {"value": 9}}}
    ]})");
    TestWorld w(a.root());
    ASSERT_TRUE(w.engine.LoadSceneNow("Main"));
    Scene& s = w.scene();
    GameObject* root = s.Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, "Player");
    // A yaw of 90 turns forward to +X, which shows that the file's angles follow the engine's
    // convention.
    EXPECT_NEAR(root->transform().forward().x, 1, 1e-5);
    auto* h = s.Find("H")->GetComponent<Holder>();
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->mood, Mood::Angry);
    // The middle byte of the colour is hexadecimal 80, which is 128 out of 255.
    EXPECT_FLOAT_EQ(h->tint.g, 128.0f / 255.0f);
    EXPECT_EQ(h->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(h->slots.size(), 1u);
    // The field is a Ref to Transform, so the plain object path yields that object's transform.
    EXPECT_EQ(h->slots[0].at.Get(), &s.Find("Root/Eye")->transform());
    EXPECT_EQ(h->recorder.Get(), s.Find("Eye")->GetComponent<Recorder>());
    EXPECT_EQ(h->recorder->target.Get(), root);
    ASSERT_TRUE(h->prefab);
    EXPECT_EQ(&h->prefab->scene(), &w.engine.resources().store()) << "resources stay templates, never live";
    GameObject* crate2 = s.Find("Crate2");
    ASSERT_NE(crate2, nullptr);
    EXPECT_EQ(crate2->GetComponent<Recorder>()->value, 9);
    // The lid's local height of 1 is added to the instance's position (5, 0, 0).
    EXPECT_EQ(crate2->transform().Find("Lid")->position(), Vec3(5, 1, 0));
    EXPECT_EQ(h->prefab->GetComponent<Recorder>()->value, 3) << "overrides leave the template alone";
}

TEST(SceneFiles, BadDataStopsWithOneMessageNamingFileAndPlace) {
    struct Case {
        const char* name;
        const char* text;
        const char* expect;  // part of the message
    };
    // Each row breaks one rule and names a piece of the message it must produce. Places are
    // written as a path through the JSON, so "/objects/0/components/0/speed" is the speed field of
    // the first component on the first object. Syntax errors have no such path and give line and
    // column instead.
    const Case cases[] = {
        {"syntax", "{\"name\": \"X\", \"objects\": [\n  {\"name\": }\n]}", "line 2, column"},
        {"wrong type", R"({"objects": [{"components": [{"type": "Holder", "speed": "fast"}]}]})",
         "/objects/0/components/0/speed: expected a number"},
        {"unknown field", R"({"objects": [{"components": [{"type": "Holder", "sped": 1}]}]})", "not \"sped\""},
        {"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})", "a known component type"},
        {"dangling path", R"({"objects": [{"components": [{"type": "Recorder", "target": "Ghost"}]}]})",
         "/objects/0/components/0/target: expected an object path"},
        {"wrong component", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "recorder": "A"}]}]})",
         "reference of the right type"},
        {"escaping resource", R"({"objects": [{"instance": "@../secrets"}]})", "refused"},
        {"failed validation", R"({"objects": [{"components": [{"type": "Holder", "speed": -1}]}]})",
         "/objects/0/components/0: expected a speed of at least 0"},
        {"bad enum", R"({"objects": [{"components": [{"type": "Holder", "mood": "Sad"}]}]})", "one of Calm, Angry"},
        {"not an object", R"([1, 2])", "expected a scene object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder and world per row, so a failure in one cannot affect the object count
        // checked in another.
        AssetsDir a;
        a.Write("scenes/Bad.json", c.text);
        TestWorld w(a.root());
        std::string error;
        EXPECT_FALSE(w.engine.LoadSceneNow("Bad", &error));
        EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(w.scene().objectCount(), 0u) << "nothing half-built is left";
    }
}

TEST(Resources, NamesThatLeaveTheAssetsFolderAreRefused) {
    const std::pair<const char*, bool> names[] = {
        {"levels/Level01", true}, {"prefabs/Crate", true}, {"../etc/passwd", false}, {"/etc/passwd", false},
        {"levels/../../x", false}, {"levels//x", false}, {"", false}, {"levels/.hidden", false}, {"a\\b", false},
    };
    // The refused names include parent steps, even in the middle of a path, a leading slash, a
    // doubled slash, a part starting with a dot, and a backslash.
    for (auto [name, ok] : names) EXPECT_EQ(IsSafeResourceName(name), ok) << name;
    AssetsDir a;
    TestWorld w(a.root());
    // A refused name and a missing file look the same to the caller: both give a null pointer.
    EXPECT_EQ(w.engine.resources().LoadTemplate("../../etc/passwd"), nullptr);
    EXPECT_EQ(w.engine.resources().LoadTemplate("prefabs/Missing"), nullptr);
}

// Counts passes of its loop across all scenes, because ticks is static. The count comes before the
// wait, so a new sequence already counts in its first frame.
struct Looper : Component {
    MAGNETAR_COMPONENT(Looper)
    static inline int ticks = 0;
    Coroutine Loop() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    void Start() override { StartCoroutine(Loop()); }
};

TEST(SceneManagement, ReloadEndsEverythingOfTheOldScene) {
    Register<Looper>();
    AssetsDir a;
    a.Write("scenes/build.json", R"({"scenes": ["Loading", "Main"]})");
    a.Write("scenes/Main.json", R"({"name": "Main", "objects": [{"name": "A", "components": [{"type": "Looper"}, {"type": "Recorder"}]}]})");
    TestWorld w(a.root());
    ASSERT_TRUE(w.engine.LoadSceneNow("Main"));
    // The index is the position in build.json: Loading is 0 and Main is 1.
    EXPECT_EQ(w.scene().buildIndex(), 1);
    w.Step(3);
    Ref<Recorder> old(w.scene().Find("A")->GetComponent<Recorder>());
    Journal().clear();
    // Reloads the scene under its own name. The call only asks for the load, so the old objects
    // live on until the frame ends.
    SceneManager::LoadScene(SceneManager::GetActiveScene().name());
    EXPECT_TRUE(old) << "the load happens at the end of the frame";
    w.Step();
    EXPECT_FALSE(old) << "refs into the old scene read as empty";
    const auto& j = Journal();
    ASSERT_GE(j.size(), 4u);
    // Entries 0 and 1 are the Update and LateUpdate that the old scene still gets in its last
    // frame.
    EXPECT_EQ(j[2], "A:OnDisable");
    EXPECT_EQ(j[3], "A:OnDestroy");
    EXPECT_EQ(j[4], "A:Awake") << "the new scene wakes after the old one is gone";
    EXPECT_EQ(w.scene().routineCount(), 0u) << "the old scene's sequences ended; the new one's starts next frame";
    // If the old scene's loop had survived, the next frame would add 2 instead of 1.
    int before = Looper::ticks;
    w.Step();
    EXPECT_EQ(Looper::ticks, before + 1) << "only the new scene's sequence runs";
}

TEST(SceneManagement, AsyncLoadWaitsForItsGate) {
    AssetsDir a;
    a.Write("scenes/Next.json", R"({"name": "Next", "objects": [{"name": "N"}]})");
    TestWorld w(a.root());
    // Marks the current scene, so the test can tell that it is still running while the new one
    // waits.
    w.Make("Old");
    auto op = SceneManager::LoadSceneAsync("Next");
    op->allowSceneActivation = false;
    w.Step(3);
    // Progress stops at 0.9 while activation is held back, however many frames pass. It reaches 1
    // together with isDone, once the scene has been switched.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(w.scene().Find("Old"), nullptr);
    op->allowSceneActivation = true;
    w.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(w.scene().name(), "Next");
    EXPECT_NE(w.scene().Find("N"), nullptr);
}

}  // namespace
}  // namespace magnetar::testing
