// Alpha and pointer switches that apply to a whole UI subtree.
#pragma once

#include "platform/anim/animatable.hpp"
#include "platform/ui/rect_transform.hpp"

namespace magnetar {

/// Multiplies the alpha of everything below it; nested groups multiply again.
class CanvasGroup : public Component, public Animatable {
    MAGNETAR_COMPONENT(CanvasGroup)
public:
    float alpha = 1;            ///< 0..1 (clamped where it is used)
    bool interactable = true;   ///< false turns every button below it off
    bool blocksRaycasts = true; ///< false lets the pointer pass through the whole subtree
    bool ignoreParentGroups = false;

    static void Fields(FieldTable<CanvasGroup>& t);

    /// An alpha as drawn: clamped to 0..1, NaN as 0.
    static float Clamped(float a) { return a > 0 ? (a < 1 ? a : 1.0f) : 0.0f; }
    /// Product of the group alphas from `go` up to the root (or the first group ignoring its parents).
    static float EffectiveAlpha(const GameObject& go);
    static bool EffectiveInteractable(const GameObject& go);
    static bool EffectiveBlocksRaycasts(const GameObject& go);

    int AnimRank(AnimChannel c) const override { return c == AnimChannel::Alpha ? 2 : 0; }
    Vec4 AnimGet(AnimChannel) const override { return {alpha, 0, 0, 0}; }
    void AnimSet(AnimChannel c, Vec4 v) override {
        if (c == AnimChannel::Alpha) alpha = v.x;
    }
};

}  // namespace magnetar
