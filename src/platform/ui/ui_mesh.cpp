/*
 * Turns the scene's UI into two lists of clip-space triangles, one for the world and one for the
 * screen. BuildUiMesh runs the layout, then hands labels and canvases to Builder, which walks each
 * canvas's tree carrying transform and opacity down. Image geometry is made in the element's local
 * plane by ImageTriangles and then moved to clip space by Emit; glyphs are transformed directly.
 * The order of the vertices is the drawing order, so later triangles cover earlier ones.
 */
#include "platform/ui/ui_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas_group.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/ui_system.hpp"

namespace magnetar {
namespace {

constexpr float kTau = 6.28318530718f;

Color Scaled(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Colours each vertex by its height within `whole`, which stays the full rectangle when an image
// is partly filled, so the gradient does not squeeze as a bar empties.
struct Painter {
    std::vector<LocalVertex>& out;
    Color top, bottom;
    bool gradient;
    Rect whole;  // the element's rectangle, for the gradient

    Color At(Vec2 p) const {
        if (!gradient || whole.size.y <= 0) return top;
        return math::Lerp(bottom, top, (p.y - whole.min.y) / whole.size.y);
    }
    void Vertex(Vec2 p, Vec2 uv) { out.push_back({p, uv, At(p)}); }
    void Quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1) {
        if (p1.x - p0.x <= 0 || p1.y - p0.y <= 0) return;
        Vertex(p0, uv0);
        Vertex({p1.x, p0.y}, {uv1.x, uv0.y});
        Vertex(p1, uv1);
        Vertex(p0, uv0);
        Vertex(p1, uv1);
        Vertex({p0.x, p1.y}, {uv0.x, uv1.y});
    }
};

// Nine patches: corners keep their size (shrunk together when the rectangle is too small,
// so a pill stays round), edges stretch along one axis, the middle along both.
void Sliced(Painter& p, const SpriteInfo& s, const Rect& r, float borderScale) {
    Vec4 b = s.border * std::max(borderScale, 0.0f);
    // One factor for both axes: borders of 40 + 40 in a rectangle 60 wide give 0.75, so they
    // shrink to 30 each and the middle vanishes.
    const float k = std::min({1.0f, b.x + b.z > 0 ? r.size.x / (b.x + b.z) : 1.0f, b.y + b.w > 0 ? r.size.y / (b.y + b.w) : 1.0f});
    b *= k;
    const float xs[4] = {r.min.x, r.min.x + b.x, r.max().x - b.z, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + b.y, r.max().y - b.w, r.max().y};
    // UV per sprite pixel. The texture cuts use the unscaled border, so borderScale changes the
    // drawn size of a corner but not the texels it shows.
    const Vec2 du = (s.uvMax - s.uvMin) / s.size;
    const float us[4] = {s.uvMin.x, s.uvMin.x + s.border.x * du.x, s.uvMax.x - s.border.z * du.x, s.uvMax.x};
    const float vs[4] = {s.uvMin.y, s.uvMin.y + s.border.y * du.y, s.uvMax.y - s.border.w * du.y, s.uvMax.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) p.Quad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
}

// The part of the rectangle swept by an angle of fill * 360 degrees around its centre.
void Radial(Painter& p, const SpriteInfo& s, const Rect& r, float fill, FillOrigin origin, bool clockwise) {
    // Builds a fan around the centre: the start point on the edge, the corners the sweep passes,
    // then the end point.
    const Vec2 c = r.center(), half = r.size * 0.5f;
    auto uvOf = [&](Vec2 q) { return s.uvMin + (q - r.min) / r.size * (s.uvMax - s.uvMin); };
    const float start = origin == FillOrigin::Right ? 0 : origin == FillOrigin::Top ? kTau / 4 : origin == FillOrigin::Left ? kTau / 2 : -kTau / 4;
    const float sweep = fill * kTau;
    // From Top clockwise, a corner at 45 degrees lies 90 - 45 = 45 along; one at 135 gives -45,
    // wrapped to 315.
    auto along = [&](float angle) {  // 0..tau from the start in the sweep's direction
        float s0 = clockwise ? start - angle : angle - start;
        s0 = std::fmod(s0, kTau);
        return s0 < 0 ? s0 + kTau : s0;
    };
    auto edgePoint = [&](float angle) {
        const Vec2 d(std::cos(angle), std::sin(angle));
        // The ray stops at the side it meets first: half = (50, 20) at 45 degrees gives c + (20,
        // 20). The huge value rules out a side parallel to the ray.
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    std::vector<std::pair<float, Vec2>> rim{{0.0f, edgePoint(start)}};
    for (Vec2 corner : {r.min, Vec2(r.max().x, r.min.y), r.max(), Vec2(r.min.x, r.max().y)}) {
        const float a = along(std::atan2(corner.y - c.y, corner.x - c.x));
        if (a > 0 && a < sweep) rim.emplace_back(a, corner);
    }
    std::sort(rim.begin(), rim.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Added after the sort, as its angle exceeds those kept. A quarter from Top clockwise on a
    // square has rim points top middle, top right corner and right middle, giving two triangles.
    rim.emplace_back(sweep, edgePoint(clockwise ? start - sweep : start + sweep));
    for (std::size_t i = 0; i + 1 < rim.size(); ++i) {
        p.Vertex(c, uvOf(c));
        p.Vertex(rim[i].second, uvOf(rim[i].second));
        p.Vertex(rim[i + 1].second, uvOf(rim[i + 1].second));
    }
}

// Largest centred rectangle of the sprite's shape inside `r`: a 64 x 64 sprite in 100 x 50 becomes
// 50 x 50. Empty sizes return `r` unchanged, avoiding a division by zero.
Rect FitAspect(const Rect& r, Vec2 sprite) {
    if (sprite.x <= 0 || sprite.y <= 0 || r.size.x <= 0 || r.size.y <= 0) return r;
    const float k = std::min(r.size.x / sprite.x, r.size.y / sprite.y);
    const Vec2 size = sprite * k;
    return {r.center() - size * 0.5f, size};
}

}  // namespace

// Appends to `out` without clearing it, in the element's local plane; an unknown sprite adds
// nothing. `color` already holds the faded opacity.
void ImageTriangles(const Image& img, const Rect& rect, Color color, std::vector<LocalVertex>& out) {
    const SpriteInfo* s = FindSprite(img.sprite);
    if (!s) return;
    const bool sliced = s->border != Vec4(0);
    Rect r = (img.preserveAspect && img.type != ImageType::Sliced) ? FitAspect(rect, s->size) : rect;
    Color bottom = img.gradientBottom;
    bottom.a *= color.a;
    Painter p{out, color, bottom, img.gradientBottom.a > 0, r};
    const float fill = img.fillAmount();
    switch (img.type) {
        case ImageType::Simple: p.Quad(r.min, r.max(), s->uvMin, s->uvMax); break;
        case ImageType::Sliced: Sliced(p, *s, r, img.borderScale); break;
        case ImageType::Filled: {
            if (fill <= 0) return;
            if (img.fillMethod == FillMethod::Radial360) {
                if (fill >= 1)
                    p.Quad(r.min, r.max(), s->uvMin, s->uvMax);
                else
                    Radial(p, *s, r, fill, img.fillOrigin, img.fillClockwise);
                break;
            }
            const int axis = img.fillMethod == FillMethod::Horizontal ? 0 : 1;
            const bool fromEnd = img.fillOrigin == FillOrigin::Right || img.fillOrigin == FillOrigin::Top;
            // Filling 0.25 from Right over x 0 to 200 keeps 50 units and moves the start to 150.
            Rect part = r;
            part.size[axis] *= fill;
            if (fromEnd) part.min[axis] = r.max()[axis] - part.size[axis];
            if (sliced) {
                // A bar with rounded ends shrinks as a whole, so its ends stay round.
                Sliced(p, *s, part, img.borderScale);
            } else {
                Vec2 uv0 = s->uvMin, uv1 = s->uvMax;
                // Crops the texture by the same fraction, so the picture is uncovered rather than
                // squeezed.
                const float cut = (s->uvMax[axis] - s->uvMin[axis]) * fill;
                if (fromEnd)
                    uv0[axis] = s->uvMax[axis] - cut;
                else
                    uv1[axis] = s->uvMin[axis] + cut;
                p.Quad(part.min, part.max(), uv0, uv1);
            }
            break;
        }
    }
}

// Half the cross product of two edges per triangle; the absolute value makes winding irrelevant.
// Overlaps count twice and a leftover vertex or two is ignored.
float TriangleArea(const std::vector<LocalVertex>& t) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 e1 = t[i + 1].pos - t[i].pos, e2 = t[i + 2].pos - t[i].pos;
        a += 0.5f * std::abs(e1.x * e2.y - e1.y * e2.x);
    }
    return a;
}

namespace {

// Walks canvases and labels for one build and appends to the mesh. World content needs both camera
// and lens; if either is null it is skipped.
class Builder {
public:
    Builder(UiMesh& out, glm::ivec2 size, const CameraPose* camera, const Lens* lens)
        : out_(out), size_(glm::max(size, glm::ivec2(1))), camera_(camera), lens_(lens) {
        const Vec2 s(size_);
        // Pixel (0, 0) goes to (-1, -1) and `size_` to (1, 1): with a width of 1920, x = 960
        // becomes 0.
        pixelsToClip_ = Mat4(1);
        pixelsToClip_ = glm::translate(pixelsToClip_, Vec3(-1, -1, 0));
        pixelsToClip_ = glm::scale(pixelsToClip_, Vec3(2.0f / s.x, 2.0f / s.y, 1));
        if (camera_ && lens_)
            viewProj_ = ProjectionMatrix(*lens_, s.x / s.y) * ViewMatrix(*camera_);
    }

