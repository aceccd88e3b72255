/*
 * Checks how raw pointer and key events become one steady state per frame. Tests send events to an
 * InputState, call BeginFrame, and then read held, pressed and released; the events show up in
 * that state after BeginFrame. A table covers the pointer sequences, with small helpers turning
 * text into events and the state into three letters. Further tests cover position, focus loss,
 * floods and keys, and the last one reads the state through the static Input accessor, driven by a
 * scripted pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/input/input_state.hpp"
#include "platform/input/scripted_pointer.hpp"

namespace magnetar {
namespace {

struct Frame {
    bool held, pressed, released;
};

// Gives three characters for held, pressed and released, with a dash for each that is false: "HP-"
// is the frame of a press, "--R" that of a release.
std::string Describe(const InputState& s) {
    return std::string(s.held() ? "H" : "-") + (s.pressedThisFrame() ? "P" : "-") + (s.releasedThisFrame() ? "R" : "-");
}

/// Each step is the events before a frame; the expectation is the state the frame shows.
struct Step {
    std::vector<std::string> events;  // "down A", "up A", "down B", "up B"
    std::string expect;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The last letter picks the pointer, A being 1 and anything else 2. The start of the text picks
// the event, and whatever is neither "down" nor "up" counts as a move.
void Apply(InputState& s, const std::string& ev) {
    const std::int64_t id = ev.back() == 'A' ? 1 : 2;
    const glm::vec2 pos = id == 1 ? glm::vec2(10, 20) : glm::vec2(300, 400);
    if (ev.rfind("down", 0) == 0) s.PointerDown(id, pos);
    else if (ev.rfind("up", 0) == 0) s.PointerUp(id, pos);
    else s.PointerMove(id, pos + glm::vec2(1, 1));
}

TEST(InputStateTransitions, TableOfEventSequences) {
    // A frame shows at most one press or release. When both arrive together, the press is shown
    // first and the release waits for the next frame, so a quick tap is not lost. Two taps in one
    // frame thus play out as HP-, --R, HP-, --R.
    const std::vector<Case> cases = {
        {"press hold release", {{{"down A"}, "HP-"}, {{}, "H--"}, {{}, "H--"}, {{"up A"}, "--R"}, {{}, "---"}}},
        {"press and release inside one frame",
         {{{"down A", "up A"}, "HP-"}, {{}, "--R"}, {{}, "---"}}},
        {"second finger ignored",
         {{{"down A"}, "HP-"}, {{"down B"}, "H--"}, {{"up B"}, "H--"}, {{"up A"}, "--R"}}},
        {"second finger outlasting the first stays ignored",
         {{{"down A"}, "HP-"}, {{"down B"}, "H--"}, {{"up A"}, "--R"}, {{"move B"}, "---"}, {{"up B"}, "---"}}},
        {"up without down is ignored", {{{"up A"}, "---"}, {{}, "---"}}},
        {"double tap in one frame plays out over frames",
         {{{"down A", "up A", "down A", "up A"}, "HP-"}, {{}, "--R"}, {{}, "HP-"}, {{}, "--R"}, {{}, "---"}}},
        {"release and re-press in one frame", {{{"down A"}, "HP-"}, {{"up A", "down A"}, "--R"}, {{}, "HP-"}}},
    };
    for (const Case& c : cases) {
        // A new state per row, so queued events do not leak into the next one.
        InputState s;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            for (const std::string& ev : c.steps[i].events) Apply(s, ev);
            s.BeginFrame();
            EXPECT_EQ(Describe(s), c.steps[i].expect) << c.name << ", frame " << i;
        }
    }
}

TEST(InputStateTransitions, PositionFollowsOnlyThePrimaryPointer) {
    InputState s;
    s.PointerDown(1, {10, 20});
    s.PointerMove(1, {15, 25});
    s.PointerDown(2, {300, 400});
    s.PointerMove(2, {310, 410});
    s.BeginFrame();
    EXPECT_EQ(s.position(), glm::vec2(15, 25));
}

TEST(InputStateTransitions, FocusLossReleasesAHeldPointerAndKeys) {
    InputState s;
    s.PointerDown(kMousePointerId, {5, 5});
    s.KeyDown(Key::R);
    s.BeginFrame();
    // The loss of focus appears as an ordinary release in the next frame, so code waiting for the
    // release still gets it.
    s.ReleaseAll();
    s.BeginFrame();
    EXPECT_TRUE(s.releasedThisFrame());
    EXPECT_FALSE(s.held());
    EXPECT_FALSE(s.keyHeld(Key::R));
}

TEST(InputStateTransitions, EventFloodIsBoundedAndNeverLeavesThePointerStuck) {
    InputState s;
    // Played out in full at two frames per tap, these 10000 taps would need 20000 frames. Draining
    // in under 100 shows that the backlog is limited.
    for (int i = 0; i < 10000; ++i) {
        s.PointerDown(1, {0, 0});
        s.PointerUp(1, {0, 0});
    }
    // One more tap after the flood: however much was dropped, the last word is a release, so the
    // pointer must end up not held.
    s.PointerDown(1, {0, 0});
    s.PointerUp(1, {0, 0});
    int frames = 0;
    // Runs frames until a quiet one appears. The limit of 1000 keeps a stuck pointer from hanging
    // the test.
    do {
        s.BeginFrame();
    } while ((s.held() || s.pressedThisFrame() || s.releasedThisFrame()) && ++frames < 1000);
    EXPECT_LT(frames, 100);
    EXPECT_FALSE(s.held());
}

TEST(InputKeys, EdgeOnceWhileHeldAndTapInsideOneFrameCounts) {
    InputState s;
    s.KeyDown(Key::F12);
    s.BeginFrame();
    EXPECT_TRUE(s.keyPressedThisFrame(Key::F12));
    // A second KeyDown without a KeyUp must not count as a new press.
    s.KeyDown(Key::F12);  // key repeat
    s.BeginFrame();
    EXPECT_FALSE(s.keyPressedThisFrame(Key::F12));
    EXPECT_TRUE(s.keyHeld(Key::F12));
    s.KeyUp(Key::F12);
    // Both events fall between two frames, yet the press must still be reported once.
    s.KeyDown(Key::Escape);
    s.KeyUp(Key::Escape);
    s.BeginFrame();
    EXPECT_TRUE(s.keyPressedThisFrame(Key::Escape));
    EXPECT_FALSE(s.keyHeld(Key::F12));
}

TEST(ScriptedPointerTest, DrivesTheStaticAccessorLikeAFinger) {
    InputState s;
    s.SetScreenSize(540, 960);
    // The accessor now reads from this local state, so it has to be detached again before the
    // state goes out of scope.
    Input::Use(&s);
    ScriptedPointer bot(s);
    bot.Down({270, 100});
    s.BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // Fractions are of the screen size set above: 0.25 of 540 is 135 and 0.5 of 960 is 480.
    bot.MoveToFraction({0.25f, 0.5f});
    s.BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(135, 480, 0));
    // A person's finger arriving while the bot holds the pointer does not take over.
    s.PointerDown(7, {10, 10});
    // The release must come through although pointer 7 is still down, because the bot's pointer is
    // the one being followed.
    bot.Up();
    s.BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::screenWidth(), 540);
    Input::Use(nullptr);
}

}  // namespace
}  // namespace magnetar
