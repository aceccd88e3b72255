// One player's evening: home, play, run, lose, replay, play again, win, and the next level from the HUD.
#include "game/flow/level_manager.hpp"
#include "game/screens/game_scene_fixture.hpp"
#include "platform/ui/button.hpp"

namespace magnetar::testing {
namespace {

class FlowLoopTest : public GameSceneTest {
protected:
    // Down and up get a step each, so one frame sees the key pressed and the next sees it
    // released.
    void PressKey(Key key) {
        input.KeyDown(key);
        Step();
        input.KeyUp(key);
        Step();
    }
    float HolderZ() { return FindAny("HolderPlayer")->transform().position().z; }
    // Empty when no level is spawned, so a wait on the name simply goes on.
    std::string LevelName() {
        GameObject* level = Manager().levelManager->SpawnedLevel();
        return level ? level->name : "";
    }
    int Lines(const std::string& needle) {
        const std::string log = AnalyticsText();
        int n = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(FlowLoopTest, LoseReplayWinAndStartTheNextLevelInTheHud) {
    Boot();
    Step();
    EXPECT_EQ(LevelName(), "Level01");
    World().Run(0.9, kDt);
    EXPECT_EQ(HolderZ(), 0.0f);  // nothing moves before play
    Tap("Canvas/Home/PlayButton");
    World().Run(2.0, kDt);
    EXPECT_GT(HolderZ(), 5.0f);

    // Lost (key G): game-over screen, then replay reloads the same level on the home screen.
    PressKey(Key::G);
    SecondsUntil([&] { return Shown("Canvas/GameOver/Card/ReplayButton"); });
    EXPECT_TRUE(Manager().CheckState(GameState::GameOver));
    // Exact equality over ten more steps is the right test, since a stopped holder must not move
    // at all.
    const float stoppedAt = HolderZ();
    Step(10);
    EXPECT_EQ(HolderZ(), stoppedAt);
    Tap("Canvas/GameOver/Card/ReplayButton");
    Step();
    EXPECT_TRUE(Shown("Canvas/Home"));
    EXPECT_EQ(LevelName(), "Level01");
    EXPECT_EQ(Stored().GetInt("Level", 1), 1);

    // Won (key C): the progress keys rise and the reload starts level 2 straight in the HUD.
    World().Run(0.9, kDt);
    Tap("Canvas/Home/PlayButton");
    World().Run(1.5, kDt);
    PressKey(Key::C);
    EXPECT_TRUE(Manager().CheckState(GameState::Completed));
    // The default 0 makes a missing key fail here; after the loss above the default was 1, so
    // there an unsaved level passed as the first.
    EXPECT_EQ(Stored().GetInt("Level", 0), 2);
    EXPECT_EQ(Stored().GetInt("LevelIndex", 0), 1);
    EXPECT_EQ(Stored().GetInt("Session", 0), 2);
    EXPECT_EQ(Stored().GetInt("LevelUp", 0), 1);
    SecondsUntil([&] { return Shown("Canvas/HUD") && LevelName() == "Level02"; }, 3);
    EXPECT_EQ(LevelName(), "Level02");
    EXPECT_FALSE(Shown("Canvas/Home"));
    // A missing key would read as -1, so 0 means the flag was written back after the win had set
    // it to 1.
    EXPECT_EQ(Stored().GetInt("LevelUp", -1), 0);
    EXPECT_TRUE(Manager().CheckState(GameState::Start));
    World().Run(0.5, kDt);
    EXPECT_EQ(HolderZ(), 0.0f);
    // Home is skipped this time, so holding the pointer down is what starts the run.
    pointer.Down({270, 300});
    World().Run(1.0, kDt);
    EXPECT_TRUE(Manager().CheckState(GameState::Play));
    EXPECT_GT(HolderZ(), 2.0f);

    // Level 1 was started twice, before the loss and again after the replay; the second run won
    // it, and the touch in the HUD started level 2.
    EXPECT_EQ(Lines(R"("levelStart":1)"), 2);
    EXPECT_EQ(Lines(R"("levelFail":1)"), 1);
    EXPECT_EQ(Lines(R"("levelComplete":1)"), 1);
    EXPECT_EQ(Lines(R"("levelStart":2)"), 1);
}

TEST_F(FlowLoopTest, ShortcutsDoNothingOnceTheLevelHasEnded) {
    Boot();
    World().Run(0.9, kDt);
    Tap("Canvas/Home/PlayButton");
    PressKey(Key::C);
    PressKey(Key::C);
    // Had the shortcuts still worked, Level would read 3 after the second C, or the state would be
    // GameOver after G.
    PressKey(Key::G);
    EXPECT_TRUE(Manager().CheckState(GameState::Completed));
    EXPECT_EQ(Stored().GetInt("Level", 0), 2);
    EXPECT_EQ(Stored().GetInt("Session", 0), 2);
}

}  // namespace
}  // namespace magnetar::testing
