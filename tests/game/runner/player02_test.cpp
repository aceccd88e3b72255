// The runner player: upgrade and downgrade rules, model swaps, losses, the gun and forward motion.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/flow/flow_fixture.hpp"
#include "game/runner/gun.hpp"
#include "game/runner/movement.hpp"
#include "game/runner/player02.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"
#include "platform/ui/text.hpp"
#include "runner_world.hpp"

namespace magnetar::testing {
namespace {

/// Stands in for a machine model: remembers its level and what the player showed when it was made.
class ModelProbe : public Component {
    MAGNETAR_COMPONENT(ModelProbe)
public:
    int level = -1;
    // Stays at -1 when Awake finds no player, so a probe that saw nothing differs from one that
    // saw a count of 0.
    int seenCount = -1;
    std::string seenText;
    // Awake runs inside Instantiate, so the probe captures the player's count and label in the
    // middle of a swap, before the calling method returns.
    void Awake() override {
        Player02* p = Player02::MyInstance();
        if (!p) return;
        seenCount = p->magnetCount;
        if (p->magnetCountText) seenText = p->magnetCountText->text;
        p->currentModel = &gameObject();  // a real model records itself the same way
    }
    // The level is set on a template but read from its clones, so it is listed here to be carried
    // over.
    static void Fields(FieldTable<ModelProbe>& t) { t.add("level", &ModelProbe::level); }
};

/// Marks clones of the loss effect and of arrows, with the time they were made.
class SpawnProbe : public Component {
    MAGNETAR_COMPONENT(SpawnProbe)
public:
    // Shared by the probes of a whole test run, so a test has to clear it before it counts spawns.
    static inline std::vector<double> times;
    void Awake() override { times.push_back(Time::time); }
};

struct PlayerRig {
    // Builds a player under a moving holder, with one model template and one place per threshold.
    // The default thresholds make level 1 start at 10 magnets, level 2 at 20 and level 3 at 30.
    explicit PlayerRig(RunnerWorld& w, std::vector<int32_t> thresholds = {0, 10, 20, 30}) : world(w) {
        holder = w.Make("HolderPlayer");
        movement = holder->AddComponent<Movement>();
        player = w.Make("Player", &holder->transform())->AddComponent<Player02>();
        movement->player02 = player;
        player->movement = movement;
        label = w.Make("Count", &player->transform())->AddComponent<Text>();
        player->magnetCountText = label;
        player->machineOrder = std::move(thresholds);
        for (size_t i = 0; i < player->machineOrder.size(); ++i) {
            GameObject* model = w.Template("Model" + std::to_string(i));
            model->AddComponent<ModelProbe>()->level = static_cast<int>(i);
            player->machineModels.push_back(model);
            GameObject* place = w.Make("Pos" + std::to_string(i), &player->transform());
            // Places stand 0.5 units apart in height, so a model put at the wrong level's place is
            // noticeable.
            place->transform().SetLocalPosition(Vec3(0, 0.5f * static_cast<float>(i), 0));
            player->machinePos.push_back(&place->transform());
        }
        GameObject* gunObject = w.Make("Gun", &player->transform());
        gun = gunObject->AddComponent<Gun>();
        // The gun is off before the first frame runs, so a test that finds it active knows an
        // upgrade switched it on. It is linked to the player by hand below.
        gunObject->SetActive(false);
        player->myGun = gun;
        w.Frame();
    }
    /// Puts the player at `level` with `count` magnets and that level's model shown.
    void At(int level, int count, bool gunOn = false) {
        // Writes the state directly, without the upgrade or downgrade checks, so a test can start
        // from a combination of level and count that play would not reach.
        player->upgradeCount = level;
        player->magnetCount = count;
        player->shooting = gunOn;
        // The old model must go first: the new clone's Awake overwrites currentModel, and
        // destroying afterwards would remove the model just made.
        Destroy(player->currentModel.Get());
        Instantiate(*player->machineModels[static_cast<size_t>(level)], &player->transform());
        // Lets the swap settle before a test counts the models.
        world.Frame();
    }
    std::vector<ModelProbe*> Models() { return player->gameObject().GetComponentsInChildren<ModelProbe>(); }
    int ShownLevel() {
        auto models = Models();
        // Anything but exactly one model gives a value that cannot be a level and still shows the
        // number found: -100 for none, -102 for two.
        return models.size() == 1 ? models[0]->level : -100 - static_cast<int>(models.size());
    }

