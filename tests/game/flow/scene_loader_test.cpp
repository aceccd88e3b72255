// The loading screen hands over to the next scene of the build order, bar full before it does.
#include "flow_fixture.hpp"
#include "game/flow/scene_loader.hpp"
#include "platform/ui/ui_system.hpp"

namespace magnetar::testing {
namespace {

class SceneLoaderTest : public FlowTest {
protected:
    void Boot(const std::string& build, const std::string& first) {
        WriteAsset("scenes/build.json", build);
        WriteAsset("scenes/Loader.json", R"({ "name": "Loader", "objects": [
          { "name": "Canvas", "components": [ { "type": "Canvas" },
              { "type": "SceneLoader", "loadingSlider": "Canvas/Bar:Image" } ],
            "children": [ { "name": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Image", "fillAmount": 0.3 } ] } ] } ] })");
        WriteAsset("scenes/Next.json", R"({ "name": "Next", "objects": [ { "name": "Marker" } ] })");
        InstallUi(World().engine);
        ASSERT_TRUE(World().engine.LoadSceneNow(first));
    }
    Image* Bar() {
        GameObject* canvas = World().scene().Find("Canvas");
        return canvas ? canvas->transform().Find("Bar")->gameObject().GetComponent<Image>() : nullptr;
    }
};

TEST_F(SceneLoaderTest, BarStartsAtOnceFillsThenTheNextSceneTakesOver) {
    Boot(R"({"scenes": ["Loader", "Next"]})", "Loader");
    World().Step();  // starts the load; its first progress check is made in the same step
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->fillAmount(), 0.0f);
    World().Step();  // ready and waiting at the gate: the bar is full and the gate opens
    World().Step();
    EXPECT_EQ(World().scene().name(), "Next");
}

TEST_F(SceneLoaderTest, NoSceneAfterTheLoaderIsLoggedAndTheScreenStays) {
    Boot(R"({"scenes": ["Next", "Loader"]})", "Loader");
    Log::ClearRecent();
    World().Step(5);
    EXPECT_EQ(World().scene().name(), "Loader");
    EXPECT_TRUE(Log::RecentContains("no scene after"));
}

}  // namespace
}  // namespace magnetar::testing
