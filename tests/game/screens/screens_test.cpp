// The home, HUD and game-over screens of the shipped game scene: reveal timings, actions and reports.
#include "game/flow/coin_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/level_shortcuts.hpp"
#include "game/runner/player02.hpp"
#include "game/screens/panel_manager.hpp"
#include "game_scene_fixture.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

namespace magnetar::testing {
namespace {

// A missing object or one without a Text yields "<no text>", so a wrong path fails the comparison
// with a readable value instead of dereferencing null.
std::string TextOf(GameObject* go) {
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text>";
}

TEST_F(GameSceneTest, HomeShowsTitleAtPointFourAndPlayAtPointEight) {
    Boot();
    EXPECT_TRUE(Shown("Canvas/Home"));
    EXPECT_FALSE(Shown("Canvas/HUD"));
    EXPECT_FALSE(Shown("Canvas/Home/Title"));
    // SecondsUntil advances whole frames, so the measured time can be off by up to one kDt; the
    // extra 1e-6 absorbs rounding in the summed clock.
    EXPECT_NEAR(SecondsUntil([&] { return Shown("Canvas/Home/Title"); }), 0.4, kDt + 1e-6);
    EXPECT_FALSE(Shown("Canvas/Home/PlayButton"));
    const double titleAt = 0.4;
    // The second wait starts where the first one ended, so two frame roundings can add up. If the
    // title came at 0.41 and the button at 0.80, the sum is 0.4 + 0.39 = 0.79, still inside the
    // 0.02 allowed.
    EXPECT_NEAR(titleAt + SecondsUntil([&] { return Shown("Canvas/Home/PlayButton"); }), 0.8, 2 * kDt + 1e-6);
    EXPECT_TRUE(Manager().CheckState(GameState::Start));
}

TEST_F(GameSceneTest, PlayStartsTheRunAtOnceAndShowsTheHudOneSecondLater) {
    // Saved values go in before Boot, so they are in place when the scene's objects first read
    // them.
    Stored().SetInt64("Coin", 1234);
    Boot();
    // One second takes the scene past the 0.8 s at which the play button appears.
    World().Run(1.0, kDt);
    FindAny("Canvas/Home/PlayButton")->GetComponent<Button>()->Click();
    EXPECT_TRUE(Manager().CheckState(GameState::Play));
    // The state changes inside Click, but the start of the level is not reported yet; the report
    // is in the log by the time the HUD shows.
    EXPECT_EQ(AnalyticsText().find("mission_started"), std::string::npos);
    const double hudAfter = SecondsUntil([&] { return Shown("Canvas/HUD"); });
    EXPECT_NEAR(hudAfter, 1.0, kDt + 1e-6);
    EXPECT_FALSE(Shown("Canvas/Home"));
    EXPECT_EQ(TextOf(FindAny("Canvas/HUD/LevelPill/LevelText")), "Level 1");
    EXPECT_EQ(TextOf(FindAny("Canvas/HUD/CoinPill/CoinText")), "1234");
    const std::string log = AnalyticsText();
    EXPECT_NE(log.find(R"("mission":1)"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("levelStart":1)"), std::string::npos) << log;
}

TEST_F(GameSceneTest, PlayButtonWorksThroughThePointer) {
    Boot();
    World().Run(1.0, kDt);
    // Unlike the direct Click() above, Tap sends a press and a release through the pointer at the
    // button's position, so the input path and the hit test have to work too.
    Tap("Canvas/Home/PlayButton");
    EXPECT_TRUE(Manager().CheckState(GameState::Play));
}

TEST_F(GameSceneTest, AfterAWinTheHudWaitsForTheFirstHold) {
    // With this key set the scene opens on the HUD and its tip instead of the home screen.
    Stored().SetInt("LevelUp", 1);
    Boot();
    Step();
    EXPECT_FALSE(Shown("Canvas/Home"));
    EXPECT_TRUE(Shown("Canvas/HUD"));
    EXPECT_TRUE(Shown("Canvas/HUD/Tip"));
    Player02* player = Player02::MyInstance();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->canvasObject->activeSelf());
    // 0.3 s without a touch: the run must not start by itself.
    Step(30);
    EXPECT_TRUE(Manager().CheckState(GameState::Start));

    // The press alone starts the run, within one frame and before the release.
    pointer.Down({270, 300});
    Step();
    EXPECT_TRUE(Manager().CheckState(GameState::Play));
    EXPECT_FALSE(Shown("Canvas/HUD/Tip"));
    EXPECT_TRUE(player->canvasObject->activeSelf());
    pointer.Up();
    Step();
    // Later holds leave the HUD alone.
    Manager().gameState = GameState::Pause;
    // Pause and the hidden canvas are set by hand as markers: if the first-hold code ran a second
    // time, it would put back Play and show the canvas again.
    player->canvasObject->SetActive(false);
    pointer.Down({270, 300});
    Step();
    EXPECT_TRUE(Manager().CheckState(GameState::Pause));
    EXPECT_FALSE(player->canvasObject->activeSelf());
}

TEST_F(GameSceneTest, CoinsOfTheRunLeaveTheShownTotalAlone) {
    Stored().SetInt64("Coin", 50);
    Stored().SetInt("LevelUp", 1);
    Boot();
    Step();
    CoinManager& wallet = *Manager().coinManager;
    wallet.UpdateCoin(1, true, false);
    EXPECT_EQ(TextOf(FindAny("Canvas/HUD/CoinPill/CoinText")), "50");
    // The total goes from 50 to 57 and not to 58, so the run coin added above is not in the shown
    // total even after a later refresh.
    wallet.UpdateCoin(7, false, true);
    EXPECT_EQ(TextOf(FindAny("Canvas/HUD/CoinPill/CoinText")), "57");
    // Hidden, the HUD no longer listens.
    FindAny("Canvas/HUD")->SetActive(false);
    // One listener is still expected after hiding, so the unchanged text below is due to the HUD
    // having left the event, not to an event that nobody hears.
    const size_t listeners = CoinManager::UpdateCoinText.Count();
    wallet.UpdateCoin(3, false, true);
    EXPECT_EQ(TextOf(FindAny("Canvas/HUD/CoinPill/CoinText")), "57");
    EXPECT_EQ(listeners, 1u);
}

TEST_F(GameSceneTest, GameOverRevealsCaptionThenReplayAndReportsTheLevel) {
    Stored().SetInt("Level", 3);
    Stored().SetInt("LevelIndex", 2);
    // Opening on the HUD spares the test the tap on the home screen before the level can be lost.
    Stored().SetInt("LevelUp", 1);
    Boot();
    Step();
    ASSERT_TRUE(Shown("Canvas/HUD"));
    // The player's losing sequence: GameOver one second on, the panel 0.4 s after that.
    LoseLevelNow();
    // Two waits in a row, 1.0 and 0.4 s, can each end up to a frame late, hence two frames of
    // tolerance.
    EXPECT_NEAR(SecondsUntil([&] { return Shown("Canvas/GameOver"); }), 1.4, 2 * kDt);
    EXPECT_FALSE(Shown("Canvas/HUD"));
    EXPECT_TRUE(Manager().CheckState(GameState::GameOver));
    EXPECT_FALSE(Shown("Canvas/GameOver/Card/TryAgain"));
    // The caption is still hidden in the frame that shows the panel and follows one frame later.
    Step();
    EXPECT_TRUE(Shown("Canvas/GameOver/Card/TryAgain"));
    EXPECT_FALSE(Shown("Canvas/GameOver/Card/ReplayButton"));
    // The Step above already used one frame of the wait, so kDt is added back: the replay button
    // is due 1.0 s after the panel appeared.
    EXPECT_NEAR(kDt + SecondsUntil([&] { return Shown("Canvas/GameOver/Card/ReplayButton"); }), 1.0, kDt + 1e-6);
    EXPECT_NE(AnalyticsText().find(R"("levelFail":3)"), std::string::npos) << AnalyticsText();

    // A Ref turns false once its object is destroyed, which proves that the reload built a new
    // manager. Manager() looks the instance up again on each call, so the checks below read the
    // new one.
    Ref<GameManager> before(&Manager());
    FindAny("Canvas/GameOver/Card/ReplayButton")->GetComponent<Button>()->Click();
    Step(2);  // the reload, then the new scene's first frame spawns the level
    EXPECT_FALSE(before);
    EXPECT_TRUE(Shown("Canvas/Home"));  // a loss keeps the progress keys: home again, same level
    EXPECT_EQ(Stored().GetInt("Level", 0), 3);
    ASSERT_NE(Manager().levelManager->SpawnedLevel(), nullptr);
    EXPECT_EQ(Manager().levelManager->SpawnedLevel()->name, "Level03");
}

TEST_F(GameSceneTest, PanelChangesWithNoDelayShowOnTheNextFrame) {
    Boot();
    PanelManager& panels = *Manager().panelManager;
    panels.ChangeState(Panels::GameOverPanel, true, 0);
    // Even a zero delay does not switch the panel inside the call; callers can't rely on it being
    // visible until a frame has passed.
    EXPECT_FALSE(Shown("Canvas/GameOver"));
    Step();
    EXPECT_TRUE(Shown("Canvas/GameOver"));
    // A value with no panel behind it gives null.
    EXPECT_EQ(panels.FindPanel(static_cast<Panels>(7)), nullptr);
    // The count is compared with its earlier value, not with zero, because other sequences of the
    // scene may be running. An unknown panel must not start one more.
    const size_t routines = World().scene().routineCount();
    panels.ChangeState(static_cast<Panels>(-1), true, 0);
    EXPECT_EQ(World().scene().routineCount(), routines);
    EXPECT_EQ(panels.FindPanel(Panels::ChestPanel), FindAny("Canvas/Chest"));
}

TEST_F(GameSceneTest, LoadingSceneHandsOverToTheGame) {
    Boot("Loading");
    EXPECT_EQ(World().scene().name(), "Loading");
    // The result is ignored on purpose: the limit of 2 s ends the wait if the handover never
    // happens, and the name check below then fails. The condition asks World() for the scene on
    // every frame, since the load changes which one is current.
    SecondsUntil([&] { return World().scene().name() == "Game"; }, 2);
    EXPECT_EQ(World().scene().name(), "Game");
    ASSERT_NE(GameManager::Instance(), nullptr);
}

}  // namespace
}  // namespace magnetar::testing