    RunnerWorld& world;
    GameObject* holder = nullptr;
    Movement* movement = nullptr;
    Player02* player = nullptr;
    Text* label = nullptr;
    Gun* gun = nullptr;
};

struct UpgradeCase {
    // `level` and `count` are the state before the check; `newCount` is written just before it
    // runs.
    int level, count, newCount;
    int expectedLevel;
    bool gunOn;
};

TEST(PlayerUpgrade, ClimbsAtMostOneLevelPerCheckAndSwitchesTheGunOnOnce) {
    // Only the threshold of the next level is compared. From level 1 that is 20, so a count of 25
    // climbs to 2. At level 3 there is no next threshold, and the check only turns on the gun.
    const UpgradeCase cases[] = {
        {0, 9, 10, 1, true},    // threshold reached exactly
        {0, 5, 35, 1, true},    // a jump over several thresholds climbs one level
        {0, 0, 9, 0, false},    // below the next threshold: nothing
        {1, 10, 25, 2, true},
        {3, 30, 40, 3, true},   // top level: no change, but the gun comes on if still off
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        PlayerRig rig(w);
        rig.At(c.level, c.count);
        // Set directly rather than through CollectMagnets, which would run a check of its own and
        // could climb a second level.
        rig.player->magnetCount = c.newCount;
        rig.player->CheckUpgrade();
        w.Frame();
        SCOPED_TRACE("from level " + std::to_string(c.level) + " count " + std::to_string(c.newCount));
        EXPECT_EQ(rig.player->upgradeCount, c.expectedLevel);
        EXPECT_EQ(rig.ShownLevel(), c.expectedLevel);
        EXPECT_EQ(rig.player->shooting, c.gunOn);
        EXPECT_EQ(rig.gun->gameObject().activeSelf(), c.gunOn);
    }
}

TEST(PlayerUpgrade, LaterMagnetsClimbTheRemainingLevelsOneByOne) {
    RunnerWorld w;
    PlayerRig rig(w);
    rig.At(0, 5);
    rig.player->magnetCount = 35;
    rig.player->CheckUpgrade();
    std::vector<int> levels{rig.player->upgradeCount};
    // The count of 35 is already past the last threshold, so each further magnet serves only to
    // trigger a check: 36 gives level 2, 37 gives level 3 and 38 finds nothing higher. No frame
    // passes between the swaps, so models made and replaced within one frame must be cleaned up
    // too.
    for (int i = 0; i < 3; ++i) {
        rig.player->CollectMagnets(1);
        levels.push_back(rig.player->upgradeCount);
    }
    w.Frame();
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(rig.player->magnetCount, 38);
    EXPECT_EQ(rig.ShownLevel(), 3) << "each swap replaces the model, never stacks them";
}

TEST(PlayerUpgrade, NewModelTakesThePoseOfItsPlaceUnderThePlayer) {
    RunnerWorld w;
    PlayerRig rig(w);
    // Moving the holder away from the origin makes local and world poses differ, so mixing the two
    // up would show.
    rig.holder->transform().SetPosition(Vec3(3, 0, 40));
    rig.At(0, 0);
    rig.player->machinePos[1]->SetLocalRotation(math::Euler(0, 30, 0));
    rig.player->CollectMagnets(10);
    w.Frame();
    auto models = rig.Models();
    ASSERT_EQ(models.size(), 1u);
    Transform& model = models[0]->transform();
    EXPECT_EQ(model.parent(), &rig.player->transform());
    // Compared with the place's present pose rather than fixed numbers, because the holder may
    // have moved forward during the frame.
    EXPECT_LT(math::Distance(model.position(), rig.player->machinePos[1]->position()), 1e-4f);
    EXPECT_LT(math::Angle(model.rotation(), rig.player->machinePos[1]->rotation()), 0.01f);
}

struct DowngradeCase {
    int level, count, expectedLevel;
};

TEST(PlayerDowngrade, GivesUpALevelOnlyBelowTheThresholdOfALowerOne) {
    // A level is kept until the count falls below the threshold of the level beneath it. Level 3
    // is reached at 30 but held down to 20: 25 stays, 15 drops to 2. Level 1 cannot be lost here,
    // since the threshold of level 0 is 0 and a count is not below that. The gap keeps a count
    // near a threshold from swapping models back and forth.
    const DowngradeCase cases[] = {
        {3, 25, 3}, {3, 15, 2}, {2, 15, 2}, {2, 5, 1}, {1, 0, 1}, {0, 0, 0},
        {3, 5, 2},  // one step per call even when the count is far below
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        PlayerRig rig(w);
        // Starts with the gun on, so the test can tell that a downgrade leaves it on.
        rig.At(c.level, 100, true);
        rig.player->magnetCount = c.count;
        rig.player->LowUpgrade();
        w.Frame();
        SCOPED_TRACE("level " + std::to_string(c.level) + " count " + std::to_string(c.count));
        EXPECT_EQ(rig.player->upgradeCount, c.expectedLevel);
        EXPECT_EQ(rig.ShownLevel(), c.expectedLevel);
        EXPECT_TRUE(rig.player->shooting) << "a downgrade never switches the gun off";
    }
}

TEST(PlayerLevels, SceneValuesOutsideTheListsNeverIndexPastThem) {
    {
        RunnerWorld w;
        PlayerRig rig(w);
        rig.player->machineModels.resize(2);  // thresholds for four levels, models for two
        rig.At(0, 0);
        // The counts 50 to 200 pass all four thresholds, yet the climb stops at level 1, the last
        // one that has a model.
        for (int i = 0; i < 4; ++i) rig.player->CollectMagnets(50);
        EXPECT_EQ(rig.player->upgradeCount, 1);
    }
    {
        RunnerWorld w;
        PlayerRig rig(w);
        // A count of 0 would normally take level 3 down to 2. From 9 the single call ends at 3, so
        // bringing the level back into range uses up the step.
        rig.player->upgradeCount = 9;  // beyond the lists
        rig.player->magnetCount = 0;
        rig.player->LowUpgrade();
        EXPECT_EQ(rig.player->upgradeCount, 3);
        // The same holds from below: 12 magnets are enough for level 1, but one check from -4 ends
        // at 0.
        rig.player->upgradeCount = -4;
        rig.player->magnetCount = 12;
        rig.player->CheckUpgrade();
        EXPECT_EQ(rig.player->upgradeCount, 0);
    }
    {
        RunnerWorld w;
        PlayerRig rig(w);
        rig.At(0, 0);
        // The level still advances and the old model is removed, so the player ends up with no
        // model rather than the wrong one.
        rig.player->machineModels[1] = nullptr;  // a template that failed to load
        rig.player->CollectMagnets(10);
        w.Frame();
        EXPECT_EQ(rig.player->upgradeCount, 1);
        EXPECT_TRUE(rig.Models().empty());
    }
}

struct LossCase {
    int count, loss;
    int expectedCount;
    bool loses;
};

TEST(PlayerLoss, CountClampsAtZeroAndOnlyBelowZeroEndsTheLevel) {
    // The result before clamping decides defeat: 5 - 7 = -2 loses, 5 - 5 = 0 does not. Subtracting
    // INT_MIN from 5 would give 2147483653, past the int range, so the count stops at 2147483647.
    // The last case gives -2147483647, which is shown as 0 and loses.
    const LossCase cases[] = {
        {5, 3, 2, false},
        {5, 5, 0, false},  // exactly zero is still alive
        {5, 7, 0, true},
        {5, INT_MIN, INT_MAX, false},  // a negative loss saturates instead of wrapping
        {0, INT_MAX, 0, true},
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        PlayerRig rig(w);
        rig.player->expObject = w.Template("Boom");
        rig.player->expObject->AddComponent<SpawnProbe>();
        // The list is static, so spawns from the previous case would otherwise be counted again.
        SpawnProbe::times.clear();
        rig.player->magnetCount = c.count;
        rig.player->PlusMagnetCount(c.loss);
        SCOPED_TRACE("count " + std::to_string(c.count) + " loss " + std::to_string(c.loss));
        EXPECT_EQ(rig.player->magnetCount, c.expectedCount);
        EXPECT_EQ(rig.label->text, std::to_string(c.expectedCount)) << "the number shown is the clamped count";
        EXPECT_EQ(SpawnProbe::times.size(), 1u) << "the loss effect appears even when the loss ends the level";
        // Game over comes one second after the loss. Waiting 1.1 seconds covers that delay and
        // also shows that the surviving cases stay in Play.
        w.Seconds(1.1);
        EXPECT_EQ(w.gm->gameState, c.loses ? GameState::GameOver : GameState::Play);
    }
}

TEST(PlayerLoss, LosingSequenceSetsGameOverOneSecondLaterAndRunsOnce) {
    RunnerWorld w;
    PlayerRig rig(w);
    rig.player->magnetCount = 1;
    rig.player->PlusMagnetCount(2);
    // The first loss leaves the count clamped at 0, so this one goes below zero as well and would
    // start a second sequence if nothing prevented it.
    rig.player->PlusMagnetCount(2);
    EXPECT_EQ(w.scene().routineCount(), 1u) << "a second loss must not report the same defeat again";
    // The waits of 0.9 and 0.2 seconds put the one-second mark between two checks: still Play at
    // 0.9, GameOver at 1.1.
    w.Seconds(0.9);
    EXPECT_EQ(w.gm->gameState, GameState::Play);
    w.Seconds(0.2);
    EXPECT_EQ(w.gm->gameState, GameState::GameOver);
}

TEST(PlayerCount, UpgradeCheckSeesTheNewCountAndItsText) {
    RunnerWorld w;
    PlayerRig rig(w, {0, 10, 20});
    rig.At(0, 9);
    // The model placed by At saw a count of 9, so reading 10 below proves that the probe belongs
    // to the new model and that the count changed before the swap.
    rig.player->CollectMagnets(1);
    w.Frame();
    auto models = rig.Models();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->level, 1);
    EXPECT_EQ(models[0]->seenCount, 10);
    EXPECT_EQ(models[0]->seenText, "10") << "count, then text, then the upgrade check";

