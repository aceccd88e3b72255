// The player's holder: carries the running player forward along the track while the game is in Play.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class Player02;

/// Sits on "HolderPlayer", the player's parent during the run.
class Movement : public Component {
    MAGNETAR_COMPONENT(Movement)
public:
    Ref<Player02> player02;  ///< not read by the holder itself
    float moveSpeed = 0;     ///< forward speed of the run, world units per second
    float moveSpeed02 = 0;   ///< walking speed to the arena stand positions, world units per second

    void Update() override;

    static void Fields(FieldTable<Movement>& t);
};

}  // namespace magnetar
