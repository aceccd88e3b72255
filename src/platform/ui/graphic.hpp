// Base of drawn UI elements (images, texts): colour, pointer blocking and animator channels.
#pragma once

#include "platform/anim/animatable.hpp"
#include "platform/ui/rect_transform.hpp"

namespace magnetar {

/// A visible element on a canvas. Needs a RectTransform on the same object for its rectangle.
class Graphic : public Component, public Animatable {
public:
    Color color{1, 1, 1, 1};
    /// Whether this element catches the pointer (and so shields what is drawn below it).
    bool raycastTarget = true;

    template <class T>
    static void AddFields(FieldTable<T>& t) {
        t.add("color", &Graphic::color).add("raycastTarget", &Graphic::raycastTarget);
    }

    /// Colour times the tint of a button, before canvas-group alpha.
    Color DrawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }
    /// Set by a Button for its pressed and disabled looks; not saved.
    void SetTint(Color c) { tint_ = c; }

    int AnimRank(AnimChannel c) const override { return c == AnimChannel::Fill ? 0 : 1; }
    Vec4 AnimGet(AnimChannel c) const override;
    void AnimSet(AnimChannel c, Vec4 v) override;

private:
    Color tint_{1, 1, 1, 1};
};

}  // namespace magnetar
