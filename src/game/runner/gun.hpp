// The player's gun: registers with the player and travels to the mount of each new machine model.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class Player02;

/// Starts inactive under the player; the first upgrade switches it on. Its looks, aiming and
/// muzzle effects come with the gun gates.
class Gun : public Component {
    MAGNETAR_COMPONENT(Gun)
public:
    Ref<Transform> InsPos;              ///< where arrows are spawned
    bool movingPos = false;             ///< travelling to `movingTransfromPos`
    float speed = 0;                    ///< travel speed, world units per second
    Ref<Player02> player02;
    Ref<Transform> movingTransfromPos;  ///< the gun mount on the current machine model

    void Start() override;
    void Update() override;

    static void Fields(FieldTable<Gun>& t);
};

}  // namespace magnetar
