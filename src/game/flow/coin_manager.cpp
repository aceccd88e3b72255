/*
 * Adds a coin amount to the play's counter, the stored setting or both, and raises the
 * notification last, so listeners read the new sums.
 */
#include "game/flow/coin_manager.hpp"

#include <limits>

#include "platform/services/settings.hpp"

namespace magnetar {

namespace {

constexpr const char* kCoin = "Coin";

template <class T>
T SaturatingAdd(T a, T b) {
    T out;
    // A sum overflows only when both operands share a sign, so b alone picks the limit: the
    // maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return out;
}

}  // namespace

std::int64_t CoinManager::GetTotalCoin() const { return Settings::Current().GetInt64(kCoin, 0); }

void CoinManager::UpdateCoin(int coin, bool increase, bool save) {
    if (increase) levelCoin = SaturatingAdd(levelCoin, coin);
    if (save) Settings::Current().SetInt64(kCoin, SaturatingAdd<std::int64_t>(GetTotalCoin(), coin));
    UpdateCoinText.Raise();
}

}  // namespace magnetar
