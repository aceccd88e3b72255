#include "platform/ui/graphic.hpp"

namespace magnetar {

Vec4 Graphic::AnimGet(AnimChannel c) const {
    if (c == AnimChannel::Alpha) return {color.a, 0, 0, 0};
    return {color.r, color.g, color.b, color.a};
}

void Graphic::AnimSet(AnimChannel c, Vec4 v) {
    if (c == AnimChannel::Alpha)
        color.a = v.x;
    else if (c == AnimChannel::Color)
        color = {v.x, v.y, v.z, v.w};
}

}  // namespace magnetar
