// Which axes of a steered object follow its target: shared by finger steering and the joystick.
#pragma once

#include <array>
#include <cstdint>

#include "platform/data/fields.hpp"

namespace magnetar {

/// `Both` and `Line` behave alike: the object follows across and in depth.
enum class ControllerDirection : int32_t { Horizontal = 0, Vertical = 1, Both = 2, Line = 3 };

template <>
struct EnumNames<ControllerDirection> {
    static constexpr std::array names{"Horizontal", "Vertical", "Both", "Line"};
};

}  // namespace magnetar
