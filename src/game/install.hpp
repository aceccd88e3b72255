// Registers every game component type so scene and template files find them by name.
#pragma once

namespace magnetar {

class Engine;

/// Call once after the engine and the platform modules are installed, before loading a game scene.
void InstallGame(Engine& engine);

}  // namespace magnetar
