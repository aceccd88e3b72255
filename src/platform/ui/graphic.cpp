/*
 * Animator channels read and write `color` alone; the button tint stays separate.
 */
#include "platform/ui/graphic.hpp"

namespace magnetar {

Vec4 Graphic::AnimGet(AnimChannel c) const {
    return ColorChannelGet(color, c);
}

void Graphic::AnimSet(AnimChannel c, Vec4 v) {
    ColorChannelSet(color, c, v);
}

}  // namespace magnetar
