// The shipped player, machine models and level templates: they load, fit together and can be run along.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/install.hpp"
#include "game/runner/controller_follow_finger.hpp"
#include "game/runner/gun.hpp"
#include "game/runner/machine_model.hpp"
#include "game/runner/movement.hpp"
#include "game/runner/player02.hpp"
#include "game/runner/track_layout.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "runner_world.hpp"

namespace magnetar::testing {
namespace {

// Listed in playing order: the length test compares each level with the one before it.
const char* const kLevels[] = {"levels/Level01", "levels/Level02", "levels/Level03"};

struct ShippedWorld : RunnerWorld {
    // The shipped templates use physics, render, UI and game components, so these are installed on
    // top of the runner types before anything is loaded.
    ShippedWorld() {
        InstallPhysics(engine);
        InstallRender(engine);
        InstallUi(engine);
        InstallGame(engine);
    }
    GameObject* Load(const std::string& name) {
        GameObject* t = engine.resources().LoadTemplate(name);
        // A failure is recorded but does not end the test, since gtest's ASSERT macros cannot be
        // used in a function that returns a value. Callers check the pointer themselves.
        EXPECT_NE(t, nullptr) << engine.resources().lastError();
        return t;
    }
};

/// Half the width of the widest finished model the player can grow into.
float WidestModelHalfWidth(ShippedWorld& w, const Player02& player) {
    // Each direct child reaches |x| plus half its x scale from the centre: a marble at x = -0.8
    // with scale 0.4 gives 1.0. Machines without an assembly or a finished model are skipped, and
    // with no machine at all the result is 0.
    float widest = 0;
    for (const auto& assembly : player.machineModels) {
        const SmoothPart* smooth = assembly ? assembly->GetComponent<SmoothPart>() : nullptr;
        if (!smooth || !smooth->model) continue;
        for (Transform* marble : smooth->model->transform().children())
            widest = std::max(widest, std::abs(marble->localPosition().x) + 0.5f * marble->localScale().x);
    }
    (void)w;
    return widest;
}

TEST(ShippedData, PlayerMachinesGrowAndEachAssemblyRebuildsItsModel) {
    ShippedWorld w;
    GameObject* holder = w.Load("prefabs/HolderPlayer");
    ASSERT_NE(holder, nullptr);
    // Reads the template itself, without cloning it; inactive children are included in the search.
    const Player02* player = holder->GetComponentInChildren<Player02>(true);
    ASSERT_NE(player, nullptr);
    // A fatal check, because the indexing further down needs these entries.
    ASSERT_EQ(player->machineModels.size(), 3u);
    EXPECT_EQ(player->machinePos.size(), 3u);
    EXPECT_EQ(player->machineOrder.size(), 3u);
    EXPECT_TRUE(std::is_sorted(player->machineOrder.begin(), player->machineOrder.end()));
    EXPECT_EQ(player->machineOrder[0], 0) << "level 0 must be reachable from a count of 0";
    ASSERT_TRUE(player->modelMagnets);
    size_t previous = 0;
    for (const auto& assembly : player->machineModels) {
        ASSERT_TRUE(assembly);
        const SmoothPart* smooth = assembly->GetComponent<SmoothPart>();
        ASSERT_NE(smooth, nullptr) << assembly->name;
        ASSERT_TRUE(smooth->model);
        const ModelMagnets* parts = smooth->model->GetComponent<ModelMagnets>();
        ASSERT_NE(parts, nullptr);
        EXPECT_FALSE(smooth->model->activeSelf()) << "the finished model waits hidden until the marbles arrive";
        // Starting from 0, this also requires the first machine to have at least one marble.
        EXPECT_GT(parts->models.size(), previous) << assembly->name << " should be bigger than the one before";
        // The two assembly lists run in parallel, marble i gliding to place i, so both must match
        // the finished model's marble count or the machine would change size when it is revealed.
        EXPECT_EQ(smooth->marbleObject.size(), parts->models.size());
        EXPECT_EQ(smooth->marbleMoving.size(), parts->models.size());
        EXPECT_TRUE(parts->gunPos);
        previous = parts->models.size();
    }
    EXPECT_EQ(player->modelMagnets->models.size(),
              player->machineModels[0]->GetComponent<SmoothPart>()->model->GetComponent<ModelMagnets>()->models.size())
        << "the player starts with the level-0 machine";
    EXPECT_TRUE(player->magnetCountText);
    EXPECT_TRUE(player->myGun);
    EXPECT_FALSE(player->myGun->gameObject().activeSelf()) << "the gun waits for the first upgrade";
}

TEST(ShippedData, LevelsGrowLongerAndKeepTheSteeredPlayerInsideTheRails) {
    ShippedWorld w;
    GameObject* holder = w.Load("prefabs/HolderPlayer");
    ASSERT_NE(holder, nullptr);
    const auto* steer = holder->GetComponentInChildren<ControllerFollowFinger>(true);
    const auto* player = holder->GetComponentInChildren<Player02>(true);
    ASSERT_TRUE(steer && player);
    // moveStepUnit.x is the whole steering range, so the player goes half of it to either side.
    // With a range of 6 and a machine 1 unit wide on each side, the outer marble reaches 4 units
    // from the centre line.
    const float reach = 0.5f * std::abs(steer->moveStepUnit.x) + WidestModelHalfWidth(w, *player);
    float previous = 0;
    for (const char* name : kLevels) {
        SCOPED_TRACE(name);
        GameObject* level = w.Load(name);
        ASSERT_NE(level, nullptr);
        const TrackLayout* track = level->GetComponent<TrackLayout>();
        ASSERT_NE(track, nullptr);
        EXPECT_GT(track->trackLength, previous);
        previous = track->trackLength;
        ASSERT_TRUE(track->arenaEntry);
        // The track must end exactly where the arena begins, since trackLength and the entry are
        // stored separately in the level data.
        EXPECT_FLOAT_EQ(track->arenaEntry->localPosition().z, track->trackLength);
        EXPECT_LE(reach, track->halfWidth) << "the biggest machine at full steer would touch a rail";
        for (const char* rail : {"Track/RailLeft", "Track/RailRight"}) {
            const Transform* t = level->transform().Find(rail);
            ASSERT_NE(t, nullptr) << rail;
            // Takes the rail's inner face, its centre minus half its thickness, which must not
            // stand inside the free half-width that the reach was compared with.
            EXPECT_GE(std::abs(t->localPosition().x) - 0.5f * t->localScale().x, track->halfWidth - 1e-4f);
            EXPECT_NE(t->gameObject().GetComponent<MeshRenderer>(), nullptr);
        }
        const Transform* floor = level->transform().Find("Arena/Floor");
        ASSERT_NE(floor, nullptr);
        // The near edge of the floor must not lie before the end of the track, or the arena would
        // overlap the run.
        EXPECT_GE(floor->position().z - 0.5f * floor->localScale().z, track->trackLength - 1e-3f);
        EXPECT_TRUE(track->arenaCenter);
    }
}

TEST(ShippedData, EachLevelCanBeRunToItsArenaWhileSteeringAndGrowing) {
    for (const char* name : kLevels) {
        SCOPED_TRACE(name);
        ShippedWorld w;
        GameObject* levelTemplate = w.Load(name);
        GameObject* holderTemplate = w.Load("prefabs/HolderPlayer");
        ASSERT_TRUE(levelTemplate && holderTemplate);
        Instantiate(*levelTemplate, Vec3(0), math::Identity());
        GameObject* holder = Instantiate(*holderTemplate, Vec3(0), math::Identity());
        auto* player = holder->GetComponentInChildren<Player02>();
        const auto* steer = holder->GetComponentInChildren<ControllerFollowFinger>();
        const auto* track = FindObjectOfType<TrackLayout>();
        const float speed = holder->GetComponent<Movement>()->moveSpeed;
        // The run time below divides by this speed.
        ASSERT_GT(speed, 0);
        w.Frame();
        EXPECT_EQ(player->magnetCountText->text, "0");

        w.pointer.Down({270, 300});
        float widest = 0;
        // The time needed to cover the track at constant speed, plus 0.2 seconds, or 12 frames, so
        // that rounding cannot stop the run just short of the arena.
        const double runTime = track->trackLength / speed + 0.2;
        bool grown = false;
        for (double t = 0; t < runTime; t += 1.0 / 60.0) {
            // A slow sweep from side to side across the whole screen.
            const float phase = static_cast<float>(std::sin(t * 1.7));
            // The pointer swings between x = 5 and x = 535 on a screen 540 wide, with one full
            // sweep taking about 3.7 seconds. This drives the steering to both ends of its range.
            w.pointer.MoveTo({270 + 265 * phase, 300});
            w.Frame();
            // The holder carries the player forward, so the local x is the steering offset alone.
            widest = std::max(widest, std::abs(player->transform().localPosition().x));
            if (!grown && t > 2.0) {
                // Starting from 0, this lands exactly on the threshold of level 1. It is done
                // once, in mid-run, so the machine is assembled while the player moves and steers.
                player->CollectMagnets(player->machineOrder[1]);
                grown = true;
            }
        }
        EXPECT_GE(player->transform().position().z, track->ArenaEntryZ()) << "the run reaches the arena";
        EXPECT_GT(widest, 2.0f) << "the player was steered";
        EXPECT_LE(widest, 0.5f * steer->moveStepUnit.x + 1e-3f) << "never past the steering range";
        EXPECT_EQ(player->upgradeCount, 1);
        ASSERT_TRUE(player->modelMagnets);
        // The finished model starts out hidden, so being active shows that enough marbles arrived
        // before the run ended.
        EXPECT_TRUE(player->modelMagnets->gameObject().activeInHierarchy()) << "the second machine has been assembled";
        EXPECT_TRUE(player->shooting);
        EXPECT_TRUE(player->myGun->gameObject().activeSelf());
    }
}

TEST(ShippedData, ALostRunScattersTheMachineThenEndsInGameOver) {
    ShippedWorld w;
    Instantiate(*w.Load("levels/Level01"), Vec3(0), math::Identity());
    GameObject* holder = Instantiate(*w.Load("prefabs/HolderPlayer"), Vec3(0), math::Identity());
    auto* player = holder->GetComponentInChildren<Player02>();
    w.Seconds(0.5);
    ASSERT_TRUE(player->modelMagnets);
    // A copy of the list, so the references can still be checked after the model and its own list
    // are gone.
    const std::vector<Ref<GameObject>> marbles = player->modelMagnets->models;
    ASSERT_FALSE(marbles.empty());
    const float startY = marbles[0]->transform().position().y;
    // The count is still 0, so losing one magnet goes below zero and starts the defeat.
    player->PlusMagnetCount(1);
    // Short of the one-second delay, so the marbles can be examined while the state is still Play.
    w.Seconds(0.6);
    EXPECT_EQ(w.gm->gameState, GameState::Play);
    size_t loose = 0;
    // Each marble adds 1 only if it still exists and has both a body and a collider, which it
    // needs to fall and to hit things.
    for (const auto& m : marbles) loose += m && m->GetComponent<Rigidbody>() && m->GetComponent<SphereCollider>();
    EXPECT_EQ(loose, marbles.size()) << "every marble falls off";
    EXPECT_NE(marbles[0]->transform().position().y, startY);
    // Brings the total to 1.1 seconds after the loss, just past the delay.
    w.Seconds(0.5);
    EXPECT_EQ(w.gm->gameState, GameState::GameOver);
    // A reference tests false once its object has been destroyed.
    for (const auto& m : marbles) EXPECT_FALSE(m) << "the fallen marbles are cleared";
}

}  // namespace
}  // namespace magnetar::testing
