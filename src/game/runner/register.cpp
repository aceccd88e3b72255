/*
 * Adds the runner's components to the type registry in one call; a new component must join this
 * list before data files can name it.
 */
#include "game/runner/register.hpp"

#include "game/runner/controller_follow_finger.hpp"
#include "game/runner/gun.hpp"
#include "game/runner/machine_model.hpp"
#include "game/runner/movement.hpp"
#include "game/runner/player02.hpp"
#include "game/runner/track_layout.hpp"

namespace magnetar {

void RegisterRunnerTypes() {
    Register<Player02, Movement, ControllerFollowFinger, ModelMagnets, SmoothPart, MovingTarget, Gun, TrackLayout>();
}

}  // namespace magnetar
