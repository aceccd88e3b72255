/*
 * Hands the gun to the player on Start, then glides it towards the mount that SmoothPart picks:
 * that code sets movingTransfromPos and movingPos, and Update clears movingPos on arrival.
 */
#include "game/runner/gun.hpp"

#include "game/runner/player02.hpp"
#include "platform/core/time.hpp"

namespace magnetar {

void Gun::Start() {
    player02 = Player02::MyInstance();
    if (Player02* player = player02.Get()) player->myGun = this;
}

void Gun::Update() {
    if (!movingPos) return;
    Transform* mount = movingTransfromPos.Get();
    if (!mount) {
        movingPos = false;  // the model with the mount is gone; stay where we are
        return;
    }
    Transform& self = transform();
    self.SetPosition(math::MoveTowards(self.position(), mount->position(), speed * Time::deltaTime));
    // Distance is measured after the step, so the gun stops as soon as it is under 0.1 units away,
    // without snapping.
    if (math::Distance(self.position(), mount->position()) < 0.1f) movingPos = false;
}

void Gun::Fields(FieldTable<Gun>& t) {
    t.add("InsPos", &Gun::InsPos)
        .add("movingPos", &Gun::movingPos)
        .add("speed", &Gun::speed)
        .add("player02", &Gun::player02)
        .add("movingTransfromPos", &Gun::movingTransfromPos);
}

}  // namespace magnetar
