/*
 * Builds a machine model from gliding marbles. SmoothPart::Start sends the marbles off, clones the
 * finished model, and points the player and the gun at that clone. A MovingTarget then moves its
 * marble and, on arrival, raises the owner's index and calls CheckIndex. Once index reaches
 * realIndex, the clone is activated and the assembly is destroyed.
 */
#include "game/runner/machine_model.hpp"

#include "game/runner/gun.hpp"
#include "game/runner/player02.hpp"
#include "platform/core/time.hpp"

namespace magnetar {

void ModelMagnets::Fields(FieldTable<ModelMagnets>& t) {
    t.add("models", &ModelMagnets::models).add("gunPos", &ModelMagnets::gunPos);
}

void MovingTarget::Update() {
    if (!move) return;
    Transform* goal = target.Get();
    if (!goal) {
        // A destination that went away leaves the marble where it is rather than gliding to nowhere.
        move = false;
        return;
    }
    Transform& self = transform();
    self.SetPosition(math::MoveTowards(self.position(), goal->position(), speed * Time::deltaTime));
    if (math::Distance(self.position(), goal->position()) >= 0.1f) return;
    // Cleared before the owner is told, so this marble is not counted twice while the component
    // awaits removal.
    move = false;
    if (SmoothPart* owner = smoothPart.Get()) {
        owner->index += 1;
        owner->CheckIndex();
    }
    Destroy(this);
}

void MovingTarget::Fields(FieldTable<MovingTarget>& t) {
    t.add("smoothPart", &MovingTarget::smoothPart)
        .add("target", &MovingTarget::target)
        .add("speed", &MovingTarget::speed)
        .add("move", &MovingTarget::move);
}

void SmoothPart::Start() {
    // The count begins at 5, so with 8 gliding marbles the third arrival brings it to 8 and shows
    // the model. With 1 to 6 marbles the first arrival is enough.
    index = 5;
    StartGliding();
    if (const GameObject* finished = model.Get()) {
        // The clone becomes a sibling of the assembly rather than its child, so destroying the
        // assembly leaves the model standing.
        Transform* parent = transform().parent();
        modelMagnets = Instantiate(*finished, transform().position(), math::Identity(), parent);
    }
    GameObject* clone = modelMagnets.Get();
    ModelMagnets* parts = clone ? clone->GetComponent<ModelMagnets>() : nullptr;
    if (Player02* player = Player02::MyInstance()) {
        if (Gun* gun = player->myGun.Get(); gun && parts) {
            gun->movingTransfromPos = parts->gunPos;
            gun->movingPos = true;
        }
        // Assigned even when null, so no reference to the previous model's parts is kept.
        player->currentModel = clone;
        player->modelMagnets = parts;
    }
    // With no gliding marble no arrival would ever come, and the model would stay hidden for good.
    if (realIndex == 0) CheckIndex();
}

void SmoothPart::StartGliding() {
    for (size_t i = 0; i < marbleObject.size(); ++i) {
        GameObject* marble = marbleObject[i].Get();
        MovingTarget* glide = marble ? marble->GetComponent<MovingTarget>() : nullptr;
        GameObject* place = i < marbleMoving.size() ? marbleMoving[i].Get() : nullptr;
        if (!glide || !place) continue;  // a marble without a destination stays put and is not waited for
        glide->target = &place->transform();
        glide->move = true;
        glide->smoothPart = this;
        realIndex += 1;
    }
}

void SmoothPart::CheckIndex() {
    if (once || index < realIndex) return;
    if (GameObject* clone = modelMagnets.Get()) {
        clone->SetActive(true);
        clone->transform().SetLocalEulerAngles(Vec3(0));
    }
    Destroy(&gameObject());
    // Other marbles can still arrive in the same frame, since the object lives until the frame
    // ends; this flag turns them away.
    once = true;
}

void SmoothPart::Fields(FieldTable<SmoothPart>& t) {
    t.add("marbleObject", &SmoothPart::marbleObject)
        .add("marbleMoving", &SmoothPart::marbleMoving)
        .add("model", &SmoothPart::model)
        .add("index", &SmoothPart::index)
        .add("realIndex", &SmoothPart::realIndex)
        .add("once", &SmoothPart::once)
        .add("modelMagnets", &SmoothPart::modelMagnets);
}

}  // namespace magnetar
