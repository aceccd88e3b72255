// Game-facing haptic feedback: five presets sent to a swappable backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace magnetar {

enum class HapticPreset { LightImpact, MediumImpact, HeavyImpact, Failure, Success };

/// "light_impact", "medium_impact", ... for logs.
std::string_view HapticPresetName(HapticPreset preset);

/// Something that can play the presets (a rumble device, a recorder, nothing).
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual bool Supported() const = 0;
    virtual void Play(HapticPreset preset) = 0;
};

/// No device: unsupported; the first Play logs that haptics are unavailable, later ones are
/// silent no-ops.
class NullHaptics final : public HapticsBackend {
public:
    bool Supported() const override { return false; }
    void Play(HapticPreset preset) override;

private:
    bool reported_ = false;
};

/// Records every preset played, for tests. Each entry is stamped by the clock given at
/// construction, or by a counter 0, 1, 2, ... when there is none.
class RecordingHaptics final : public HapticsBackend {
public:
    struct Entry {
        HapticPreset preset;
        double stamp;
    };
    explicit RecordingHaptics(std::function<double()> clock = {}, bool supported = true);

    bool Supported() const override { return supported_; }
    void Play(HapticPreset preset) override;
    const std::vector<Entry>& Played() const { return played_; }

private:
    std::function<double()> clock_;
    bool supported_;
    std::vector<Entry> played_;
};

/// The process-wide haptics, a NullHaptics until a backend is set.
class Haptics {
public:
    /// Takes ownership; nullptr goes back to NullHaptics. The previous backend is destroyed.
    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
    static bool Supported();
    static void Play(HapticPreset preset);
};

}  // namespace magnetar
