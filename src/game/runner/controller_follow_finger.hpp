// Finger steering: a relative one-finger drag places an indicator; the steered object eases and turns towards it.
#pragma once

#include <array>
#include <cstdint>

#include "game/runner/controller_direction.hpp"
#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class Player02;

/// Sits on the steered object (the player); the indicator shares its parent ("HolderPlayer").
/// Pixels are pointer pixels (origin bottom-left); units are world units in the parent's space.
class ControllerFollowFinger : public Component {
    MAGNETAR_COMPONENT(ControllerFollowFinger)
public:
    enum class RangeType : int32_t { RECTANGLE = 0, ROUND = 1 };

    float moveSpeed = 10;      ///< follow rate: fraction moveSpeed × deltaTime (0..1) of the gap per frame
    float rotateSpeed = 0.15f; ///< fraction of the remaining turn per frame, not scaled by time
    RangeType rangeType = RangeType::RECTANGLE;
    ControllerDirection movementType = ControllerDirection::Horizontal;
    bool ShowStop = false;
    bool FollowRotate = true;
    bool unStop = false;              ///< keep-moving mode: the indicator acts as a velocity
    Vec2 moveStepUnit{10, 10};        ///< units of indicator travel for a drag of one screen width
    Vec2 moveRange{0, 0};             ///< half-extents of the range; x is also the round radius
    Vec2 worldStartPos{0, 0};
    Vec2 worldDistance{0, 0};
    Vec2 deltaSpeed{0, 0};            ///< screen width in pixels, twice
    Vec3 posStart{0};
    Vec3 posCenter{0};
    Vec3 posDistance{0};
    bool isReset = false;
    float resetTimer = 0;             ///< seconds since isReset was raised
    Ref<GameObject> parentChild;      ///< "HolderPlayer", whose yaw is fixed every frame
    Ref<GameObject> indicatorChild;   ///< the steering target
    bool rotatingObject = false;
    Ref<Player02> player02;
    float roteteAngleY = 0;           ///< holder yaw, degrees

    void Start() override;
    void Update() override;

    /// Distance between two points; `radius` is not used.
    static float PointInsideSphere(Vec3 point, Vec3 center, float radius);

    static void Fields(FieldTable<ControllerFollowFinger>& t);

    static constexpr float kIndicatorDepth = 3;
    static constexpr float kResetDelay = 0.2f;

private:
    bool Idle() const;
    void GetDistanceMove();
    void Movement();
    void MovementFollow();
    Vec3 FollowTarget(Vec3 indicator, Vec3 self) const;
    void FollowAndTestStraight();
};

template <>
struct EnumNames<ControllerFollowFinger::RangeType> {
    static constexpr std::array names{"RECTANGLE", "ROUND"};
};

}  // namespace magnetar