    void Canvas(magnetar::Canvas& c) {
        if (c.isScreenSpace()) {
            Node(c.gameObject(), pixelsToClip_, Mat4(1), 1.0f, out_.screen);
        } else if (camera_ && lens_) {
            Node(c.gameObject(), viewProj_ * Facing(c.transform(), c.faceCamera), Mat4(1), 1.0f, out_.world);
        }
    }

    void Label(TextMesh& t) {
        if (!camera_ || !lens_ || t.text.empty()) return;
        const Mat4 toClip = viewProj_ * Facing(t.transform(), t.faceCamera) * t.transform().LocalToWorld();
        // An empty box at the origin, so alignment places the text around it; labels bypass Node,
        // so canvas groups do not fade them.
        TextQuads(t, Rect{}, t.color, 1.0f, toClip, out_.world);
    }

private:
    // For a camera-facing root: the root's own rotation swapped for the camera's, applied to the
    // whole tree below it. Identity otherwise.
    Mat4 Facing(const Transform& root, bool face) const {
        if (!face || !camera_) return Mat4(1);
        const Vec3 pos = root.position(), scale = root.lossyScale();
        Mat4 m = glm::translate(Mat4(1), pos) * glm::mat4_cast(camera_->rotation) * glm::scale(Mat4(1), scale);
        // WorldToLocal cancels the root's own placement, which Node and Label multiply in again,
        // so the root ends up with the camera's rotation and its descendants keep their places
        // relative to it.
        return m * root.WorldToLocal();
    }

