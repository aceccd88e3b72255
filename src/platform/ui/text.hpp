// UI text label and the 3D text label placed in the world.
#pragma once

#include "platform/ui/font.hpp"
#include "platform/ui/graphic.hpp"

namespace magnetar {

/// What a text says and how it is set; shared by screen texts and world labels.
struct TextStyle {
    std::string text;
    float fontSize = 48;  ///< em height in the label's units (canvas units, or world units for TextMesh)
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;      ///< break lines at spaces to stay inside the rectangle
    bool bestFit = false;  ///< shrink down to minSize until the text fits its rectangle
    float minSize = 12;
    float lineSpacing = 1;
    /// Outline and drop shadow keep numbers readable over busy backgrounds.
    Color outlineColor{0.17f, 0.23f, 0.4f, 1};
    float outlineWidth = 0;  ///< label units; 0 draws none; at most about 0.17 of fontSize shows
    Color shadowColor{0, 0, 0, 0};  ///< alpha 0 draws none
    Vec2 shadowOffset{0, -4};

    TextSettings Settings() const { return {fontSize, bold, alignment, wrap, bestFit, minSize, lineSpacing}; }
    template <class T>
    static void AddFields(FieldTable<T>& t) {
        t.add("text", &TextStyle::text)
            .add("fontSize", &TextStyle::fontSize)
            .add("bold", &TextStyle::bold)
            .add("alignment", &TextStyle::alignment)
            .add("wrap", &TextStyle::wrap)
            .add("bestFit", &TextStyle::bestFit)
            .add("minSize", &TextStyle::minSize)
            .add("lineSpacing", &TextStyle::lineSpacing)
            .add("outlineColor", &TextStyle::outlineColor)
            .add("outlineWidth", &TextStyle::outlineWidth)
            .add("shadowColor", &TextStyle::shadowColor)
            .add("shadowOffset", &TextStyle::shadowOffset);
    }
    void ValidateStyle(LoadContext& ctx) const;
};

/// A label on a canvas, set inside its RectTransform's rectangle.
class Text : public Graphic, public TextStyle {
    MAGNETAR_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    static void Fields(FieldTable<Text>& t) {
        Graphic::AddFields(t);
        TextStyle::AddFields(t);
    }
    void Validate(LoadContext& ctx) const { ValidateStyle(ctx); }

    /// Size of the text as set in the current rectangle (bakes the font on first use).
    Vec2 PreferredSize() const;
};

/// Text in the world on its object's local XY plane, readable from -Z (a sign facing a camera
/// behind it), placed around the object's origin by its alignment. Sizes are world units.
class TextMesh : public Component, public Animatable, public TextStyle {
    MAGNETAR_COMPONENT(TextMesh)
public:
    Color color{1, 1, 1, 1};
    bool faceCamera = false;  ///< turn to the camera when drawn instead of using the object's rotation

    TextMesh() {
        fontSize = 1;
        bold = true;
        wrap = false;
        minSize = 0.1f;
    }
    static void Fields(FieldTable<TextMesh>& t) {
        TextStyle::AddFields(t);
        t.add("color", &TextMesh::color).add("faceCamera", &TextMesh::faceCamera);
    }
    void Validate(LoadContext& ctx) const { ValidateStyle(ctx); }
    void OnEnable() override;
    void OnDisable() override;

    int AnimRank(AnimChannel c) const override { return c == AnimChannel::Fill ? 0 : 1; }
    Vec4 AnimGet(AnimChannel c) const override;
    void AnimSet(AnimChannel c, Vec4 v) override;
};

}  // namespace magnetar