    rig.At(2, 25);
    // 25 - 20 = 5 is below the threshold of 10 for level 1, so the player drops one step from
    // level 2 and the new model sees 5.
    rig.player->PlusMagnetCount(20);
    w.Frame();
    models = rig.Models();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->level, 1);
    EXPECT_EQ(models[0]->seenCount, 5);
    EXPECT_EQ(models[0]->seenText, "5") << "count, then text, then the downgrade check";
}

TEST(PlayerCount, CollectingSaturatesInsteadOfWrapping) {
    RunnerWorld w;
    PlayerRig rig(w);
    // Five more would pass INT_MAX by four, so the sum has to stop at the limit.
    rig.player->magnetCount = INT_MAX - 1;
    rig.player->CollectMagnets(5);
    EXPECT_EQ(rig.player->magnetCount, INT_MAX);
    rig.player->CollectMagnets(-5);
    EXPECT_EQ(rig.player->magnetCount, INT_MAX) << "collecting never takes magnets away";
}

TEST(PlayerGun, ShootsEveryWaitShootSecondsOnlyInPlay) {
    RunnerWorld w;
    PlayerRig rig(w);
    rig.player->arrowObject = w.Template("Arrow");
    rig.player->arrowObject->AddComponent<SpawnProbe>();
    rig.player->waitShoot = 0.5f;
    SpawnProbe::times.clear();
    rig.At(0, 0);
    rig.player->CollectMagnets(10);  // first upgrade: the gun comes on
    w.Seconds(2.0);
    // Even at the longest gap allowed below, about 0.54 seconds, three gaps take 1.63 seconds and
    // fit in the two seconds run.
    ASSERT_GE(SpawnProbe::times.size(), 3u);
    for (size_t i = 1; i < SpawnProbe::times.size(); ++i) {
        const double gap = SpawnProbe::times[i] - SpawnProbe::times[i - 1];
        EXPECT_GE(gap, 0.5 - 1e-6);
        // A shot can only happen on a frame, so it may come a little late. The bound allows two
        // frames of 1/60 second, with half a frame to spare for rounding.
        EXPECT_LT(gap, 0.5 + 2.5 / 60.0);
    }
    EXPECT_EQ(rig.gun->player02.Get(), rig.player) << "the gun registers with the player when it comes on";
    const size_t shots = SpawnProbe::times.size();
    w.gm->gameState = GameState::GameOver;
    w.Seconds(1.0);
    EXPECT_EQ(SpawnProbe::times.size(), shots);
}

