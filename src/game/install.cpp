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
#include "platform/ui/methods.hpp"

namespace magnetar {

void InstallGame(Engine& /*engine*/) {
    Register<GameManager, PanelManager, LevelManager, CoinManager, TapticManager, FileManager, LevelShortcutKeys,
             SceneLoader>();
    Register<HomePanel, HUDPanel, GameOverPanel>();
    // Button actions bound by name in the game scene.
    RegisterMethod<HomePanel>("Play", &HomePanel::Play);
    RegisterMethod<GameOverPanel>("Replay", &GameOverPanel::Replay);
    RegisterRunnerTypes();
}

}  // namespace magnetar
