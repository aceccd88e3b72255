// Turning canvases, images and texts into triangles for one draw (CPU side, no GL needed).
#pragma once

#include <vector>

#include "platform/render/camera_math.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace magnetar {

class UiSystem;

/// Vertex of the UI program. Colours are straight alpha; params = (mode, outline, softness, 0)
/// where mode 0 samples the sprite atlas and mode 1 the font's distance field.
struct UiVertex {
    Vec4 clip{0, 0, 0, 1};
    Vec2 uv{0};
    Vec4 color{1};
    Vec4 outline{0};
    Vec4 params{0};
};

/// World items (labels, world canvases) are depth-tested against the 3D view; screen items are not.
struct UiMesh {
    std::vector<UiVertex> world, screen;
    bool usesFont = false;
};

/// A vertex in an element's own units, before its transform.
struct LocalVertex {
    Vec2 pos{0};
    Vec2 uv{0};
    Color color;
};

/// Triangles (three vertices each) showing `image` over `rect`, tinted by `color` (with the
/// image's gradient and fill applied). Nothing for an unknown sprite or a fill of 0.
void ImageTriangles(const Image& image, const Rect& rect, Color color, std::vector<LocalVertex>& out);
/// Sum of triangle areas, for checks.
float TriangleArea(const std::vector<LocalVertex>& tris);

/// Lays out and collects everything visible in the scene's UI for a screen of `size` pixels.
/// World items need `camera` and `lens`; they are left out without them.
void BuildUiMesh(UiSystem& ui, glm::ivec2 size, const CameraPose* camera, const Lens* lens, UiMesh& out);

}  // namespace magnetar
