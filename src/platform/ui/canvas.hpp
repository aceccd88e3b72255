// The root of a UI tree: a screen canvas scaled from a reference resolution, or a canvas in the world.
#pragma once

#include <array>

#include "platform/ui/rect_transform.hpp"

namespace magnetar {

enum class CanvasMode { ScreenSpace, WorldSpace };
template <>
struct EnumNames<CanvasMode> {
    static constexpr std::array names{"ScreenSpace", "WorldSpace"};
};

/// Pixels per canvas unit for a screen of `screen` pixels: the reference resolution is scaled to
/// the screen's width (match 0), height (match 1) or a log-space blend between. Never 0 or NaN.
float CanvasScaleFor(Vec2 screen, Vec2 referenceResolution, float matchWidthOrHeight);

/// Everything below this object is UI. A screen canvas sits over the 3D view: the layout places
/// its object at the screen centre with a scale of pixels per canvas unit, so the reference
/// resolution (1080x1920) matches the screen's width. A world canvas is an object in the scene
/// whose children are laid out in canvas units on its local XY plane (scale its transform down,
/// e.g. 0.01, to size it in the world); with faceCamera it turns to the camera when drawn.
class Canvas : public Component {
    MAGNETAR_COMPONENT(Canvas)
public:
    CanvasMode renderMode = CanvasMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  ///< 0 matches width, 1 height
    int sortingOrder = 0;          ///< higher canvases draw later and take the pointer first
    Vec2 size{400, 200};           ///< world canvases only: the canvas rectangle in canvas units
    bool faceCamera = true;        ///< world canvases only

    static void Fields(FieldTable<Canvas>& t);
    void Validate(LoadContext& ctx) const;
    void OnEnable() override;
    void OnDisable() override;

    /// As of the last layout.
    float scaleFactor() const { return scale_; }
    /// The canvas rectangle in its own units, pivot at the centre.
    const Rect& rect() const { return rect_; }
    bool isScreenSpace() const { return renderMode == CanvasMode::ScreenSpace; }

    /// Used by the layout pass.
    void SetLayout(float scale, const Rect& r) {
        scale_ = scale;
        rect_ = r;
    }

private:
    float scale_ = 1;
    Rect rect_;
};

}  // namespace magnetar
