// Vibration feedback: the game's tap kinds played on the haptics service, once or as a timed series.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/services/haptics.hpp"

namespace magnetar {

enum class HapticTypes : int32_t { LightImpact = 0, MediumImpact = 1, HeavyImpact = 2, Failure = 3, Success = 4 };

template <>
struct EnumNames<HapticTypes> {
    static constexpr std::array names{"LightImpact", "MediumImpact", "HeavyImpact", "Failure", "Success"};
};

/// Sits on the game manager's object. On an unsupported device every request is dropped.
class TapticManager : public Component {
    MAGNETAR_COMPONENT(TapticManager)
public:
    /// `count` taps of `type`, `delay` seconds apart (0: one per frame; negative counts as 0).
    void Impact(HapticTypes type, float delay, int count);
    /// Success: five light taps 0.1 s apart; Failure: one failure tap; others: nothing.
    void ImpactPattern(HapticTypes type);
    /// The preset a kind plays; values outside the enumeration play the light impact.
    static HapticPreset GetType(HapticTypes type);

    static void Fields(FieldTable<TapticManager>&) {}

private:
    Coroutine _Impact(HapticTypes type, float delay, int count);
};

}  // namespace magnetar
