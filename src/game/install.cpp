#include "game/install.hpp"

#include "game/flow/coin_manager.hpp"
#include "game/flow/file_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/taptic_manager.hpp"
#include "game/screens/panel_manager.hpp"

#if __has_include("game/runner/register.hpp")
#include "game/runner/register.hpp"
#define MAGNETAR_HAS_RUNNER_TYPES 1
#endif

namespace magnetar {

void InstallGame(Engine& /*engine*/) {
    Register<GameManager, PanelManager, LevelManager, CoinManager, TapticManager, FileManager>();
#ifdef MAGNETAR_HAS_RUNNER_TYPES
    RegisterRunnerTypes();
#endif
}

}  // namespace magnetar
