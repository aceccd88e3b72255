/*
 * Sends haptic requests to one process-wide backend that can be swapped at run time. The static
 * Haptics calls forward to the object in a single slot, which starts as a NullHaptics and gets a
 * new one whenever null is set, so forwarding needs no null check. The slot has no lock, so a swap
 * must not overlap a call from another thread.
 */
#include "platform/services/haptics.hpp"

#include <string>

#include "platform/services/log.hpp"

namespace magnetar {

namespace {

std::unique_ptr<HapticsBackend>& Backend() {
    // The slot itself is never freed, so feedback requested while other statics are being
    // destroyed still finds a backend.
    static auto* backend = new std::unique_ptr<HapticsBackend>(std::make_unique<NullHaptics>());
    return *backend;
}

}  // namespace

std::string_view HapticPresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::LightImpact: return "light_impact";
        case HapticPreset::MediumImpact: return "medium_impact";
        case HapticPreset::HeavyImpact: return "heavy_impact";
        case HapticPreset::Failure: return "failure";
        case HapticPreset::Success: return "success";
    }
    return "unknown";
}

void NullHaptics::Play(HapticPreset preset) {
    if (reported_) return;
    reported_ = true;
    Log::Info("haptics: no rumble device; '" + std::string(HapticPresetName(preset)) +
              "' and later feedback will be skipped");
}

RecordingHaptics::RecordingHaptics(std::function<double()> clock, bool supported)
    : clock_(std::move(clock)), supported_(supported) {}

void RecordingHaptics::Play(HapticPreset preset) {
    // The size is read before the push, so the first entry without a clock gets 0.
    const double stamp = clock_ ? clock_() : static_cast<double>(played_.size());
    played_.push_back({preset, stamp});
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    Backend() = backend ? std::move(backend) : std::make_unique<NullHaptics>();
}

bool Haptics::Supported() { return Backend()->Supported(); }

void Haptics::Play(HapticPreset preset) { Backend()->Play(preset); }

}  // namespace magnetar
