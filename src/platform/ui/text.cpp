/*
 * Checks text styles, measures a label, registers world labels with the scene's UiSystem while
 * they are enabled, and routes their colour through the animation channels.
 */
#include "platform/ui/text.hpp"

#include <cmath>

#include "platform/ui/ui_system.hpp"

namespace magnetar {

void TextStyle::ValidateStyle(LoadContext& ctx) const {
    // Written as a negated comparison so that NaN fails too.
    if (!(fontSize > 0)) ctx.Fail("a fontSize above 0");
    if (!(minSize > 0)) ctx.Fail("a minSize above 0");
    if (!(lineSpacing >= 0)) ctx.Fail("a lineSpacing of at least 0");
    if (!(outlineWidth >= 0)) ctx.Fail("an outlineWidth of at least 0");
}

Vec2 Text::PreferredSize() const {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    Rect box = rt ? rt->rect() : Rect{};
    // Without wrapping, a practically unlimited width keeps the rectangle from limiting the
    // measured line.
    if (!wrap) box.size.x = 1e30f;
    return LayoutText(FontAtlas::Get(), text, Settings(), box).extent;
}

void TextMesh::OnEnable() {
    if (auto* ui = gameObject().scene().GetSystem<UiSystem>()) ui->Add(this);
}

void TextMesh::OnDisable() {
    if (auto* ui = gameObject().scene().GetSystem<UiSystem>()) ui->Remove(this);
}

Vec4 TextMesh::AnimGet(AnimChannel c) const {
    return ColorChannelGet(color, c);
}

void TextMesh::AnimSet(AnimChannel c, Vec4 v) {
    ColorChannelSet(color, c, v);
}

}  // namespace magnetar
