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

}  // namespace magnetar
