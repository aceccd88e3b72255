/*
 * Turns anchors, pivot and size into a rectangle and keeps the Transform in step with it.
 * PlaceRect computes size and reference point from the parent; ApplyPlacement then settles whether
 * the Transform or `anchoredPosition` changed last, writes the position and stores both in `sync_`
 * for the next pass.
 */
#include "platform/ui/rect_transform.hpp"

namespace magnetar {

RectPlacement PlaceRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta) {
    const Vec2 a0 = parent.min + anchorMin * parent.size;
    const Vec2 a1 = parent.min + anchorMax * parent.size;
    RectPlacement p;
    // A parent 400 wide with anchors 0.25 and 0.75 and sizeDelta 20 gives 200 + 20 = 220; with
    // pivot 0.5 the reference point is 200 from its left edge.
    p.size = (a1 - a0) + sizeDelta;
    p.anchorRef = a0 + (a1 - a0) * pivot;
    return p;
}

void RectTransform::Fields(FieldTable<RectTransform>& t) {
    t.add("anchorMin", &RectTransform::anchorMin)
        .add("anchorMax", &RectTransform::anchorMax)
        .add("pivot", &RectTransform::pivot)
        .add("sizeDelta", &RectTransform::sizeDelta)
        .add("anchoredPosition", &RectTransform::anchoredPosition)
        .add("_layout", &RectTransform::sync_);
}

void RectTransform::Validate(LoadContext& ctx) const {
    auto unit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!unit(anchorMin) || !unit(anchorMax)) ctx.Fail("anchors from 0 to 1");
    if (anchorMax.x < anchorMin.x || anchorMax.y < anchorMin.y) ctx.Fail("anchorMax at or above anchorMin");
    // The loaded pose is the baseline: the first layout keeps the anchored position unless the
    // transform is moved after this (a clone placed at a world position, for one).
    sync_ = {transform().localPosition(), anchoredPosition, true};
}

void RectTransform::Awake() {
    // Validate may have set the baseline already, and that one is kept.
    if (!sync_.valid) sync_ = {transform().localPosition(), anchoredPosition, true};
}

void RectTransform::ApplyPlacement(const RectPlacement& p) {
    Transform& tr = transform();
    const Vec3 local = tr.localPosition();
    // If both changed since the last pass, `anchoredPosition` wins and the Transform is
    // overwritten.
    if (sync_.valid && anchoredPosition == sync_.anchored && local != sync_.local) {
        // Someone moved the transform since the last layout: its position stands.
        anchoredPosition = Vec2(local) - p.anchorRef;
    }
    const Vec3 target(p.anchorRef + anchoredPosition, local.z);
    if (target != local) tr.SetLocalPosition(target);
    sync_ = {target, anchoredPosition, true};
    // Puts the pivot at the origin: size 100 with pivot 0.5 starts at -50.
    rect_ = {-pivot * p.size, p.size};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    // The matrix is current, but the rectangle is from the last ApplyPlacement or SetRectDirect.
    const Mat4 m = transform().LocalToWorld();
    const Vec2 a = rect_.min, b = rect_.max();
    const Vec2 c[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(c[i], 0, 1));
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

}  // namespace magnetar
