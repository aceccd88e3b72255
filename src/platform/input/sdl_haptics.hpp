// Haptics backend that plays the presets as SDL rumble on a game controller or haptic device.
#pragma once

#include <cstdint>

#include "platform/services/haptics.hpp"

namespace magnetar {

/// Opens SDL's controller and haptic subsystems (no window needed) and rumbles the first device
/// that can. Rescans when the SDL event pump reports a device plugged in or out.
class SdlHaptics final : public HapticsBackend {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    /// True only while a rumble-capable controller or haptic device is connected.
    bool Supported() const override;
    void Play(HapticPreset preset) override;

    /// Strength 0..1 and length in milliseconds of a preset.
    struct Pulse {
        float low, high;
        std::uint32_t ms;
    };
    static Pulse PulseOf(HapticPreset preset);

private:
    void Refresh() const;
    void Close() const;

    bool initialised_ = false;
    mutable void* controller_ = nullptr;  // SDL_GameController*
    mutable void* haptic_ = nullptr;      // SDL_Haptic*
    mutable std::uint64_t seenGeneration_ = ~std::uint64_t{0};
};

}  // namespace magnetar
