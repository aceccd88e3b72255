/*
 * Puts the engine modules and the game's own types in place before a scene is loaded. InstallAll
 * runs the modules in a fixed order and ends with InstallGame, which fills the type and method
 * registries and can also be called alone once the modules are there.
 */
#include "game/install.hpp"

#include "game/flow/coin_manager.hpp"
#include "game/flow/file_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/level_shortcuts.hpp"
#include "game/flow/scene_loader.hpp"
#include "game/flow/taptic_manager.hpp"
#include "game/runner/register.hpp"
#include "game/screens/game_over_panel.hpp"
#include "game/screens/home_panel.hpp"
#include "game/screens/hud_panel.hpp"
#include "game/screens/panel_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input_module.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/methods.hpp"
#include "platform/ui/ui_system.hpp"

namespace magnetar {

void InstallGame(Engine& /*engine*/) {
    // A new flow component has to join this list, or scene and template files cannot create it by
    // name.
    Register<GameManager, PanelManager, LevelManager, CoinManager, TapticManager, FileManager, LevelShortcutKeys,
             SceneLoader>();
    Register<HomePanel, HUDPanel, GameOverPanel>();
    // Button actions bound by name in the game scene.
    RegisterMethod<HomePanel>("Play", &HomePanel::Play);
    // The scene refers to the string, not the C++ name: the method can be renamed freely, but
    // changing the string cuts the button off from its action.
    RegisterMethod<GameOverPanel>("Replay", &GameOverPanel::Replay);
    RegisterRunnerTypes();
}

void InstallAll(Engine& engine) {
    InstallInput(engine);
    InstallPhysics(engine);
    InstallRender(engine);
    InstallAnim(engine);  // particles draw over the 3D view and under the UI
    InstallUi(engine);
    InstallGame(engine);
}

}  // namespace magnetar
