// Channels other than the transform that an animator track may drive (colour, alpha, fill).
#pragma once

#include "platform/core/math.hpp"

namespace magnetar {

/// What a non-transform track writes. Values travel as Vec4: colour is RGBA, alpha and fill use x.
enum class AnimChannel { Color, Alpha, Fill };

/// Implemented by components that own such a value (UI graphics, canvas groups, mesh colours).
/// Header-only on purpose: modules implement it without linking against the animation module.
class Animatable {
public:
    virtual ~Animatable() = default;
    /// 0 when the channel is not offered; when several components of one object offer it, the
    /// highest rank takes the track (a canvas group's alpha before its image's alpha).
    virtual int AnimRank(AnimChannel channel) const = 0;
    virtual Vec4 AnimGet(AnimChannel channel) const = 0;
    virtual void AnimSet(AnimChannel channel, Vec4 value) = 0;
};

/// A colour as a Color or Alpha track sees it.
inline Vec4 ColorChannelGet(const Color& color, AnimChannel c) {
    if (c == AnimChannel::Alpha) return {color.a, 0, 0, 0};
    return {color.r, color.g, color.b, color.a};
}

/// Writes a Color or Alpha track's value into a colour; other channels leave it alone.
inline void ColorChannelSet(Color& color, AnimChannel c, Vec4 v) {
    if (c == AnimChannel::Alpha)
        color.a = v.x;
    else if (c == AnimChannel::Color)
        color = {v.x, v.y, v.z, v.w};
}

}  // namespace magnetar
