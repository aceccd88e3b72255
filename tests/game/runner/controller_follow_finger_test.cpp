// Finger steering: drag scaling and range limits, re-anchoring at the edge, easing, turning and when it stays idle.
#include <gtest/gtest.h>

#include <cmath>

#include "game/runner/controller_follow_finger.hpp"
#include "game/runner/player02.hpp"
#include "runner_world.hpp"

namespace magnetar::testing {
namespace {

using Range = ControllerFollowFinger::RangeType;

// Player and indicator are both children of the holder, so their local positions share one space
// and can be compared directly. The rig keeps a reference to the world, which therefore has to be
// declared first and outlive it.
struct SteerRig {
    explicit SteerRig(RunnerWorld& w) : world(w) {
        holder = w.Make("HolderPlayer");
        GameObject* playerObject = w.Make("Player", &holder->transform());
        player = playerObject->AddComponent<Player02>();
        steer = playerObject->AddComponent<ControllerFollowFinger>();
        indicator = w.Make("Indicator", &holder->transform());
        indicator->transform().SetLocalPosition(Vec3(0, 0, 3));
        steer->indicatorChild = indicator;
        steer->player02 = player;
    }
    float Width() const { return static_cast<float>(world.input.screenWidth()); }
    /// Finger down at a fraction of the screen width (middle height), one frame.
    void Down(float fx, float fy = 0.5f) {
        // The pointer changes before the frame runs, so the controller sees the touch in that same
        // frame; MoveTo and Up keep this order.
        world.pointer.Down({fx * Width(), fy * static_cast<float>(world.input.screenHeight())});
        world.Frame();
    }
    // Fractions below 0 or above 1 are allowed and stand for a finger beyond the screen edge.
    void MoveTo(float fx, float fy = 0.5f) {
        world.pointer.MoveTo({fx * Width(), fy * static_cast<float>(world.input.screenHeight())});
        world.Frame();
    }
    void Up() {
        world.pointer.Up();
        world.Frame();
    }
    Vec3 Indicator() const { return indicator->transform().localPosition(); }
    Vec3 Self() const { return steer->transform().localPosition(); }

