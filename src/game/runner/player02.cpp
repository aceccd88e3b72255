/*
 * Keeps the magnet count and derives the machine level, the gun and the loss from it.
 * CollectMagnets raises the count and may climb through CheckUpgrade; PlusMagnetCount lowers it
 * and may end in Lose or drop through LowUpgrade. Both level checks go through ChangeModel, which
 * clones an assembly whose SmoothPart later fills in currentModel and modelMagnets. Update fires
 * shots during the run, and the losing sequence works on the marbles listed in modelMagnets.
 */
#include "game/runner/player02.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "game/flow/game_manager.hpp"
#include "game/runner/gun.hpp"
#include "game/runner/machine_model.hpp"
#include "game/runner/movement.hpp"
#include "game/screens/panel_manager.hpp"
#include "platform/anim/particles.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/text.hpp"

namespace magnetar {
namespace {
/// Hides at once and destroys at the end of the frame: a model being replaced must not start or show again.
void Discard(GameObject* go) {
    if (!go) return;
    go->SetActive(false);
    Destroy(go);
}

// Clamps before narrowing, because the cast alone could wrap: -2 becomes 0, and anything above
// 2147483647 stays at that limit.
int32_t SaturatedCount(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Searches the scene only while the cached reference is empty. The result can be nullptr, so
// callers test it.
Player02* Player02::MyInstance() {
    if (!instance) instance = FindObjectOfType<Player02>();
    return instance.Get();
}

void Player02::Start() {
    runningState = true;
    ShowCount();  // a scene whose label text and start count disagree would show a wrong number until the first change
}

void Player02::Update() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play) return;
    if (checkingPlaying && Input::GetMouseButton(0)) {
        StartEnemyFire();
        checkingPlaying = false;
    }
    // The running phase returns early, so endingState has no effect until runningState is cleared.
    if (runningState) {
        // enumrating stays set through the pause after a shot, which keeps this per-frame check
        // from starting overlapping coroutines.
        if (shooting && myGun && !enumrating) StartCoroutine(ShootingCoroutine());
        return;
    }
    if (endingState) ArenaFrame();
}

void Player02::PlusMagnetCount(int count) {
    if (const GameObject* effect = expObject.Get()) {
        const Vec3 at = expPos ? expPos->position() : transform().position();
        Instantiate(*effect, at, math::Identity());
    }
    // 64-bit on purpose: a huge loss (or a negative one) must not wrap the 32-bit count.
    const int64_t next = static_cast<int64_t>(magnetCount) - count;
    magnetCount = SaturatedCount(next);
    // Tests the unclamped value: 3 magnets minus 5 gives -2 and loses, while 3 minus 3 leaves 0
    // and the run goes on.
    if (next < 0) Lose();
    ShowCount();
    LowUpgrade();
}

void Player02::CollectMagnets(int count) {
    if (count <= 0) return;
    magnetCount = SaturatedCount(static_cast<int64_t>(magnetCount) + count);
    ShowCount();
    CheckUpgrade();
}

void Player02::ShowCount() {
    if (Text* label = magnetCountText.Get()) label->text = std::to_string(magnetCount);
}

int Player02::LevelCount() const {
    // Lists of unequal length are a scene fault; only levels present in all three can be used.
    return static_cast<int>(std::min({machineModels.size(), machinePos.size(), machineOrder.size()}));
}

void Player02::CheckUpgrade() {
    const int n = LevelCount();
    if (upgradeCount >= n) return;
    // Takes the first higher level whose threshold is met, then stops. With machineOrder 0, 10, 25
    // and a jump from 5 to 30, level 0 becomes 1; level 2 waits for the next call. The max keeps a
    // negative upgradeCount from giving a negative index.
    for (int i = std::max(upgradeCount + 1, 0); i < n; ++i) {
        if (magnetCount >= machineOrder[static_cast<size_t>(i)]) {
            upgradeCount = i;
            ChangeModel(i);
            break;
        }
    }
    if (upgradeCount >= 1 && !shooting) SwitchGunOn();
}

void Player02::LowUpgrade() {
    if (upgradeCount <= 0) return;
    // Searches downwards from the level below and compares with that level's threshold, not the
    // current one's. With machineOrder 0, 10, 25 at level 2, a count of 20 keeps the level, while
    // 8 is under 10 and drops to level 1. The min keeps the index inside all three lists.
    for (int i = std::min(upgradeCount - 1, LevelCount() - 1); i >= 0; --i) {
        if (machineOrder[static_cast<size_t>(i)] > magnetCount) {
            upgradeCount = i;
            ChangeModel(i);
            return;
        }
    }
}

// Expects level in 0 to LevelCount() - 1, which both callers ensure, as the lists are indexed
// unchecked. A missing template still removes the old model; a missing place falls back to the
// player's own transform.
void Player02::ChangeModel(int level) {
    Discard(currentModel.Get());
    // A model still being assembled would otherwise finish later and stand beside the new one.
    Discard(assembly_.Get());
    assembly_ = nullptr;
    const GameObject* model = machineModels[static_cast<size_t>(level)].Get();
    if (!model) return;
    const Transform* place = machinePos[static_cast<size_t>(level)].Get();
    const Transform& at = place ? *place : transform();
    assembly_ = Instantiate(*model, at.position(), at.rotation(), &transform());
}

void Player02::SwitchGunOn() {
    shooting = true;
    if (Gun* gun = myGun.Get()) gun->gameObject().SetActive(true);
}

// Holds enumrating for waitShoot seconds even when nothing could be spawned, so the pause sets the
// firing rate: 0.5 gives about two shots a second.
Coroutine Player02::ShootingCoroutine() {
    enumrating = true;
    const Gun* gun = myGun.Get();
    if (const GameObject* arrow = arrowObject.Get(); arrow && gun) {
        const Transform& muzzle = gun->InsPos ? *gun->InsPos : gun->transform();
        Instantiate(*arrow, muzzle.position(), math::Identity());
    }
    co_await WaitSeconds{waitShoot};
    enumrating = false;
}

Coroutine Player02::ShootingCoroutine02() { co_return; }

void Player02::EndingStart() {}
void Player02::WinStart() { StartCoroutine(Winning()); }
Coroutine Player02::Winning() { co_return; }
void Player02::Win() {}
void Player02::ArenaFrame() {}
void Player02::StartEnemyFire() {}

void Player02::Lose() {
    // One losing sequence per play: a second one would report the same loss again.
    if (losing_) return;
    losing_ = true;
    StartCoroutine(Losing());
}

Coroutine Player02::Losing() {
    ScatterBody();
    co_await WaitSeconds{1.0f};
    DestroyBody();
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    gm->gameState = GameState::GameOver;
    if (PanelManager* panels = gm->panelManager.Get()) {
        // The panel manager runs both switches: the HUD is hidden with zero delay and the
        // game-over panel appears after 0.4 s.
        panels->StartCoroutine(panels->_ChangeState(panels->hudPanel, false, 0));
        panels->StartCoroutine(panels->_ChangeState(panels->gameOverPanel, true, 0.4f));
    }
}

void Player02::ScatterBody() {
    const ModelMagnets* body = modelMagnets.Get();
    if (!body) return;
    for (const Ref<GameObject>& m : body->models) {
        GameObject* marble = m.Get();
        if (!marble) continue;
        // Added without checking for existing ones, so this relies on running once, as the guard
        // in Lose arranges.
        marble->AddComponent<Rigidbody>();
        marble->AddComponent<SphereCollider>();
    }
}

void Player02::DestroyBody() {
    if (const ModelMagnets* body = modelMagnets.Get())
        for (const Ref<GameObject>& marble : body->models) Destroy(marble.Get());
}

// losing_ and assembly_ are left out: they are run-time state that this table does not expose to
// data files.
void Player02::Fields(FieldTable<Player02>& t) {
    t.add("movement", &Player02::movement)
        .add("magnetCountText", &Player02::magnetCountText)
        .add("machineModels", &Player02::machineModels)
        .add("machinePos", &Player02::machinePos)
        .add("machineOrder", &Player02::machineOrder)
        .add("myTargetPos", &Player02::myTargetPos)
        .add("expPos", &Player02::expPos)
        .add("arrowPos", &Player02::arrowPos)
        .add("magnetCount", &Player02::magnetCount)
        .add("upgradeCount", &Player02::upgradeCount)
        .add("currentModel", &Player02::currentModel)
        .add("expObject", &Player02::expObject)
        .add("arrowObject", &Player02::arrowObject)
        .add("arrowObject02", &Player02::arrowObject02)
        .add("collectParticle", &Player02::collectParticle)
        .add("waitShoot", &Player02::waitShoot)
        .add("waitDestroy", &Player02::waitDestroy)
        .add("shooting", &Player02::shooting)
        .add("runningState", &Player02::runningState)
        .add("endingState", &Player02::endingState)
        .add("endingState02", &Player02::endingState02)
        .add("enumrating", &Player02::enumrating)
        .add("enumrating02", &Player02::enumrating02)
        .add("movingPosTrue", &Player02::movingPosTrue)
        .add("checkingPlaying", &Player02::checkingPlaying)
        .add("movingPos", &Player02::movingPos)
        .add("modelMagnets", &Player02::modelMagnets)
        .add("myGun", &Player02::myGun)
        .add("dyingPercent", &Player02::dyingPercent)
        .add("endingTip", &Player02::endingTip)
        .add("tipping", &Player02::tipping)
        .add("percentCount", &Player02::percentCount)
        .add("percentFull", &Player02::percentFull)
        .add("percent02", &Player02::percent02)
        .add("canvasObject", &Player02::canvasObject);
}

}  // namespace magnetar
