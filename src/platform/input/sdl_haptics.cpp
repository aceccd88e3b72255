/*
 * Plays haptic presets on at most one open SDL device, preferring a game controller over a plain
 * haptic device. Play() goes through Supported(), which calls Refresh(), so devices are opened
 * lazily and reopened only after the device generation from the event pump has changed. The
 * handles are mutable because this rescan happens inside const queries.
 */
#include "platform/input/sdl_haptics.hpp"

#include <algorithm>
#include <string>

#include <SDL.h>

#include "platform/input/sdl_input.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

Uint16 Strength(float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); }
}  // namespace

SdlHaptics::SdlHaptics() {
    initialised_ = SDL_InitSubSystem(kSubsystems) == 0;
    if (!initialised_) Log::Warn(std::string("haptics: SDL controller/haptic init failed: ") + SDL_GetError());
}

SdlHaptics::~SdlHaptics() {
    // Handles must be closed while their subsystems are still running, and the quit is made only
    // to balance an init that succeeded.
    Close();
    if (initialised_) SDL_QuitSubSystem(kSubsystems);
}

SdlHaptics::Pulse SdlHaptics::PulseOf(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::LightImpact: return {0.25f, 0.15f, 40};
        case HapticPreset::MediumImpact: return {0.5f, 0.35f, 60};
        case HapticPreset::HeavyImpact: return {0.9f, 0.7f, 90};
        case HapticPreset::Failure: return {0.8f, 0.3f, 260};
        case HapticPreset::Success: return {0.3f, 0.6f, 150};
    }
    // Reached only for a value outside the enumeration; the result is a pulse of no strength and
    // no length.
    return {0, 0, 0};
}

void SdlHaptics::Close() const {
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    controller_ = haptic_ = nullptr;
}

void SdlHaptics::Refresh() const {
    if (!initialised_) return;
    const std::uint64_t generation = SdlDeviceGeneration();
    // The seen value starts at the largest 64-bit number while the counter starts at 0, so the
    // first call does scan.
    if (generation == seenGeneration_) return;
    // Recorded before the scan, so a scan that finds nothing is not repeated on every call, only
    // after the next device change.
    seenGeneration_ = generation;
    Close();
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) controller_ = c;
        else if (c) SDL_GameControllerClose(c);
    }
    // The haptic scan runs only without a rumbling controller, so the two handles are never both
    // set.
    if (controller_) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        // SDL needs a successful rumble init before SDL_HapticRumblePlay, so a device that fails
        // it is closed and the search goes on.
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
        else if (h) SDL_HapticClose(h);
    }
}

bool SdlHaptics::Supported() const {
    Refresh();
    return controller_ != nullptr || haptic_ != nullptr;
}

void SdlHaptics::Play(HapticPreset preset) {
    if (!Supported()) return;
    const Pulse p = PulseOf(preset);
    if (controller_) {
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), Strength(p.low), Strength(p.high), p.ms);
    } else {
        // This call takes a single strength, so the stronger motor value wins: HeavyImpact (0.9,
        // 0.7) plays at 0.9.
        SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), std::max(p.low, p.high), p.ms);
    }
}

}  // namespace magnetar
