// Which overlay pass drew last this frame: particles belong under the UI (header-only, shared by both modules).
#pragma once

#include <cstdint>

namespace magnetar {

/// Time::frameCount of the last UI draw; particles drawn after it in the same frame would cover the UI.
inline std::uint64_t& UiDrawnFrame() {
    static std::uint64_t frame = ~std::uint64_t{0};
    return frame;
}

}  // namespace magnetar
