// Rectangle layout of a UI element inside its parent: anchors, pivot, size and anchored position.
#pragma once

#include "platform/core/engine.hpp"

namespace magnetar {

/// An axis-aligned rectangle; `min` is the bottom-left corner.
struct Rect {
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where an element sits in a parent rectangle given in the parent's local units.
struct RectPlacement {
    Vec2 size{0};        ///< the element's own width and height
    Vec2 anchorRef{0};   ///< the point anchoredPosition is measured from, in the parent's local units
};

/// Pure layout rule, shared by the layout pass and its tests: anchors are fractions of the parent
/// rectangle, the size grows from the anchors' spread by sizeDelta, and the pivot picks the
/// anchor reference point between the two anchor corners.
RectPlacement PlaceRect(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta);

/// Kept by the layout to tell who moved an element last: a transform moved by game code or an
/// animator wins over the stored anchored position, and the anchored position then follows it.
struct RectSync {
    Vec3 local{0};
    Vec2 anchored{0};
    bool valid = false;
};
template <>
struct Codec<RectSync> {
    static void Load(RectSync&, const Json&, LoadContext& c) { c.Fail("no value here: the layout keeps this field"); }
    static void Clone(const RectSync& s, RectSync& d, const CloneContext&) { d = s; }
};

/// The rectangle of a UI element. The object's Transform carries the result: its local position
/// is the pivot relative to the parent's pivot, in canvas units, so on a screen canvas every
/// element's world position is its pivot in screen pixels (origin bottom-left). Local scale and
/// rotation of the Transform scale and turn the element about its pivot.
class RectTransform : public Component {
    MAGNETAR_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};   ///< 0..1 of the parent's width and height
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};       ///< 0..1 of the element's own size
    Vec2 sizeDelta{100, 100};     ///< canvas units added to the anchors' spread
    Vec2 anchoredPosition{0, 0};  ///< pivot relative to the anchor reference point, canvas units

    static void Fields(FieldTable<RectTransform>& t);
    void Validate(LoadContext& ctx) const;
    void Awake() override;

    /// The element's rectangle in its own local units (pivot at the origin), as of the last layout.
    const Rect& rect() const { return rect_; }
    /// Screen-space (or world-space) corners as of now: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    /// Stretches to fill the parent exactly.
    void StretchToParent();

    // Used by the layout pass.
    /// Applies a placement: reconciles anchoredPosition with the transform and writes the transform.
    void ApplyPlacement(const RectPlacement& p);
    void SetRectDirect(const Rect& r) { rect_ = r; }

private:
    Rect rect_;
    mutable RectSync sync_;
};

}  // namespace magnetar
