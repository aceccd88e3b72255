// The coin wallet: coins of the current play and the stored total under "Coin".
#pragma once

#include <cstdint>

#include "game/flow/notification.hpp"
#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// Sits on the game manager's object. The total is stored as a 64-bit value so it cannot wrap.
class CoinManager : public Component {
    MAGNETAR_COMPONENT(CoinManager)
public:
    /// Raised after every UpdateCoin; class-wide, so it outlives scene reloads (unsubscribe on disable).
    static inline Notification UpdateCoinText;

    int LevelCoin() const { return levelCoin; }
    int Multiplier() const { return multiplier; }
    void SetMultiplier(int value) { multiplier = value; }

    /// The stored "Coin" total, 0 when absent.
    std::int64_t GetTotalCoin() const;
    /// Adds `coin` to this play's coins when `increase`, to the stored total when `save`;
    /// both sums saturate instead of wrapping. Raises UpdateCoinText whatever the flags.
    void UpdateCoin(int coin, bool increase, bool save);

    static void Fields(FieldTable<CoinManager>&) {}

private:
    int levelCoin = 0;
    int multiplier = 1;
};

}  // namespace magnetar
