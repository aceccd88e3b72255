/*
 * Registers the animation components and adds a factory that gives a scene its ParticleWorld.
 */
#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"

namespace magnetar {

void InstallAnim(Engine& engine) {
    Register<Animator, ParticleSystem>();
    engine.AddSystemFactory([](Scene& s) { s.AddSystem(std::make_unique<ParticleWorld>(s)); });
}

}  // namespace magnetar