    RunnerWorld& world;
    GameObject* holder = nullptr;
    GameObject* indicator = nullptr;
    Player02* player = nullptr;
    ControllerFollowFinger* steer = nullptr;
};

struct DragCase {
    int width;
    float from, to;  // fractions of the screen width
    float expectedX;
    bool reset;
};

TEST(FingerSteering, DragTravelIsAFractionOfTheScreenWidthClampedToTheRange) {
    // A full screen width is worth 10 units, whatever the resolution: a quarter gives 2.5, and 0.2
    // to 0.5 gives 3. From 0.5 to 1.4 asks for 9 units and is cut to the range of 5, which also
    // raises the re-anchor.
    const DragCase cases[] = {
        {540, 0.5f, 0.75f, 2.5f, false},
        {540, 0.5f, 1.0f, 5.0f, true},  // reaching the edge raises the re-anchor, not only passing it
        {1080, 0.5f, 0.75f, 2.5f, false},
        {2160, 0.2f, 0.5f, 3.0f, false},
        {540, 0.5f, 0.0f, -5.0f, true},
        {540, 0.5f, 1.4f, 5.0f, true},
    };
    for (const auto& c : cases) {
        RunnerWorld w(c.width, 960);
        SteerRig rig(w);
        // One frame passes before the touch, so the controller has already started when the finger
        // lands.
        w.Frame();
        rig.Down(c.from);
        rig.MoveTo(c.to);
        SCOPED_TRACE("width " + std::to_string(c.width) + " drag " + std::to_string(c.from) + "->" + std::to_string(c.to));
        EXPECT_NEAR(rig.Indicator().x, c.expectedX, 1e-4f);
        EXPECT_EQ(rig.steer->isReset, c.reset);
        EXPECT_FLOAT_EQ(rig.steer->moveRange.x, 5.0f);
    }
}

TEST(FingerSteering, VerticalDragOnlyTestsTheRangeAndEveryDragPutsTheIndicatorAtDepthThree) {
    RunnerWorld w;
    SteerRig rig(w);
    // An off-centre start shows what a touch changes: the depth goes to 3 at once, while x keeps
    // its 1.
    rig.indicator->transform().SetLocalPosition(Vec3(1, 0, -2));
    w.Frame();
    rig.Down(0.5f, 0.2f);
    EXPECT_FLOAT_EQ(rig.Indicator().z, 3.0f);
    EXPECT_FALSE(rig.steer->isReset);
    rig.Up();
    w.Seconds(0.5);
    // A quarter of the width upward: 2.5 units in depth from 3 passes the depth limit of 5.
    rig.Down(0.5f, 0.3f);
    // Vertical travel is scaled by the screen width too, so a quarter of the width, 135 pixels, is
    // converted to a fraction of the 960 pixel height. Depth 5.5 raises the re-anchor, but the
    // indicator is still put at 3.
    rig.MoveTo(0.5f, 0.3f + 0.25f * 540.0f / 960.0f);
    EXPECT_TRUE(rig.steer->isReset);
    EXPECT_FLOAT_EQ(rig.Indicator().x, 1.0f);
    EXPECT_FLOAT_EQ(rig.Indicator().z, 3.0f);
}

TEST(FingerSteering, PushingPastTheEdgeReanchorsSoTurningBackActsAtOnce) {
    RunnerWorld w;
    SteerRig rig(w);
    w.Frame();
    rig.Down(100.0f / 540.0f);
    rig.MoveTo(500.0f / 540.0f);  // 7.4 units asked, 5 given
    ASSERT_TRUE(rig.steer->isReset);
    w.Seconds(0.25);  // held at the edge: re-anchored there
    // 54 of 540 pixels are one unit, so 5 becomes 4. Measured from the first touch at 100, pixel
    // 446 would still ask for 6.4 units and the indicator would not leave the edge.
    rig.MoveTo(446.0f / 540.0f);  // one unit back
    EXPECT_NEAR(rig.Indicator().x, 4.0f, 1e-3f) << "no dead travel after the re-anchor";
}

TEST(FingerSteering, AFingerHeldPastTheEdgeReanchorsAboutEveryFifthOfASecond) {
    RunnerWorld w;
    SteerRig rig(w);
    w.Frame();
    rig.Down(0.5f);
    std::vector<double> reanchors;  // a re-anchor takes the pointer's present position as its start
    float fx = 0.5f;
    float anchor = rig.steer->posStart.x;
    for (int frame = 0; frame < 60; ++frame) {
        // Moving on by half a unit each frame keeps the finger pushing past the edge. It also
        // makes each new start position differ from the one before, so the comparison below
        // catches every re-anchor.
        fx += 0.05f;
        rig.MoveTo(fx);
        if (rig.steer->posStart.x != anchor) reanchors.push_back(Time::time);
        anchor = rig.steer->posStart.x;
    }
    ASSERT_GE(reanchors.size(), 3u);
    for (size_t i = 1; i < reanchors.size(); ++i) {
        // The timer is only checked once per frame, so a re-anchor may come up to two frames late
        // but never before 0.2 seconds have passed.
        EXPECT_GE(reanchors[i] - reanchors[i - 1], 0.2 - 1e-6);
        EXPECT_LE(reanchors[i] - reanchors[i - 1], 0.2 + 2.0 / 60.0);
    }
}

TEST(FingerSteering, ReanchorTimerRunsOnAfterRelease) {
    RunnerWorld w;
    SteerRig rig(w);
    w.Frame();
    rig.Down(0.5f);
    rig.MoveTo(1.0f);
    rig.Up();
    // Lifting the finger does not clear the flag. The timer has to run out by itself, which then
    // clears the flag and sets the timer back to 0.
    EXPECT_TRUE(rig.steer->isReset);
    w.Seconds(0.2);
    EXPECT_FALSE(rig.steer->isReset);
    EXPECT_FLOAT_EQ(rig.steer->resetTimer, 0.0f);
}

struct EaseCase {
    float moveSpeed;
    float expectedX;  // after one frame with the indicator at x = 3
};

TEST(FingerSteering, EasesAFractionOfTheGapEachFrame) {
    // The fraction covered is moveSpeed times the frame time, held between 0 and 1. Speed 10
    // covers 1/6 of the gap of 3, so 0.5. Speed 120 would be 2 and is cut to 1, landing on the
    // target without overshoot. Speed -5 is cut to 0, so the player does not back away.
    const EaseCase cases[] = {{10, 3.0f * 10.0f / 60.0f}, {120, 3.0f}, {-5, 0.0f}};
    for (const auto& c : cases) {
        RunnerWorld w;
        SteerRig rig(w);
        rig.steer->moveSpeed = c.moveSpeed;
        w.Frame();
        rig.Down(0.5f);
        // The touch itself leaves the indicator at x = 0, so there is no gap yet and the next
        // frame is the first one that eases.
        EXPECT_FLOAT_EQ(rig.Self().x, 0.0f);
        rig.MoveTo(0.8f);
        SCOPED_TRACE("moveSpeed " + std::to_string(c.moveSpeed));
        EXPECT_NEAR(rig.Indicator().x, 3.0f, 1e-4f);
        EXPECT_NEAR(rig.Self().x, c.expectedX, 1e-4f);
    }
}

TEST(FingerSteering, FollowsOnlyTheAxesOfItsMovementType) {
    struct AxisCase {
        ControllerDirection type;
        bool xMoves, zMoves;
    };
    const AxisCase cases[] = {
        {ControllerDirection::Horizontal, true, false},
        {ControllerDirection::Vertical, false, true},
        {ControllerDirection::Both, true, true},
        {ControllerDirection::Line, true, true},
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        SteerRig rig(w);
        rig.steer->movementType = c.type;
        // A height other than 0 makes it visible if a movement type overwrites y.
        rig.steer->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
        w.Frame();
        rig.Down(0.5f, 0.5f);
        // The finger ends 0.19 of the width to the right, 1.9 units, while the indicator's depth
        // stays at 3. Both axes then have a gap to close, and the movement type alone decides
        // which of them the player follows.
        for (int i = 0; i < 20; ++i) rig.MoveTo(0.5f + 0.01f * static_cast<float>(i), 0.5f - 0.005f * static_cast<float>(i));
        const Vec3 p = rig.Self();
        SCOPED_TRACE("movement type " + std::to_string(static_cast<int>(c.type)));
        EXPECT_FLOAT_EQ(p.y, 0.5f) << "the height is never changed";
        EXPECT_EQ(p.x != 0.0f, c.xMoves);
        EXPECT_EQ(p.z != 0.0f, c.zMoves);
    }
}

TEST(FingerSteering, TurnsTowardsTheSideAndStraightensAfterRelease) {
    RunnerWorld w;
    SteerRig rig(w);
    w.Frame();
    rig.Down(0.5f);
    rig.MoveTo(0.8f);
    rig.MoveTo(0.8f);
    const float yaw = rig.steer->transform().localEulerAngles().y;
    EXPECT_GT(yaw, 1.0f);
    EXPECT_LT(yaw, 90.0f);
    rig.Up();
    // Release begins a settling phase marked by this flag: the player goes on easing towards x = 3
    // while its turn runs back to straight, and the flag drops when that is done.
    EXPECT_TRUE(rig.steer->rotatingObject);
    w.Seconds(3.0);
    EXPECT_FALSE(rig.steer->rotatingObject);
    EXPECT_TRUE(math::SameRotation(rig.steer->transform().localRotation(), math::Identity()));
    EXPECT_NEAR(rig.Self().x, 3.0f, 0.01f) << "it kept easing towards the indicator while settling";
    const Vec3 settled = rig.Self();
    // This opens a gap of five units, which the player would start to close if it were still
    // following.
    rig.indicator->transform().SetLocalPosition(Vec3(-2, 0, 3));
    w.Seconds(0.5);
    EXPECT_EQ(rig.Self(), settled) << "after settling nothing follows until the next touch";
}

TEST(FingerSteering, WithoutFollowRotateAnyTurnIsUndoneNextFrame) {
    RunnerWorld w;
    SteerRig rig(w);
    rig.steer->FollowRotate = false;
    rig.holder->transform().SetEulerAngles(Vec3(0, 0, 0));
    rig.steer->transform().SetEulerAngles(Vec3(0, 40, 0));
    w.Frame();
    EXPECT_TRUE(math::SameRotation(rig.steer->transform().rotation(), math::Identity()));
}

TEST(FingerSteering, StaysIdleOutsidePlayAndInEitherEndingState) {
    struct IdleCase {
        GameState state;
        bool ending, ending02;
    };
    // The first three rows are idle because of the game state. The last two are in Play, where
    // either ending flag is enough to stop the steering.
    const IdleCase cases[] = {
        {GameState::Start, false, false},
        {GameState::GameOver, false, false},
        {GameState::Pause, false, false},
        {GameState::Play, true, false},
        {GameState::Play, false, true},
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        SteerRig rig(w);
        // A running controller sets the holder's yaw every frame, so 17 degrees surviving shows
        // that the whole update was skipped.
        rig.holder->transform().SetEulerAngles(Vec3(0, 17, 0));
        w.gm->gameState = c.state;
        rig.player->endingState = c.ending;
        rig.player->endingState02 = c.ending02;
        w.Frame();
        rig.Down(0.5f);
        rig.MoveTo(0.9f);
        SCOPED_TRACE("state " + std::to_string(static_cast<int>(c.state)));
        EXPECT_EQ(rig.Indicator(), Vec3(0, 0, 3));
        EXPECT_EQ(rig.Self(), Vec3(0));
        EXPECT_NEAR(rig.holder->transform().eulerAngles().y, 17.0f, 1e-3f) << "not even the holder's yaw";
    }
}

TEST(FingerSteering, FixesTheHolderYawEveryFrame) {
    RunnerWorld w;
    SteerRig rig(w);
    rig.steer->roteteAngleY = 15;
    rig.holder->transform().SetEulerAngles(Vec3(0, 30, 0));
    w.Frame();
    EXPECT_NEAR(rig.holder->transform().eulerAngles().y, 15.0f, 1e-3f);
    // The rig never assigns parentChild; the controller finds its holder by itself.
    EXPECT_EQ(rig.steer->parentChild.Get(), rig.holder);
}

TEST(FingerSteering, KeepMovingModeOnlySurvivesWithARectangleAndOneAxis) {
    struct StopCase {
        Range range;
        ControllerDirection type;
        bool kept;
    };
    // Both conditions are needed: a rectangular range and a movement type with a single axis.
    // ShowStop reports whether they hold.
    const StopCase cases[] = {
        {Range::RECTANGLE, ControllerDirection::Horizontal, true},
        {Range::RECTANGLE, ControllerDirection::Vertical, true},
        {Range::ROUND, ControllerDirection::Horizontal, false},
        {Range::RECTANGLE, ControllerDirection::Both, false},
        {Range::RECTANGLE, ControllerDirection::Line, false},
    };
    for (const auto& c : cases) {
        RunnerWorld w;
        SteerRig rig(w);
        rig.steer->rangeType = c.range;
        rig.steer->movementType = c.type;
        // The mode is requested before the first frame, and that frame either keeps it or switches
        // it off.
        rig.steer->unStop = true;
        w.Frame();
        EXPECT_EQ(rig.steer->unStop, c.kept);
        EXPECT_EQ(rig.steer->ShowStop, c.kept);
    }
}

TEST(FingerSteering, KeepMovingModeTreatsTheIndicatorAsAVelocity) {
    RunnerWorld w;
    SteerRig rig(w);
    rig.steer->unStop = true;
    rig.steer->FollowRotate = false;
    w.Frame();
    rig.Down(0.5f);
    rig.MoveTo(0.7f);  // indicator at x = 2, held there
    // The finger rests from here on. In the normal mode the player would come to a stop at x = 2,
    // whereas here the target stays ahead of it and it keeps going: 60 frames of 1/6 unit make 10.
    const float start = rig.Self().x;
    w.Seconds(1.0);
    // Each frame covers k = 1/6 of a target half the indicator's offset ahead: 1/6 unit per frame.
    EXPECT_NEAR(rig.Self().x - start, 10.0f, 0.2f);
}

TEST(FingerSteering, RoundRangePullsTheTargetOntoItsCircle) {
    RunnerWorld w;
    SteerRig rig(w);
    rig.steer->rangeType = Range::ROUND;
    w.Frame();
    rig.Down(0.0f);
    // The target (20, 3) lies sqrt(409), about 20.2, from the centre and is scaled down to radius
    // 5, giving x of about 4.94. The depth is not scaled with it but put back to 3.
    rig.MoveTo(2.0f);  // 20 units to the right at depth 3
    EXPECT_TRUE(rig.steer->isReset);
    EXPECT_NEAR(rig.Indicator().x, 5.0f * 20.0f / std::sqrt(409.0f), 1e-4f);
    EXPECT_FLOAT_EQ(rig.Indicator().z, 3.0f);
}

}  // namespace
}  // namespace magnetar::testing
