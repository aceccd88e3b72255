/*
 * Computes the canvas scale from screen size and reference resolution, checks loaded canvas data,
 * and registers a canvas with the scene's UiSystem while it is enabled.
 */
#include "platform/ui/canvas.hpp"

#include <cmath>

#include "platform/ui/ui_system.hpp"

namespace magnetar {

float CanvasScaleFor(Vec2 screen, Vec2 ref, float match) {
    // A minimised window reports 0x0; the layout must still produce finite positions.
    screen = glm::max(screen, Vec2(1));
    // Written as a negation so that NaN also takes the default.
    if (!(ref.x > 0) || !(ref.y > 0)) ref = {1080, 1920};
    const float m = math::Clamp01(std::isfinite(match) ? match : 0.0f);
    // Blending logarithms gives a geometric mean: a 2160x1920 screen against 1080x1920 has ratios
    // 2 and 1, so a match of 0.5 yields 2^0.5, about 1.41, rather than 1.5.
    const float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
    return std::exp2(logW + (logH - logW) * m);
}

void Canvas::Fields(FieldTable<Canvas>& t) {
    t.add("renderMode", &Canvas::renderMode)
        .add("referenceResolution", &Canvas::referenceResolution)
        .add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .add("sortingOrder", &Canvas::sortingOrder)
        .add("size", &Canvas::size)
        .add("faceCamera", &Canvas::faceCamera);
}

void Canvas::Validate(LoadContext& ctx) const {
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) ctx.Fail("a referenceResolution above 0 on both axes");
    if (matchWidthOrHeight < 0 || matchWidthOrHeight > 1) ctx.Fail("matchWidthOrHeight from 0 to 1");
    if (size.x < 0 || size.y < 0) ctx.Fail("a canvas size of at least 0");
}

void Canvas::OnEnable() {
    if (auto* ui = gameObject().scene().GetSystem<UiSystem>()) ui->Add(this);
}

void Canvas::OnDisable() {
    if (auto* ui = gameObject().scene().GetSystem<UiSystem>()) ui->Remove(this);
}

}  // namespace magnetar