    // Draws the object before its children, so children cover their parent and later siblings
    // cover earlier ones. Opacity and button scale are passed by value and reach only the subtree.
    void Node(GameObject& go, const Mat4& toClip, const Mat4& extra, float alpha, std::vector<UiVertex>& dst) {
        if (!go.activeInHierarchy()) return;
        for (CanvasGroup* g : go.GetComponents<CanvasGroup>())
            if (g->enabled()) alpha = g->ignoreParentGroups ? CanvasGroup::Clamped(g->alpha) : alpha * CanvasGroup::Clamped(g->alpha);
        if (!(alpha > 0.001f)) return;
        Mat4 e = extra;
        if (auto* b = go.GetComponent<Button>(); b && b->drawScale() != 1.0f) {
            const Vec3 pivot = go.transform().position();
            // Scales about the button's world position for drawing only; the transform is
            // untouched. Children inherit the scale through `e`.
            e = extra * glm::translate(Mat4(1), pivot) * glm::scale(Mat4(1), Vec3(b->drawScale())) * glm::translate(Mat4(1), -pivot);
        }
        const Mat4 m = toClip * e * go.transform().LocalToWorld();
        if (auto* rt = go.GetComponent<RectTransform>()) {
            for (const auto& comp : go.components()) {
                if (!comp->enabled()) continue;
                if (auto* img = dynamic_cast<Image*>(comp.get()))
                    DrawImage(*img, rt->rect(), alpha, m, dst);
                else if (auto* txt = dynamic_cast<Text*>(comp.get()))
                    TextQuads(*txt, rt->rect(), txt->DrawColor(), alpha, m, dst);
            }
        }
        for (Transform* child : go.transform().children()) Node(child->gameObject(), toClip, e, alpha, dst);
    }

    void Emit(const std::vector<LocalVertex>& local, const Mat4& m, Vec4 params, std::vector<UiVertex>& dst) {
        for (const LocalVertex& v : local)
            dst.push_back({m * Vec4(v.pos, 0, 1), v.uv, {v.color.r, v.color.g, v.color.b, v.color.a}, Vec4(0), params});
    }

