// Game states, the single-instance rule and the first screen after a load.
#include "flow_fixture.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/screens/panel_manager.hpp"

namespace magnetar::testing {
namespace {

// Only Home starts active, so the active flags of Home and HUD show whether the first screen was
// switched. The one entry in `levels` matches the file written in SetUp.
constexpr const char* kScene = R"({ "name": "FlowScene", "objects": [
  { "name": "GameManager", "components": [
      { "type": "GameManager", "gameState": "Start" },
      { "type": "PanelManager", "homePanel": "Canvas/Home", "hudPanel": "Canvas/HUD", "gameOverPanel": "Canvas/GameOver" },
      { "type": "LevelManager", "levels": ["L0"] },
      { "type": "CoinManager" }, { "type": "TapticManager" }, { "type": "FileManager" } ] },
  { "name": "Canvas", "children": [
      { "name": "Home" }, { "name": "HUD", "active": false }, { "name": "GameOver", "active": false } ] }
] })";

class GameManagerTest : public FlowTest {
protected:
    void SetUp() override {
        WriteAsset("scenes/FlowScene.json", kScene);
        WriteAsset("levels/L0.json", R"({ "name": "L0" })");
    }
    // A failed ASSERT leaves only this function, so the calling test runs on after a failed load.
    void Load() { ASSERT_TRUE(World().engine.LoadSceneNow("FlowScene")); }
    GameObject* Find(const char* path) { return FindAny(path); }
    // Needs a live instance; tests where there may be none ask GameManager::Instance() themselves.
    GameManager& Manager() { return *GameManager::Instance(); }
};

TEST_F(GameManagerTest, FreshInstallKeepsTheHomeScreenAndFindsTheSiblings) {
    Load();
    GameManager& gm = Manager();
    EXPECT_TRUE(gm.panelManager && gm.levelManager && gm.coinManager && gm.tapticManager && gm.fileManager);
    // Several steps, so that a switch to the HUD on a later frame would be caught.
    World().Step(3);
    EXPECT_TRUE(Find("Canvas/Home")->activeSelf());
    EXPECT_FALSE(Find("Canvas/HUD")->activeSelf());
    EXPECT_TRUE(gm.CheckState(GameState::Start));
    EXPECT_EQ(Time::targetFrameRate, 60);
}

TEST_F(GameManagerTest, LoadAfterAWinSkipsHomeOnALaterFrameAndConsumesTheFlag) {
    Stored().SetInt("LevelUp", 1);
    Load();
    // The flag is consumed during creation, the panels change only on a later frame.
    EXPECT_EQ(Stored().GetInt("LevelUp", -1), 0);
    EXPECT_TRUE(Find("Canvas/Home")->activeSelf());
    EXPECT_FALSE(Find("Canvas/HUD")->activeSelf());
    World().Step();
    EXPECT_FALSE(Find("Canvas/Home")->activeSelf());
    EXPECT_TRUE(Find("Canvas/HUD")->activeSelf());
    EXPECT_TRUE(Manager().CheckState(GameState::Start));
}

TEST_F(GameManagerTest, LevelUpValuesOtherThanOneShowHome) {
    // Each pass loads the scene anew in the same engine. Two steps are one more than the switch to
    // the HUD takes in the test above.
    for (int stored : {0, 2, -1}) {
        Stored().SetInt("LevelUp", stored);
        Load();
        World().Step(2);
        EXPECT_TRUE(Find("Canvas/Home")->activeSelf()) << stored;
    }
}

TEST_F(GameManagerTest, SetStateStoresEveryValueButReplay) {
    Load();
    GameManager& gm = Manager();
    for (GameState s : {GameState::Play, GameState::Pause, GameState::GameOver, GameState::Completed, GameState::Start}) {
        gm.SetState(s);
        EXPECT_EQ(gm.gameState, s);
        EXPECT_TRUE(gm.CheckState(s));
    }
    // Play is set first because the loop ended on Start; a Replay that reset the state to Start
    // would otherwise go unnoticed.
    gm.SetState(GameState::Play);
    gm.SetState(GameState::Replay);
    EXPECT_EQ(gm.gameState, GameState::Play);
}

TEST_F(GameManagerTest, ReplayReloadsTheSceneWithAFreshManager) {
    Load();
    Manager().SetState(GameState::GameOver);
    GameManager* before = &Manager();
    // The check goes through a Ref, since a new manager could get the same address as the old one
    // and a raw pointer would not tell them apart.
    Ref<GameManager> old(before);
    Manager().SetState(GameState::Replay);
    World().Step();
    EXPECT_FALSE(old);  // the old scene is gone
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(Manager().gameState, GameState::Start);
    EXPECT_EQ(World().scene().name(), "FlowScene");
}

TEST_F(GameManagerTest, ASecondManagerRemovesItsOwnObjectAndSpawnsNoLevel) {
    Load();
    World().Step();
    GameManager* first = &Manager();
    Scene& scene = World().scene();
    // Counts objects through their Transforms, so a level spawned by the duplicate, or a leftover
    // of the duplicate itself, would raise the number.
    auto levelsBefore = scene.FindObjectsOfType<Transform>().size();

    GameObject* dup = World().Make("Duplicate");
    dup->AddComponent<LevelManager>()->levels = {"L0"};
    Ref<GameObject> dupRef(dup);
    // Added last so its siblings exist when it wakes, as in a loaded scene.
    dup->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), first);
    // The duplicate is switched off at once but only destroyed during the steps that follow.
    EXPECT_FALSE(dup->activeSelf());
    World().Step(2);
    EXPECT_FALSE(dupRef);
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_EQ(scene.FindObjectsOfType<Transform>().size(), levelsBefore);
}

TEST_F(GameManagerTest, InstanceIsEmptyOnceItsSceneIsGone) {
    Load();
    ASSERT_NE(GameManager::Instance(), nullptr);
    // Only the manager's object is destroyed and no other scene is loaded, so it is the manager's
    // own end that empties Instance().
    World().scene().Destroy(&Manager().gameObject());
    World().Step();
    EXPECT_EQ(GameManager::Instance(), nullptr);
}

}  // namespace
}  // namespace magnetar::testing
