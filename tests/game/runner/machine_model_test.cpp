// Machine-model assembly: when the finished model appears, what the player records, and swaps mid-assembly.
#include <gtest/gtest.h>

#include "game/runner/gun.hpp"
#include "game/runner/machine_model.hpp"
#include "game/runner/player02.hpp"
#include "runner_world.hpp"

namespace magnetar::testing {
namespace {

/// A finished model template (inactive, with its marbles and gun mount) and an assembly template
/// whose marbles glide `firstGap` + 0.1 × i units to their places.
struct ModelKit {
    // The first `gliding` marbles can move; the rest get no MovingTarget and stay where they are
    // put. Marble i starts straight above place i, so with the default gap marble 0 has 0.3 units
    // to go and marble 11 has 1.4. These unequal distances spread the arrivals over different
    // frames, which the test that counts arrivals one at a time depends on.
    ModelKit(RunnerWorld& w, const std::string& name, int marbles, int gliding, float firstGap = 0.3f) {
        finished = w.Template(name);
        auto* parts = finished->AddComponent<ModelMagnets>();
        GameObject* mount = w.engine.resources().store().NewObject("GunPos", &finished->transform());
        mount->transform().SetLocalPosition(Vec3(0, 1, 0.5f));
        parts->gunPos = &mount->transform();
        for (int i = 0; i < marbles; ++i)
            parts->models.push_back(w.engine.resources().store().NewObject("M" + std::to_string(i), &finished->transform()));
        // Hidden from the start, so a clone that is active later must have been switched on by the
        // assembly.
        finished->SetActive(false);

        assembly = w.Template(name + "Assembly");
        auto* smooth = assembly->AddComponent<SmoothPart>();
        smooth->model = finished;
        for (int i = 0; i < marbles; ++i) {
            GameObject* place = w.engine.resources().store().NewObject("P" + std::to_string(i), &assembly->transform());
            place->transform().SetLocalPosition(Vec3(0.2f * static_cast<float>(i), 0, 0));
            GameObject* marble = w.engine.resources().store().NewObject("G" + std::to_string(i), &assembly->transform());
            marble->transform().SetLocalPosition(Vec3(0.2f * static_cast<float>(i), firstGap + 0.1f * static_cast<float>(i), 0));
            if (i < gliding) marble->AddComponent<MovingTarget>();
            smooth->marbleObject.push_back(marble);
            smooth->marbleMoving.push_back(place);
        }
    }
    GameObject* finished = nullptr;
    GameObject* assembly = nullptr;
};

struct Rig {
    explicit Rig(RunnerWorld& w) {
        player = w.Make("Player")->AddComponent<Player02>();
        w.Frame();
    }
    std::vector<ModelMagnets*> Shown() const {
        std::vector<ModelMagnets*> out;
        // Passing true includes inactive children, so a model counts here from the moment it is
        // cloned, before it is revealed.
        for (auto* m : player->gameObject().GetComponentsInChildren<ModelMagnets>(true)) out.push_back(m);
        return out;
    }
    Player02* player = nullptr;
};

// A marble that has arrived no longer has its MovingTarget, so the ones left are still gliding.
// Templates are not part of the scene and do not add to the number.
int Remaining(const Scene& scene) { return static_cast<int>(scene.FindObjectsOfType<MovingTarget>().size()); }

struct ShowCase {
    int gliding;
    int arrivalsWhenShown;
};

TEST(ModelAssembly, FinishedModelAppearsWhenAllButFiveMarblesHaveArrived) {
    // Each machine has 12 marbles. With 12 gliding, the model appears once 5 remain, after 7
    // arrivals; with 6 gliding, after 1. With 3 gliding the limit is already met, but the model
    // still waits for one arrival. With none gliding there is no arrival to wait for.
    const ShowCase cases[] = {{12, 7}, {6, 1}, {3, 1}, {0, 0}};
    for (const auto& c : cases) {
        RunnerWorld w;
        Rig rig(w);
        ModelKit kit(w, "Machine", 12, c.gliding);
        Instantiate(*kit.assembly, &rig.player->transform());
        int arrivedBefore = -1;
        bool shown = false;
        // The limit of 600 frames is ten seconds, so a model that never appears fails the test
        // instead of hanging it.
        for (int frame = 0; frame < 600 && !shown; ++frame) {
            // Counted before the frame, because the assembly may take its remaining marbles with
            // it once the model is shown. For 12 gliding marbles this reads 6, and the arrival in
            // the coming frame makes 7.
            arrivedBefore = c.gliding - Remaining(w.scene());
            w.Frame();
            shown = !rig.Shown().empty() && rig.Shown()[0]->gameObject().activeSelf();
        }
        SCOPED_TRACE(std::to_string(c.gliding) + " gliding marbles");
        ASSERT_TRUE(shown);
        // The arrival that shows the model happens in the frame that shows it.
        EXPECT_EQ(arrivedBefore + (c.gliding > 0 ? 1 : 0), c.arrivalsWhenShown);
        w.Frame();
        EXPECT_TRUE(w.scene().FindObjectsOfType<SmoothPart>().empty()) << "the assembly removes itself";
        EXPECT_EQ(rig.Shown().size(), 1u);
    }
}

TEST(ModelAssembly, PlayerRecordsTheNewModelAndTheGunTravelsToItsMount) {
    for (bool withGun : {true, false}) {
        RunnerWorld w;
        Rig rig(w);
        Gun* gun = nullptr;
        if (withGun) {
            gun = w.Make("Gun", &rig.player->transform())->AddComponent<Gun>();
            // The mount is about 1.12 units from the model's origin (1 up, 0.5 forward), and the
            // gun gets one second to reach it.
            gun->speed = 4;
            w.Frame();
            ASSERT_EQ(rig.player->myGun.Get(), gun);
        }
        ModelKit kit(w, "Machine", 10, 10);
        Instantiate(*kit.assembly, &rig.player->transform());
        // One frame is enough for the player to record the model, although five of the ten marbles
        // must still arrive before it is shown.
        w.Frame();
        SCOPED_TRACE(withGun ? "with a gun" : "without a gun");
        auto shown = rig.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(rig.player->currentModel.Get(), &shown[0]->gameObject());
        EXPECT_EQ(rig.player->modelMagnets.Get(), shown[0]);
        EXPECT_EQ(rig.player->modelMagnets->models.size(), 10u);
        if (!withGun) continue;
        EXPECT_TRUE(gun->movingPos);
        // The target has to be the mount of the clone, not the one in the template.
        EXPECT_EQ(gun->movingTransfromPos.Get(), shown[0]->gunPos.Get());
        w.Seconds(1.0);
        EXPECT_FALSE(gun->movingPos);
        EXPECT_LT(math::Distance(gun->transform().position(), shown[0]->gunPos->position()), 0.1f);
    }
}

TEST(ModelAssembly, TwoUpgradesInOneFrameLeaveOneModel) {
    RunnerWorld w;
    Rig rig(w);
    ModelKit level0(w, "Level0", 4, 4), level1(w, "Level1", 8, 8), level2(w, "Level2", 12, 12);
    Player02& p = *rig.player;
    // The counts go 10 and then 20, so each call climbs one level and the second swap starts while
    // the first assembly is brand new.
    p.machineOrder = {0, 10, 20};
    for (ModelKit* kit : {&level0, &level1, &level2}) {
        p.machineModels.push_back(kit->assembly);
        p.machinePos.push_back(&p.transform());
    }
    p.CollectMagnets(10);
    p.CollectMagnets(10);  // two magnets arriving in the same frame
    ASSERT_EQ(p.upgradeCount, 2);
    w.Seconds(4.0);
    auto shown = rig.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->gameObject().name, "Level2");
    EXPECT_TRUE(shown[0]->gameObject().activeSelf());
    // Inactive objects are included, so a leftover assembly cannot hide by being switched off.
    EXPECT_TRUE(w.scene().FindObjectsOfType<SmoothPart>(true).empty());
}

TEST(ModelAssembly, ADowngradeDuringAssemblyReplacesTheHalfBuiltModel) {
    RunnerWorld w;
    Rig rig(w);
    // The 3-unit gap keeps the marbles in the air long enough for the loss to hit a half-built
    // machine.
    ModelKit level0(w, "Level0", 4, 4, 3.0f), level1(w, "Level1", 20, 20, 3.0f);
    Player02& p = *rig.player;
    // Level 0 needs a threshold above zero here: the count drops to 10 - 7 = 3, and only a count
    // below 5 makes the player give up level 1.
    p.machineOrder = {5, 10};
    p.machineModels = {level0.assembly, level1.assembly};
    p.machinePos = {&p.transform(), &p.transform()};
    p.CollectMagnets(10);
    w.Seconds(0.2);  // still gliding
    p.PlusMagnetCount(7);  // 3 is below the threshold of level 0
    ASSERT_EQ(p.upgradeCount, 0);
    w.Seconds(4.0);
    auto shown = rig.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->gameObject().name, "Level0");
}

}  // namespace
}  // namespace magnetar::testing
