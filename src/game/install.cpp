#include "game/install.hpp"

#include "game/flow/coin_manager.hpp"
#include "game/flow/file_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/level_shortcuts.hpp"
#include "game/flow/taptic_manager.hpp"
#include "game/runner/register.hpp"
#include "game/screens/panel_manager.hpp"

namespace magnetar {

void InstallGame(Engine& /*engine*/) {
    Register<GameManager, PanelManager, LevelManager, CoinManager, TapticManager, FileManager, LevelShortcutKeys>();
    RegisterRunnerTypes();
}

}  // namespace magnetar
