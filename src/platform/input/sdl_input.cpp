/*
 * Drains SDL's event queue and replays it as calls on an InputState. OnEvent sorts events by type
 * and hands window events to OnWindowEvent, while quit and resize requests gather in the
 * PumpResult. Mouse and touch positions are first converted to drawable pixels with a bottom-left
 * origin, so both sources share one coordinate space. Edges appear only at the next
 * InputState::BeginFrame(), so events pumped after it show up a frame later.
 */
#include "platform/input/sdl_input.hpp"

#include <atomic>
#include <optional>

#include <SDL.h>

namespace magnetar {
namespace {

// Readers only compare this with the value they last saw, so it does not matter that one plugged
// controller can raise both a joystick and a controller event and bump it twice.
std::atomic<std::uint64_t> g_deviceGeneration{0};

// The defaults describe an unknown window: scale 1 and size 0, where the zero size tells callers
// there is nothing to measure.
struct PixelScale {
    float sx = 1, sy = 1;
    int drawableW = 0, drawableH = 0;
};

/// Window points to drawable pixels; they differ on high-density displays.
PixelScale ScaleOf(std::uint32_t windowId) {
    PixelScale s;
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return s;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &s.drawableW, &s.drawableH);
    // With no usable drawable size the window size stands in, which makes both scales 1.
    if (s.drawableW <= 0 || s.drawableH <= 0) SDL_GetWindowSize(w, &s.drawableW, &s.drawableH);
    // Guards the divisions; a window without area keeps scale 1.
    if (ww > 0 && wh > 0) {
        s.sx = static_cast<float>(s.drawableW) / static_cast<float>(ww);
        s.sy = static_cast<float>(s.drawableH) / static_cast<float>(wh);
    }
    return s;
}

// Scales first, then flips y. With a 400 by 800 point window and an 800 by 1600 drawable, point
// (100, 200) scales to (200, 400) and becomes pixel (200, 1200).
glm::vec2 MousePixels(std::uint32_t windowId, int x, int y, const InputState& state) {
    PixelScale s = ScaleOf(windowId);
    if (s.drawableH <= 0) s.drawableH = state.screenHeight();  // no such window: trust the state's size
    // SDL counts rows from the top; the game counts them from the bottom.
    return {static_cast<float>(x) * s.sx, static_cast<float>(s.drawableH) - static_cast<float>(y) * s.sy};
}

// SDL reports fingers as fractions of the window with y growing downwards, so no window lookup is
// needed. On a 540 by 960 screen, (0.5, 0.25) becomes (270, 720).
glm::vec2 TouchPixels(const SDL_TouchFingerEvent& e, const InputState& state) {
    float w = static_cast<float>(state.screenWidth()), h = static_cast<float>(state.screenHeight());
    return {e.x * w, (1.0f - e.y) * h};
}

std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        // The Android back button acts as Escape, so shortcuts need only one case.
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_r: return Key::R;
        case SDLK_F1: return Key::F1;
        case SDLK_F12: return Key::F12;
        case SDLK_g: return Key::G;
        case SDLK_c: return Key::C;
        default: return std::nullopt;
    }
}

void OnWindowEvent(const SDL_WindowEvent& e, InputState& state, PumpResult& result) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const PixelScale s = ScaleOf(e.windowID);
            // If the window is gone the size is 0 by 0, which SetScreenSize ignores, keeping the
            // previous size.
            state.SetScreenSize(s.drawableW, s.drawableH);
            result.resized = true;
            break;
        }
        // The matching key-up or button-up may never arrive once another window has the focus, so
        // everything held is let go here.
        case SDL_WINDOWEVENT_FOCUS_LOST: state.ReleaseAll(); break;
        case SDL_WINDOWEVENT_CLOSE: result.quitRequested = true; break;
        default: break;
    }
}

void OnEvent(const SDL_Event& e, InputState& state, PumpResult& result) {
    switch (e.type) {
        case SDL_QUIT: result.quitRequested = true; break;
        case SDL_WINDOWEVENT: OnWindowEvent(e.window, state, result); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive on their own; SDL's mouse copies of them would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                state.PointerDown(kMousePointerId, MousePixels(e.button.windowID, e.button.x, e.button.y, state));
            else
                state.PointerUp(kMousePointerId, MousePixels(e.button.windowID, e.button.x, e.button.y, state));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            state.PointerMove(kMousePointerId, MousePixels(e.motion.windowID, e.motion.x, e.motion.y, state));
            break;
        case SDL_FINGERDOWN: state.PointerDown(e.tfinger.fingerId, TouchPixels(e.tfinger, state)); break;
        case SDL_FINGERMOTION: state.PointerMove(e.tfinger.fingerId, TouchPixels(e.tfinger, state)); break;
        case SDL_FINGERUP: state.PointerUp(e.tfinger.fingerId, TouchPixels(e.tfinger, state)); break;
        case SDL_KEYDOWN:
            // Auto-repeat sends further key-downs while a key is held; KeyDown() registers a press
            // only if the key was up, so repeats add no new edge. Unmapped keys are dropped.
            if (auto k = KeyOf(e.key.keysym.sym)) state.KeyDown(*k);
            break;
        case SDL_KEYUP:
            if (auto k = KeyOf(e.key.keysym.sym)) state.KeyUp(*k);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: ++g_deviceGeneration; break;
        default: break;
    }
}

}  // namespace

std::uint64_t SdlDeviceGeneration() { return g_deviceGeneration.load(); }

PumpResult PumpSdlEvents(InputState& state) {
    // Flags are only ever set during the loop, so one quit or resize anywhere in the batch is
    // still reported at the end.
    PumpResult result;
    SDL_Event e;
    while (SDL_PollEvent(&e)) OnEvent(e, state, result);
    return result;
}

}  // namespace magnetar
