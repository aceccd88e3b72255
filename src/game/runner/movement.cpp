/*
 * Moves its object along its own forward axis by moveSpeed times the frame time, and only in Play:
 * at speed 6 a 0.02 s frame adds 0.12 units.
 */
#include "game/runner/movement.hpp"

#include "game/flow/game_manager.hpp"
#include "game/runner/player02.hpp"
#include "platform/core/time.hpp"

namespace magnetar {

void Movement::Update() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play) return;
    transform().Translate(Vec3(0, 0, moveSpeed * Time::deltaTime), Space::Self);
}

void Movement::Fields(FieldTable<Movement>& t) {
    t.add("player02", &Movement::player02).add("moveSpeed", &Movement::moveSpeed).add("moveSpeed02", &Movement::moveSpeed02);
}

}  // namespace magnetar
