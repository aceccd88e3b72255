/*
 * Steers an object by dragging an invisible target instead of the object itself. A press anchors
 * the pointer to the indicator's current place, each held frame moves the indicator by the drag
 * and keeps it in range, and MovementFollow then eases the object towards it. After release the
 * following goes on until the object faces straight again. All of it rests while Idle holds, and
 * Start must have run first because it sets the divisor for every drag.
 */
#include "game/runner/controller_follow_finger.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/game_manager.hpp"
#include "game/runner/player02.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"

namespace magnetar {
namespace {
// Only shortens, keeping the direction: (6, 0, 8) has length 10 and with a limit of 5 becomes (3,
// 0, 4).
Vec3 ClampLength(Vec3 v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

// The limit on w accepts a rotation within about 0.16 degrees of none; an eased turn only creeps
// towards zero, so an exact test might not end.
bool IsStraight(Quat q) {
    // The dot product with the identity is w; q and -q are the same rotation.
    return std::abs(q.w) > 0.999999f;
}
}  // namespace

float ControllerFollowFinger::PointInsideSphere(Vec3 point, Vec3 center, float /*radius*/) {
    return glm::distance(point, center);
}

void ControllerFollowFinger::Start() {
    parentChild = gameObject().scene().Find("HolderPlayer");
    // Half the step to each side, so a step of 10 allows -5 to 5. This replaces a range set
    // earlier, as the lines below do for the centre and the divisor.
    moveRange = moveStepUnit * 0.5f;
    posCenter = Vec3(0);
    // A zero width would divide every drag by zero; one pixel is the smallest real screen.
    const float width = static_cast<float>(std::max(1, Input::screenWidth()));
    // Both axes divide by the width, so equal pixel drags give equal travel across and in depth
    // when the step units match.
    deltaSpeed = Vec2(width, width);
}

bool ControllerFollowFinger::Idle() const {
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play) return true;
    if (!indicatorChild) return true;  // nothing to steer towards
    // An assigned player wins over the global one. With neither, steering stays active.
    const Player02* player = player02 ? player02.Get() : Player02::MyInstance();
    return player && (player->endingState || player->endingState02);
}

void ControllerFollowFinger::Update() {
    if (Idle()) return;
    Transform& self = transform();
    if (!FollowRotate) {
        const Vec3 e = self.eulerAngles();
        if (glm::dot(e, e) >= 9.99999944e-11f) self.SetEulerAngles(Vec3(0));
    }
    // Keep-moving mode works only in a rectangular range with a single axis; in other setups
    // unStop is forced off each frame.
    const bool stopAllowed = rangeType == RangeType::RECTANGLE &&
                             (movementType == ControllerDirection::Horizontal || movementType == ControllerDirection::Vertical);
    ShowStop = stopAllowed;
    if (!stopAllowed) unStop = false;

    if (Input::GetMouseButtonDown(0)) {
        rotatingObject = false;
        // Must come before Movement in the same frame: the drag then starts at zero and the
        // indicator does not jump to the finger.
        GetDistanceMove();
    }
    if (Input::GetMouseButton(0)) Movement();
    if (Input::GetMouseButtonUp(0)) {
        rotatingObject = true;
        FollowAndTestStraight();
    } else if (rotatingObject) {
        FollowAndTestStraight();
    }
    // Movement raises isReset when the indicator reaches its limit. After the delay the drag is
    // anchored anew at the current pointer, so a finger that ran far past the edge can turn back
    // without first retracing the excess.
    if (isReset) {
        resetTimer += Time::deltaTime;
        if (resetTimer >= kResetDelay) {
            resetTimer = 0;
            isReset = false;
            GetDistanceMove();
        }
    }
    if (GameObject* holder = parentChild.Get()) holder->transform().SetEulerAngles(Vec3(0, roteteAngleY, 0));
}

// Stores the offset between pointer and indicator so that drags are relative. With width 1000,
// step 10, pointer x 300 and indicator x 1, the start is 3 and the distance 2; dragging to 400
// gives 1 + 3 - 2 = 2, one unit further. Screen y is paired with the indicator's z.
void ControllerFollowFinger::GetDistanceMove() {
    const Vec3 pointer = Input::mousePosition();
    const Vec3 indicator = indicatorChild->transform().localPosition();
    posStart = pointer;
    worldStartPos.x = moveStepUnit.x * pointer.x / deltaSpeed.x;
    worldDistance.x = worldStartPos.x - indicator.x;
    worldStartPos.y = moveStepUnit.y * pointer.y / deltaSpeed.y;
    worldDistance.y = worldStartPos.y - indicator.z;
}

void ControllerFollowFinger::Movement() {
    Transform& indicator = indicatorChild->transform();
    posDistance = Input::mousePosition() - posStart;
    float tx = posDistance.x * moveStepUnit.x / deltaSpeed.x + worldStartPos.x - worldDistance.x;
    float tz = posDistance.y * moveStepUnit.y / deltaSpeed.y + worldStartPos.y - worldDistance.y;
    float ty = indicator.localPosition().y;
    if (rangeType == RangeType::RECTANGLE) {
        // A negative step unit mirrors the drag; the range itself is always a positive extent.
        const float rx = std::abs(moveRange.x), rz = std::abs(moveRange.y);
        tx = std::clamp(tx, -rx, rx);
        tz = std::clamp(tz, -rz, rz);
        if (std::abs(tx) >= rx || std::abs(tz) >= rz) isReset = true;
    } else {
        const float radius = std::abs(moveRange.x);
        const Vec3 point(tx, ty, tz);
        if (PointInsideSphere(point, posCenter, radius) > radius) {
            isReset = true;
            // The point is farther out than a radius of at least 0, so the vector has a length and
            // can be normalized.
            const Vec3 onSphere = posCenter + glm::normalize(point - posCenter) * radius;
            tx = onSphere.x;
            ty = onSphere.y;
        }
    }
    // The depth written is the constant, so tz counts only in the range handling above.
    indicator.SetLocalPosition(Vec3(tx, ty, kIndicatorDepth));
    MovementFollow();
}

Vec3 ControllerFollowFinger::FollowTarget(Vec3 indicator, Vec3 self) const {
    switch (movementType) {
        case ControllerDirection::Horizontal:
            // In keep-moving mode the target is set off from the object's own position, so it
            // moves along with the object and the motion lasts as long as the indicator is off
            // centre. At indicator x 2 and moveSpeed 10 that is about 10 units per second.
            return unStop ? Vec3(self.x + 0.5f * indicator.x, self.y, self.z) : Vec3(indicator.x, self.y, self.z);
        case ControllerDirection::Vertical:
            return unStop ? Vec3(self.x, self.y, self.z + 0.5f * indicator.z) : Vec3(self.x, self.y, indicator.z);
        case ControllerDirection::Both:
        case ControllerDirection::Line:
            break;
    }
    return Vec3(indicator.x, self.y, indicator.z);
}

void ControllerFollowFinger::MovementFollow() {
    Transform& self = transform();
    const Vec3 indicator = indicatorChild->transform().localPosition();
    const Vec3 current = self.localPosition();
    if (FollowRotate) {
        const Vec3 direction = unStop ? ClampLength(indicator, std::abs(moveStepUnit.x)) : indicator - current;
        // A very short direction gives no dependable heading, so the present rotation is kept.
        if (glm::length(direction) > 0.1f)
            self.SetLocalRotation(math::Slerp(self.localRotation(), math::LookRotation(direction, math::kUp), rotateSpeed));
    }
    const Vec3 target = FollowTarget(indicator, current);
    // At 60 frames per second and speed 10 this covers about a sixth of the gap. The upper limit
    // keeps a long frame from overshooting: 0.2 s would give 2 and is cut to 1.
    const float k = std::clamp(moveSpeed * Time::deltaTime, 0.0f, 1.0f);
    self.SetLocalPosition(current + (target - current) * k);
}

void ControllerFollowFinger::FollowAndTestStraight() {
    MovementFollow();
    // Clearing the flag ends the following after a release; the next release sets it again.
    if (IsStraight(transform().localRotation())) rotatingObject = false;
}

void ControllerFollowFinger::Fields(FieldTable<ControllerFollowFinger>& t) {
    t.add("moveSpeed", &ControllerFollowFinger::moveSpeed)
        .add("rotateSpeed", &ControllerFollowFinger::rotateSpeed)
        .add("rangeType", &ControllerFollowFinger::rangeType)
        .add("movementType", &ControllerFollowFinger::movementType)
        .add("ShowStop", &ControllerFollowFinger::ShowStop)
        .add("FollowRotate", &ControllerFollowFinger::FollowRotate)
        .add("unStop", &ControllerFollowFinger::unStop)
        .add("moveStepUnit", &ControllerFollowFinger::moveStepUnit)
        .add("moveRange", &ControllerFollowFinger::moveRange)
        .add("worldStartPos", &ControllerFollowFinger::worldStartPos)
        .add("worldDistance", &ControllerFollowFinger::worldDistance)
        .add("deltaSpeed", &ControllerFollowFinger::deltaSpeed)
        .add("posStart", &ControllerFollowFinger::posStart)
        .add("posCenter", &ControllerFollowFinger::posCenter)
        .add("posDistance", &ControllerFollowFinger::posDistance)
        .add("isReset", &ControllerFollowFinger::isReset)
        .add("resetTimer", &ControllerFollowFinger::resetTimer)
        .add("parentChild", &ControllerFollowFinger::parentChild)
        .add("indicatorChild", &ControllerFollowFinger::indicatorChild)
        .add("rotatingObject", &ControllerFollowFinger::rotatingObject)
        .add("player02", &ControllerFollowFinger::player02)
        .add("roteteAngleY", &ControllerFollowFinger::roteteAngleY);
}

}  // namespace magnetar
