// Registers every game component type so scene and template files find them by name.
#pragma once

namespace magnetar {

class Engine;

/// Call once after the engine and the platform modules are installed, before loading a game scene.
void InstallGame(Engine& engine);

/// Every engine module, in the order their scene systems must run (UI draws after the 3D view),
/// then the game types: what the program, the tools and whole-game tests install.
void InstallAll(Engine& engine);

}  // namespace magnetar
