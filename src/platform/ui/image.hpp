// UI image: a built-in sprite drawn simple, nine-sliced or filled (horizontal, vertical, radial).
#pragma once

#include "platform/ui/graphic.hpp"

namespace magnetar {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Horizontal: Left/Right; vertical: Bottom/Top; radial: the edge the sweep starts from.
enum class FillOrigin { Left, Right, Bottom, Top };
template <>
struct EnumNames<ImageType> {
    static constexpr std::array names{"Simple", "Sliced", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array names{"Horizontal", "Vertical", "Radial360"};
};
template <>
struct EnumNames<FillOrigin> {
    static constexpr std::array names{"Left", "Right", "Bottom", "Top"};
};

/// A sprite by name (see SpriteNames()) stretched over the element's rectangle, tinted by colour.
class Image : public Graphic {
    MAGNETAR_COMPONENT(Image)
public:
    std::string sprite = "white";
    ImageType type = ImageType::Simple;  ///< "imageType" in data files
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;  ///< fit the sprite inside the rectangle without stretching it
    float borderScale = 1;        ///< scales the nine-slice corners (sliced drawing)
    /// With a non-zero alpha the image is a vertical gradient from `color` at the top to this at the bottom.
    Color gradientBottom{0, 0, 0, 0};
    /// With a non-zero alpha a soft shadow of the rounded panel shape is drawn under the image.
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, -14};
    float shadowSize = 1;  ///< spread of the shadow relative to the default (48 canvas units)

    static void Fields(FieldTable<Image>& t);
    void Validate(LoadContext& ctx) const;

    /// 0..1: how much of a Filled image shows. Stored clamped; NaN reads as 0.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    /// Sets the rectangle's size to the sprite's own size (keeps anchors and position).
    void SetNativeSize();
    /// Changes the sprite; an unknown name is logged and draws nothing.
    void SetSprite(const std::string& name);

    int AnimRank(AnimChannel) const override { return 1; }
    Vec4 AnimGet(AnimChannel c) const override;
    void AnimSet(AnimChannel c, Vec4 v) override;

private:
    float fillAmount_ = 1;
};

}  // namespace magnetar
