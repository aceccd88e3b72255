// The autoplay bot on the real game scene: it presses play, steers, and finishes every shipped level.
#include <gtest/gtest.h>

#include "game/install.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input_module.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_system.hpp"
#include "platform/services/settings.hpp"
#include "platform/ui/ui_system.hpp"
#include "app/autoplay.hpp"
#include "game/runner/player02.hpp"
#include "platform/input/input.hpp"
#include "runner_world.hpp"

namespace magnetar::testing {
namespace {

// The whole game installed in a test world, with its settings in a scratch folder. The settings
// are opened before InstallAll so that they are the current ones when the systems are set up.
struct BotWorld : TestWorld {
    BotWorld() {
        const auto dir = ScratchDataFolder("bot");
        Settings::OpenCurrent(dir / "settings.json");
        InstallAll(engine);
    }
    // Input state is shared beyond this world, so a press the bot still holds would carry over
    // into the next test.
    ~BotWorld() { Input::State().ReleaseAll(); }
};

TEST(Autoplay, FinishesEveryShippedLevelThroughThePlayButtonAndSteers) {
    for (int level = 1; level <= 3; ++level) {
        BotWorld w;
        app::AutoplayOptions o;
        o.level = level;
        // One minute at 60 frames per second, 3600 frames.
        o.maxFrames = 60L * 60;
        const app::AutoplayResult r = app::RunAutoplay(w.engine, o);
        SCOPED_TRACE("level " + std::to_string(level) + ": " + r.ToJson());
        EXPECT_EQ(r.result, "completed");
        EXPECT_EQ(r.level, level);
        EXPECT_TRUE(r.pressedPlay) << "the run was started by pressing the play button";
        EXPECT_GT(r.widestSteer, 1.0f) << "the bot steered";
        EXPECT_LT(r.frames, o.maxFrames);
        // Each frame advances the game by 1/60 second; the tolerance is worth three frames.
        EXPECT_NEAR(r.gameTime, static_cast<double>(r.frames) / 60.0, 0.05);
        EXPECT_NE(w.scene().Find("Level0" + std::to_string(level)), nullptr) << "the chosen level was spawned";
    }
}

TEST(Autoplay, ALostRunIsReportedAsFailed) {
    BotWorld w;
    app::AutoplayOptions o;
    o.level = 2;
    // The hook forces the loss after frame 240, four seconds in, so the run should end near frame
    // 300.
    o.afterFrame = [](long frame) {
        if (frame == 240) Player02::MyInstance()->PlusMagnetCount(1);  // an obstacle bigger than the count
    };
    const app::AutoplayResult r = app::RunAutoplay(w.engine, o);
    EXPECT_EQ(r.result, "failed");
    EXPECT_EQ(r.finalCount, 0);
    EXPECT_NEAR(static_cast<double>(r.frames), 240 + 60, 3) << "the losing sequence takes one second";
}

TEST(Autoplay, GivesUpAtTheFrameLimit) {
    BotWorld w;
    app::AutoplayOptions o;
    o.level = 1;
    o.maxFrames = 120;
    const app::AutoplayResult r = app::RunAutoplay(w.engine, o);
    EXPECT_EQ(r.result, "timeout");
    // Two seconds are too short to finish the level, and the run must stop exactly on the limit.
    EXPECT_EQ(r.frames, 120);
}

TEST(Autoplay, ResultIsOneJsonLine) {
    app::AutoplayResult r;
    r.result = "completed";
    r.level = 2;
    r.gameTime = 12.5;
    r.finalCount = 7;
    r.frames = 750;
    // The time is printed with three decimals, and pressedPlay and widestSteer are not part of the
    // line.
    EXPECT_EQ(r.ToJson(), R"({"result": "completed", "level": 2, "gameTime": 12.500, "finalCount": 7, "frames": 750})");
}

TEST(Autoplay, AMissingSceneIsAFailureNotACrash) {
    BotWorld w;
    app::AutoplayOptions o;
    o.scene = "NoSuchScene";
    EXPECT_EQ(app::RunAutoplay(w.engine, o).result, "failed");
}

}  // namespace
}  // namespace magnetar::testing
