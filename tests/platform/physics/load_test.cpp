// Bad physics data in scene files is refused at load with the object path, never a crash.
#include "physics_fixture.hpp"
#include "platform/data/loader.hpp"

namespace magnetar {
namespace {

using Loading = PhysicsScene;

// A component as it would stand in a scene file, and the part of the error text that states the
// broken rule.
struct BadData {
    const char* component;
    const char* expectedWords;
};

TEST_F(Loading, BadValuesNameTheObject) {
    // Zero is allowed for sizes and drag but not for mass, so mass is tried both below zero and at
    // zero.
    const BadData cases[] = {
        {R"({"type": "SphereCollider", "radius": -1})", "a radius of at least 0"},
        {R"({"type": "BoxCollider", "size": [1, -2, 1]})", "a size of at least 0"},
        {R"({"type": "CapsuleCollider", "height": -1})", "a height of at least 0"},
        {R"({"type": "CapsuleCollider", "direction": 3})", "a direction of 0 (X), 1 (Y) or 2 (Z)"},
        {R"({"type": "Rigidbody", "mass": -2})", "a mass above 0"},
        {R"({"type": "Rigidbody", "mass": 0})", "a mass above 0"},
        {R"({"type": "Rigidbody", "drag": -1})", "a drag of at least 0"},
    };
    for (const BadData& c : cases) {
        // The component is spliced into an otherwise valid document, so its value is the only
        // thing to refuse, and its object sits one level down to show that the error gives the
        // whole path.
        const std::string text = std::string(R"({"name": "T", "objects": [{"name": "Arena", "children": [)") +
                                 R"({"name": "Marble", "components": [)" + c.component + "]}]}]}";
        Json doc = Json::parse(text);
        const LoadOutcome out = BuildObjects(doc, false, "level.json", world.scene(), nullptr);
        EXPECT_FALSE(out.ok()) << c.component;
        EXPECT_NE(out.error.find(c.expectedWords), std::string::npos) << out.error;
        EXPECT_NE(out.error.find("Arena/Marble"), std::string::npos) << out.error;
        EXPECT_NE(out.error.find("level.json"), std::string::npos) << out.error;
    }
}

TEST_F(Loading, GoodDataBuildsBodies) {
    Json doc = Json::parse(R"({"name": "T", "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Ball", "position": [0, 2, 0], "components": [
            {"type": "SphereCollider", "radius": 0.25}, {"type": "Rigidbody", "mass": 0.1, "angularDrag": 1}]}]})");
    const LoadOutcome out = BuildObjects(doc, false, "level.json", world.scene(), nullptr);
    ASSERT_TRUE(out.ok()) << out.error;
    // BuildObjects hands back roots that are not live yet; they are made live here before
    // stepping.
    for (GameObject* r : out.roots) world.scene().MakeLive(*r);
    // Two seconds: the ball falls the 1.75 to the floor in about 0.6 s and has the rest to settle,
    // with its centre one radius above the floor's top at y = 0.
    Steps(100);
    GameObject* ball = world.scene().Find("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->mass, 0.1f);
}

}  // namespace
}  // namespace magnetar

namespace magnetar {
namespace {

TEST_F(Loading, TriggerListenerWithoutColliderIsReported) {
    GameObject* level = world.Make("Level");
    GameObject* gate = world.Make("Gate", &level->transform());
    // Gate can now listen for trigger enters but has no collider that could cause one.
    Listen(gate);
    LoadContext ctx("level.json");
    try {
        CheckTriggerListeners(*level, ctx);
        // Reached only when nothing was thrown. The exception is caught by hand because its
        // message has to be read.
        ADD_FAILURE() << "expected a data error";
    } catch (const DataError& e) {
        EXPECT_NE(e.message.find("Level/Gate"), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("EnterRecorder"), std::string::npos) << e.message;
    }
    gate->AddComponent<BoxCollider>()->isTrigger = true;
    EXPECT_NO_THROW(CheckTriggerListeners(*level, ctx));
    // a listener on a body whose colliders sit on children hears through them
    GameObject* holder = world.Make("Holder", &level->transform());
    holder->AddComponent<Rigidbody>()->isKinematic = true;
    Listen(holder);
    // A body alone is not enough: the holder is refused until a collider exists below it.
    EXPECT_THROW(CheckTriggerListeners(*level, ctx), DataError);
    // This collider is not a trigger, and the check accepts it.
    Sphere("Part", {0, 0, 0}, 0.5f, &holder->transform());
    EXPECT_NO_THROW(CheckTriggerListeners(*level, ctx));
}

}  // namespace
}  // namespace magnetar

namespace magnetar {
namespace {

TEST_F(Loading, SceneFilesRunTheTriggerListenerCheck) {
    // Makes the type name in the JSON known to the loader, so that loading can get as far as the
    // listener check.
    Register<EnterRecorder>();
    Json doc = Json::parse(R"({"name": "T", "objects": [{"name": "Level", "children": [
        {"name": "Gate", "components": [{"type": "EnterRecorder"}]}]}]})");
    const LoadOutcome out = BuildObjects(doc, false, "level.json", world.scene(), nullptr);
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.error.find("Level/Gate"), std::string::npos) << out.error;
    // A refused load leaves none of its objects in the scene, not even the valid parent.
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

}  // namespace
}  // namespace magnetar
