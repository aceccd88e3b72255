/*
 * Pushes hand-made SDL events onto the real queue, drains them through PumpSdlEvents and checks
 * what InputState then reports; a last test checks the haptics wrapper with no controller
 * connected. A test queues events with Mouse, Finger or SDL_PushEvent and then calls Frame, which
 * pumps the queue into the state and begins the frame, so the this-frame flags are read only after
 * it. The 540 by 960 screen size set before each test is what pixel and normalised coordinates are
 * converted against.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "platform/input/input_state.hpp"
#include "platform/input/sdl_haptics.hpp"
#include "platform/input/sdl_input.hpp"

namespace magnetar {
namespace {

/// SDL's event queue works without a window; events are pushed as the OS would deliver them.
class SdlPump : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
        state.SetScreenSize(540, 960);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void Frame() {
        result = PumpSdlEvents(state);
        state.BeginFrame();
    }
    InputState state;
    PumpResult result;
};

TEST_F(SdlPump, MouseFeedsThePointerWithRowsCountedFromTheBottom) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    Frame();
    EXPECT_TRUE(state.pressedThisFrame());
    // SDL counts rows from the top, so y is 960 - 200 = 760.
    EXPECT_EQ(state.position(), glm::vec2(100, 760));
    Mouse(SDL_MOUSEBUTTONUP, 120, 900);
    Frame();
    EXPECT_TRUE(state.releasedThisFrame());
    EXPECT_EQ(state.position(), glm::vec2(120, 60));
}

TEST_F(SdlPump, TouchFeedsThePointerOnceAndExtraFingersAreIgnored) {
    Finger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
    Mouse(SDL_MOUSEBUTTONDOWN, 135, 240, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of the same touch
    Finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f);
    Frame();
    EXPECT_TRUE(state.pressedThisFrame());
    // Finger coordinates are fractions of the screen: 0.25 * 540 = 135 and 960 - 0.25 * 960 = 720.
    // Had finger 6 been followed, the pointer would be at (486, 96).
    EXPECT_EQ(state.position(), glm::vec2(135, 720));
    // Lifting the ignored finger must not release the pointer, which finger 5 still holds and
    // moves.
    Finger(SDL_FINGERUP, 6, 0.9f, 0.9f);
    Finger(SDL_FINGERMOTION, 5, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(state.held());
    EXPECT_FALSE(state.releasedThisFrame());
    EXPECT_EQ(state.position(), glm::vec2(270, 480));
    Mouse(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(state.releasedThisFrame());
}

TEST_F(SdlPump, KeysAndQuit) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    Frame();
    EXPECT_TRUE(state.keyPressedThisFrame(Key::F12));
    EXPECT_FALSE(result.quitRequested);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    EXPECT_TRUE(result.quitRequested);
}

}  // namespace
}  // namespace magnetar

namespace magnetar {
namespace {

TEST(SdlHapticsTest, UnsupportedAndSilentWithoutARumbleDevice) {
    SdlHaptics haptics;
    // With a real device attached, Supported could be true and Play could make it rumble, so the
    // expectations below hold only without one.
    if (SDL_NumJoysticks() > 0 || SDL_NumHaptics() > 0) GTEST_SKIP() << "a controller is connected";
    EXPECT_FALSE(haptics.Supported());
    haptics.Play(HapticPreset::HeavyImpact);  // a no-op, not a crash
    for (HapticPreset p : {HapticPreset::LightImpact, HapticPreset::MediumImpact, HapticPreset::HeavyImpact,
                           HapticPreset::Failure, HapticPreset::Success}) {
        const SdlHaptics::Pulse pulse = SdlHaptics::PulseOf(p);
        EXPECT_GT(pulse.ms, 0u);
        EXPECT_LE(std::max(pulse.low, pulse.high), 1.0f);
    }
}

}  // namespace
}  // namespace magnetar