    void DrawImage(const Image& img, const Rect& rect, float alpha, const Mat4& m, std::vector<UiVertex>& dst) {
        if (img.shadowColor.a > 0) {
            const SpriteInfo* own = FindSprite(img.sprite);
            const bool round = own && own->border == Vec4(0);
            Image shadow;
            shadow.sprite = round ? kRoundShadowSprite : kShadowSprite;
            shadow.type = round ? ImageType::Simple : ImageType::Sliced;
            shadow.borderScale = img.shadowSize;
            // Grows the shadow so its inner rectangle lands on the image's edges: a size of 0.5
            // adds 24 on each side, turning a width of 100 into 148.
            const float grow = kShadowInset * img.shadowSize;
            const Rect r{rect.min + img.shadowOffset - Vec2(grow), rect.size + Vec2(2 * grow)};
            local_.clear();
            ImageTriangles(shadow, r, Scaled(img.shadowColor, alpha * img.DrawColor().a), local_);
            Emit(local_, m, Vec4(0), dst);
        }
        local_.clear();
        ImageTriangles(img, rect, Scaled(img.DrawColor(), alpha), local_);
        Emit(local_, m, Vec4(0), dst);
    }

    void TextQuads(const TextStyle& style, Rect box, Color color, float alpha, const Mat4& m, std::vector<UiVertex>& dst) {
        if (style.text.empty()) return;
        const FontAtlas& font = FontAtlas::Get();
        out_.usesFont = true;
        const TextLayout layout = LayoutText(font, style.text, style.Settings(), box);
        // The laid-out size is used below, since bestFit may have shrunk the text; it is a
        // divisor, so 0 has to stop here.
        if (layout.quads.empty() || layout.fontSize <= 0) return;
        // Outline width in distance-field units at this size; the field reaches about 0.45.
        const float outline = std::min(0.45f, style.outlineWidth / layout.fontSize * FontAtlas::kBakeEm * FontAtlas::kDistancePerPixel);
        const Color main = Scaled(color, alpha);
        const Color edge = Scaled(style.outlineColor, alpha * color.a);
        if (style.shadowColor.a > 0) {
            const Color sh = Scaled(style.shadowColor, alpha * color.a);
            // Fill and edge share the shadow colour, so glyph and outline merge into one shape;
            // 0.04 is the least edge softness, which blurs it.
            Glyphs(layout, style.shadowOffset, sh, sh, {1, outline, 0.04f, 0}, m, dst);
        }
        Glyphs(layout, Vec2(0), main, edge, {1, outline, 0, 0}, m, dst);
    }

    void Glyphs(const TextLayout& layout, Vec2 offset, Color fill, Color edge, Vec4 params, const Mat4& m, std::vector<UiVertex>& dst) {
        const Vec4 f(fill.r, fill.g, fill.b, fill.a), o(edge.r, edge.g, edge.b, edge.a);
        for (const GlyphQuad& q : layout.quads) {
            const Vec2 a = q.min + offset, b = q.max + offset;
            const Vec2 corners[6] = {a, {b.x, a.y}, b, a, b, {a.x, b.y}};
            const Vec2 uvs[6] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, q.uvMin, q.uvMax, {q.uvMin.x, q.uvMax.y}};
            for (int i = 0; i < 6; ++i) dst.push_back({m * Vec4(corners[i], 0, 1), uvs[i], f, o, params});
        }
    }

    UiMesh& out_;
    glm::ivec2 size_;
    const CameraPose* camera_;
    const Lens* lens_;
    Mat4 pixelsToClip_{1}, viewProj_{1};
    std::vector<LocalVertex> local_;
};

}  // namespace

void BuildUiMesh(UiSystem& ui, glm::ivec2 size, const CameraPose* camera, const Lens* lens, UiMesh& out) {
    out.world.clear();
    out.screen.clear();
    out.usesFont = false;
    // Runs before the walk, so Node reads rectangles laid out for this size.
    ui.Layout(Vec2(size));
    Builder b(out, size, camera, lens);
    // Labels come first, so world canvases are drawn over them where they overlap.
    for (TextMesh* t : ui.Labels()) b.Label(*t);
    std::vector<Canvas*> world, screen;
    for (Canvas* c : ui.RootCanvases()) (c->isScreenSpace() ? screen : world).push_back(c);
    // World canvases go far to near so nearer labels cover farther ones.
    if (camera) {
        const Vec3 eye = camera->position;
        std::stable_sort(world.begin(), world.end(), [&](Canvas* a, Canvas* c) {
            return math::Distance(a->transform().position(), eye) > math::Distance(c->transform().position(), eye);
        });
    }
    for (Canvas* c : world) b.Canvas(*c);
    std::vector<Canvas*>& canvases = screen;
    for (Canvas* c : canvases) b.Canvas(*c);
}

}  // namespace magnetar
