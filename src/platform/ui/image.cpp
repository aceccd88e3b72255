/*
 * Registers, checks and animates the settings of a sprite element. Loaded values reach the fields
 * directly and are judged by Validate, while code and animators change the fill through
 * SetFillAmount, which clamps. The sprite is held by name and looked up with FindSprite when
 * needed.
 */
#include "platform/ui/image.hpp"

#include <cmath>

#include "platform/services/log.hpp"
#include "platform/ui/sprites.hpp"

namespace magnetar {

void Image::Fields(FieldTable<Image>& t) {
    Graphic::AddFields(t);
    // `fillAmount_` is bound directly, bypassing the clamp in SetFillAmount, so Validate has to
    // check its range.
    t.add("sprite", &Image::sprite)
        .add("imageType", &Image::type)  // "type" names the component in data files
        .add("fillMethod", &Image::fillMethod)
        .add("fillOrigin", &Image::fillOrigin)
        .add("fillClockwise", &Image::fillClockwise)
        .add("fillAmount", &Image::fillAmount_)
        .add("preserveAspect", &Image::preserveAspect)
        .add("borderScale", &Image::borderScale)
        .add("gradientBottom", &Image::gradientBottom)
        .add("shadowColor", &Image::shadowColor)
        .add("shadowOffset", &Image::shadowOffset)
        .add("shadowSize", &Image::shadowSize);
}

void Image::Validate(LoadContext& ctx) const {
    if (!FindSprite(sprite)) {
        std::string all;
        for (const auto& n : SpriteNames()) all += (all.empty() ? "" : ", ") + n;
        ctx.Fail("a sprite name (one of " + all + "), not \"" + sprite + "\"");
    }
    // Written as negated ranges so that NaN, which fails these comparisons, is rejected too.
    if (!(fillAmount_ >= 0 && fillAmount_ <= 1)) ctx.Fail("a fillAmount from 0 to 1");
    if (!(borderScale > 0)) ctx.Fail("a borderScale above 0");
    if (!(shadowSize > 0)) ctx.Fail("a shadowSize above 0");
}

// NaN is caught first, as clamping by comparison need not remove it.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

void Image::SetNativeSize() {
    const SpriteInfo* s = FindSprite(sprite);
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!s || !rt) return;
    // The anchors' spread is part of the size on stretched axes, so it is taken back out there.
    for (int axis = 0; axis < 2; ++axis) {
        const bool stretched = rt->anchorMax[axis] != rt->anchorMin[axis];
        // With a parent 400 wide, anchors 0 to 1 and sizeDelta -20, the last layout gave 380, so
        // the spread is 400; a 128 sprite then needs sizeDelta -272.
        const float spread = stretched ? rt->rect().size[axis] - rt->sizeDelta[axis] : 0.0f;
        rt->sizeDelta[axis] = s->size[axis] - spread;
    }
}

void Image::SetSprite(const std::string& name) {
    if (!FindSprite(name)) Log::Warn("ui: no sprite named \"" + name + "\" (on " + gameObject().name + ")");
    sprite = name;
}

Vec4 Image::AnimGet(AnimChannel c) const {
    if (c == AnimChannel::Fill) return {fillAmount_, 0, 0, 0};
    return Graphic::AnimGet(c);
}

void Image::AnimSet(AnimChannel c, Vec4 v) {
    if (c == AnimChannel::Fill)
        SetFillAmount(v.x);
    else
        Graphic::AnimSet(c, v);
}

}  // namespace magnetar
