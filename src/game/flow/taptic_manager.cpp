/*
 * Turns a tap request into a coroutine that maps the game's kind to a haptics preset and plays it
 * as a spaced series, with support checked once before the series starts.
 */
#include "game/flow/taptic_manager.hpp"

#include <algorithm>

namespace magnetar {

void TapticManager::Impact(HapticTypes type, float delay, int count) {
    if (!Haptics::Supported()) return;
    StartCoroutine(_Impact(type, delay, count));
}

Coroutine TapticManager::_Impact(HapticTypes type, float delay, int count) {
    const float wait = std::max(0.0f, delay);
    for (int i = 0; i < count; ++i) {
        // Plays before waiting, so the first tap comes without delay; five taps 0.1 s apart span
        // about 0.4 s. A count of 0 or less plays nothing.
        Haptics::Play(GetType(type));
        co_await WaitSeconds{wait};
    }
}

void TapticManager::ImpactPattern(HapticTypes type) {
    if (type == HapticTypes::Success)
        Impact(HapticTypes::LightImpact, 0.1f, 5);
    else if (type == HapticTypes::Failure)
        Impact(HapticTypes::Failure, 0, 1);
}

HapticPreset TapticManager::GetType(HapticTypes type) {
    switch (type) {
        case HapticTypes::MediumImpact: return HapticPreset::MediumImpact;
        case HapticTypes::HeavyImpact: return HapticPreset::HeavyImpact;
        case HapticTypes::Failure: return HapticPreset::Failure;
        case HapticTypes::Success: return HapticPreset::Success;
        default: return HapticPreset::LightImpact;
    }
}

}  // namespace magnetar
