// The running player: magnet count, upgrade level and machine model, gun switch, phase flags, loss.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class Movement;
class ModelMagnets;
class Gun;
class ParticleSystem;
class Text;

/// One per scene, a child of "HolderPlayer" (which carries Movement) during the run.
/// The three machine lists are parallel: level i needs at least machineOrder[i] magnets and shows
/// machineModels[i] placed at machinePos[i]; level 0 comes first.
class Player02 : public Component {
    MAGNETAR_COMPONENT(Player02)
public:
    /// The live player: the cached one, or the first active one in the scene (cached), or nullptr.
    static Player02* MyInstance();

    Ref<Movement> movement;
    Ref<Text> magnetCountText;                   ///< shows magnetCount as plain decimal text
    std::vector<Ref<GameObject>> machineModels;  ///< templates (an assembly that builds the model)
    std::vector<Ref<Transform>> machinePos;
    std::vector<int32_t> machineOrder;           ///< magnet-count threshold of each level
    std::vector<Ref<Transform>> myTargetPos;     ///< waypoints of a magnet flying to the player
    Ref<Transform> expPos;
    Ref<Transform> arrowPos;                     ///< not used by the game's code
    int32_t magnetCount = 0;
    int32_t upgradeCount = 0;                    ///< index into the machine lists
    Ref<GameObject> currentModel;                ///< the model shown now; set by the model itself
    Ref<GameObject> expObject;                   ///< loss effect template
    Ref<GameObject> arrowObject;                 ///< running-phase arrow template
    Ref<GameObject> arrowObject02;               ///< arena arrow template
    Ref<ParticleSystem> collectParticle;         ///< played by a pickup that reaches the player
    float waitShoot = 0;                         ///< seconds between two shots
    float waitDestroy = 0;                       ///< lifetime of a running-phase arrow, seconds
    bool shooting = false;
    bool runningState = false;
    bool endingState = false;
    bool endingState02 = false;
    bool enumrating = false;
    bool enumrating02 = false;
    bool movingPosTrue = false;
    bool checkingPlaying = false;
    Ref<Transform> movingPos;
    Ref<ModelMagnets> modelMagnets;              ///< the marbles of the current model: the body
    Ref<Gun> myGun;
    int32_t dyingPercent = 0;
    bool endingTip = false;
    bool tipping = false;
    int32_t percentCount = 0;
    int32_t percentFull = 0;
    float percent02 = 0;
    Ref<GameObject> canvasObject;                ///< the canvas above the player with the count

    /// The player loses `count` magnets (despite the name). Below zero clamps to 0 and starts the
    /// losing sequence; then the text is updated and LowUpgrade runs.
    void PlusMagnetCount(int count);
    /// A collected magnet (or several): count, then text, then CheckUpgrade. Negative counts add nothing.
    void CollectMagnets(int count);
    /// Writes magnetCount as plain decimal text into the count label.
    void ShowCount();
    /// After a rise: climbs at most one level; the first level of 1 or more switches the gun on.
    void CheckUpgrade();
    /// After a fall: gives up a level only when the count is below the threshold of a lower one.
    void LowUpgrade();

    // Arena sequences: arena entry and the winning side arrive with the arena.
    void EndingStart();
    void WinStart();
    Coroutine Winning();
    void Win();
    /// Starts the losing sequence (once per play).
    void Lose();
    /// Marbles fall off, one second later the state becomes GameOver and the game-over screen follows.
    Coroutine Losing();
    /// One running-phase shot, then a pause of waitShoot seconds.
    Coroutine ShootingCoroutine();
    Coroutine ShootingCoroutine02();

    void Start() override;
    void Update() override;

    static void Fields(FieldTable<Player02>& t);

private:
    int LevelCount() const;
    void ChangeModel(int level);
    void SwitchGunOn();
    /// The arena frame: walking to stand positions, arena shots, tips (arrives with the arena).
    void ArenaFrame();
    /// The first touch in the arena lets the enemy machine open fire (arrives with the arena).
    void StartEnemyFire();
    /// Losing, first step: gives the body's marbles physics so they fall off.
    void ScatterBody();
    void DestroyBody();

    static inline Ref<Player02> instance;
    Ref<GameObject> assembly_;  // the model being assembled right now, if any
    bool losing_ = false;
};

}  // namespace magnetar