TEST(PlayerArena, WaitingForTheFirstTouchEndsOnlyWithAHeldPointerInPlay) {
    RunnerWorld w;
    PlayerRig rig(w);
    rig.player->runningState = false;
    rig.player->endingState = true;
    rig.player->checkingPlaying = true;
    w.Frame(10);
    EXPECT_TRUE(rig.player->checkingPlaying);
    w.gm->gameState = GameState::Start;
    // The pointer goes down while the state is Start and is not released. When Play returns, the
    // old press still ends the wait, so a held pointer counts and not just a new touch.
    w.pointer.Down({100, 100});
    w.Frame(3);
    EXPECT_TRUE(rig.player->checkingPlaying) << "outside Play the frame does nothing";
    w.gm->gameState = GameState::Play;
    w.Frame();
    EXPECT_FALSE(rig.player->checkingPlaying);
}

TEST(Movement, CarriesTheHolderAlongItsOwnForwardOnlyInPlay) {
    RunnerWorld w;
    PlayerRig rig(w);
    rig.movement->moveSpeed = 6;
    w.gm->gameState = GameState::Start;
    w.Seconds(0.5);
    EXPECT_EQ(rig.holder->transform().position(), Vec3(0));
    w.gm->gameState = GameState::Play;
    w.Seconds(1.0);
    // One second at speed 6 covers 6 units, whatever the number of frames it is split into.
    EXPECT_NEAR(rig.holder->transform().position().z, 6.0f, 1e-3f);
    rig.holder->transform().SetPosition(Vec3(0));
    // A quarter turn about the vertical axis points the holder's forward along +x, so travel along
    // a fixed world z would fail here.
    rig.holder->transform().SetEulerAngles(Vec3(0, 90, 0));
    w.Seconds(1.0);
    EXPECT_NEAR(rig.holder->transform().position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(rig.holder->transform().position().z, 0.0f, 1e-3f);
}

class PlayerDataTest : public FlowTest {};

TEST_F(PlayerDataTest, SceneDataWiresTheCollectBurstToThePlayer) {
    WriteAsset("prefabs/Runner.json", R"({ "name": "Runner",
      "components": [ { "type": "Player02", "collectParticle": "Runner/Burst:ParticleSystem" } ],
      "children": [ { "name": "Burst", "components": [ { "type": "ParticleSystem", "playOnAwake": false } ] } ] })");
    // Installed before the prefab is loaded, because its data names a ParticleSystem.
    InstallAnim(World().engine);
    const GameObject* runner = World().engine.resources().LoadTemplate("prefabs/Runner");
    ASSERT_NE(runner, nullptr) << World().engine.resources().lastError();
    // The reference is stored as a path and resolved for the template. Cloning has to redirect it
    // to the matching child of the copy, or each runner would play the burst of an object that is
    // not in the scene.
    GameObject* clone = Instantiate(*runner, Vec3(0), math::Identity());
    const Player02* player = clone->GetComponent<Player02>();
    Transform* burst = clone->transform().Find("Burst");
    ASSERT_TRUE(player && burst);
    EXPECT_EQ(player->collectParticle.Get(), burst->gameObject().GetComponent<ParticleSystem>())
        << "the clone's player plays its own burst, not the template's";
}

}  // namespace
}  // namespace magnetar::testing
