// The phases of one frame, fixed steps and the clock.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

// Shared by the component and the scene system below, so calls from both land in one sequence.
// Tests clear it just before the frame they measure.
std::vector<std::string> g_order;

class Phases : public Component {
    MAGNETAR_COMPONENT(Phases)
public:
    void Start() override {
        g_order.push_back("Start");
        StartCoroutine(Seq());
    }
    void FixedUpdate() override { g_order.push_back("FixedUpdate"); }
    void Update() override { g_order.push_back("Update"); }
    void LateUpdate() override { g_order.push_back("LateUpdate"); }
    // Waits before its first push, so the frame that runs Start logs no "Sequence". From the next
    // frame on, the entry falls between Update and LateUpdate.
    Coroutine Seq() {
        for (;;) {
            co_await NextFrame{};
            g_order.push_back("Sequence");
        }
    }
};

struct RecordingSystem : SceneSystem {
    // The step length is logged in whole milliseconds, so a step of 0.02 s reads "Physics 20".
    void FixedStep(float dt) override { g_order.push_back("Physics " + std::to_string(static_cast<int>(dt * 1000))); }
    void EndOfFrame() override { g_order.push_back("EndOfFrame"); }
};

TEST(FrameOrder, PhasesRunInTheirFixedOrder) {
    TestWorld w;
    w.engine.AddSystemFactory([](Scene& s) { s.AddSystem(std::make_unique<RecordingSystem>()); });
    w.MakeWith<Phases>("P");
    g_order.clear();
    w.Step(1, 0.02f);
    EXPECT_EQ(g_order, (std::vector<std::string>{"Start", "FixedUpdate", "Physics 20", "Update", "LateUpdate", "EndOfFrame"}));
    g_order.clear();
    w.Step(1, 0.045f);  // two fixed steps fit, the rest carries over
    EXPECT_EQ(g_order, (std::vector<std::string>{"FixedUpdate", "Physics 20", "FixedUpdate", "Physics 20", "Update",
                                                 "Sequence", "LateUpdate", "EndOfFrame"}));
}

TEST(FrameOrder, LongFramesAreClampedAndFixedStepsCapped) {
    TestWorld w;
    auto* p = w.MakeWith<Phases>("P");
    (void)p;
    // Gets Start out of the way before the log is cleared.
    w.Step();
    g_order.clear();
    w.Step(1, 2.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, Time::kMaxDelta);
    // Unclamped, 2 s would hold 100 steps of 0.02 s.
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), "FixedUpdate"), 5);
    // Sixty frames of 1/60 s make fifty fixed steps of 0.02 s.
    g_order.clear();
    w.Step(60);
    // The tolerance of one allows for time carried over from the long frame and for float
    // rounding.
    EXPECT_NEAR(std::count(g_order.begin(), g_order.end(), "FixedUpdate"), 50, 1);
}

}  // namespace
}  // namespace magnetar::testing
