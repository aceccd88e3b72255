// Rect layout: anchors, pivots and sizes placed on the screen at two screen sizes.
#include "ui_world.hpp"

namespace magnetar::testing {
namespace {

// Places rect elements on canvases and compares the result with hand-worked numbers. Sizes and
// anchored positions are in canvas units, while transform positions and corners are in screen
// pixels, so expected values carry the canvas scale, 0.5 on the default 540x960 screen. Changes to
// a rect, a transform or the screen size take effect at the next Layout call, which is why each
// test lays out again before reading. Origins are at the bottom left, with y upwards.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vec2 sizeSmall, pivotPxSmall;  // 540x960: canvas 1080x1920 at 0.5 px per unit
    Vec2 sizeTall, pivotPxTall;    // 1080x2400: canvas 1080x2400 at 1 px per unit
};

// A size is the anchor span plus sizeDelta: the bottom strip is 1080 - 80 = 1000 wide. The pivot
// is the anchor point plus the anchored position, then scaled: right middle is at (1080 - 20, 960
// + 100) * 0.5 = (530, 530) on the small screen and (1060, 1200 + 100) on the tall one.
const LayoutCase kCases[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {200, 100}, {270, 480}, {200, 100}, {540, 1200}},
    {"top left corner", {0, 1}, {0, 1}, {0, 1}, {300, 96}, {40, -40}, {300, 96}, {20, 940}, {300, 96}, {40, 2360}},
    {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {-80, 200}, {0, 60}, {1000, 200}, {270, 30}, {1000, 200}, {540, 60}},
    {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1080, 1920}, {270, 480}, {1080, 2400}, {540, 1200}},
    {"right middle", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {120, 120}, {-20, 100}, {120, 120}, {530, 530}, {120, 120}, {1060, 1300}},
    {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 170}, {0, 0}, {1080, 170}, {270, 960}, {1080, 170}, {540, 2400}},
};

void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(RectLayout, AnchorsAndPivotsPlaceElementsAtTwoScreenSizes) {
    for (bool tall : {false, true}) {
        // The scale follows the width here, giving 0.5 and 1; the tall canvas therefore grows to
        // 2400 units instead of being scaled by height.
        UiWorld w(tall ? 1080 : 540, tall ? 2400 : 960);
        GameObject* canvas = w.MakeCanvas();
        std::vector<RectTransform*> rects;
        for (const LayoutCase& c : kCases)
            rects.push_back(w.MakeRect(c.name, canvas, c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchoredPosition));
        w.Layout();
        // Rects were added in table order, so index i refers to the same case in both lists.
        for (size_t i = 0; i < rects.size(); ++i) {
            const LayoutCase& c = kCases[i];
            const std::string what = std::string(c.name) + (tall ? " at 1080x2400" : " at 540x960");
            ExpectNear(rects[i]->rect().size, tall ? c.sizeTall : c.sizeSmall, what + ": size");
            ExpectNear(Vec2(rects[i]->transform().position()), tall ? c.pivotPxTall : c.pivotPxSmall, what + ": pivot in pixels");
        }
    }
}

TEST(RectLayout, CornersFollowPivotScaleAndNesting) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    RectTransform* panel = w.MakeRect("Panel", canvas, {0, 1}, {0, 1}, {0, 1}, {400, 200}, {100, -100});
    RectTransform* child = w.MakeRect("Child", &panel->gameObject(), {1, 0}, {1, 0}, {1, 0}, {50, 50}, {-10, 10});
    w.Layout();
    Vec3 c[4];
    // Corner 1 is the top left and corner 3 the bottom right, both in screen pixels measured from
    // the bottom left.
    child->GetWorldCorners(c);
    // Panel's bottom-right corner in canvas units is (-540+500, 960-300) = (-40, 660).
    // The child's bottom-right sits 10 in and 10 up from it, 50 units on a side; 0.5 px per unit.
    ExpectNear(Vec2(c[3]), {270 + (-50) * 0.5f, 480 + 670 * 0.5f}, "child bottom-right");
    ExpectNear(Vec2(c[1]), {270 + (-100) * 0.5f, 480 + 720 * 0.5f}, "child top-left");
    panel->transform().SetLocalScale(Vec3(2));
    w.Layout();
    // Unscaled, the child's corner lies 390 right of the panel's pivot and 190 below it. Doubled,
    // that gives canvas (340, 480) from the centre, or pixel (440, 720).
    child->GetWorldCorners(c);
    // Scaling the panel about its pivot (top-left at canvas (-440, 860)) doubles the child's offset.
    ExpectNear(Vec2(c[3]), {270 + (-440 + 2 * 390) * 0.5f, 480 + (860 - 2 * 190) * 0.5f}, "scaled child bottom-right");
}

TEST(RectLayout, ScaleMatchesWidthHeightOrABlend) {
    EXPECT_FLOAT_EQ(CanvasScaleFor({540, 960}, {1080, 1920}, 0), 0.5f);
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 2400}, {1080, 1920}, 0), 1.0f);
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 2400}, {1080, 1920}, 1), 1.25f);
    // The width ratio is 1 and the height ratio 2. An even blend is their geometric mean, about
    // 1.414, and not the plain average of 1.5.
    EXPECT_NEAR(CanvasScaleFor({1080, 3840}, {1080, 1920}, 0.5f), std::sqrt(2.0f), 1e-5f);
    // A minimised window (0x0) still gives a finite, positive scale.
    const float s = CanvasScaleFor({0, 0}, {1080, 1920}, 0);
    EXPECT_TRUE(std::isfinite(s) && s > 0);
}

TEST(RectLayout, ResizeKeepsAnchoredElementsInPlaceRelativeToTheirAnchor) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    RectTransform* top = w.MakeRect("Top", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {300, 100}, {0, -50});
    w.Layout();
    // Fifty units below the top edge is 25 px at scale 0.5.
    EXPECT_NEAR(top->transform().position().y, 960 - 25, 1e-3f);
    // Only the height changes, so the scale stays 0.5 and the same 25 px gap is expected under the
    // new top edge.
    w.input.SetScreenSize(540, 1200);
    w.Layout();
    EXPECT_NEAR(top->transform().position().y, 1200 - 25, 1e-3f);
    EXPECT_EQ(top->anchoredPosition, Vec2(0, -50));
}

TEST(RectLayout, MovedTransformWinsAndAnchoredPositionFollows) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    RectTransform* box = w.MakeRect("Box", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {200, 300});
    w.Layout();
    // Game code moving the element (a flying coin, a pointer marker) in screen pixels.
    box->transform().SetPosition({100, 100, 0});
    // The box started at pixel (100, 150), so only y really moves: 100 px / 0.5 turns the anchored
    // y from 300 into 200. Layout must take the moved transform as the newer value and not put the
    // box back.
    w.Layout();
    EXPECT_NEAR(box->transform().position().x, 100, 1e-3f);
    EXPECT_NEAR(box->anchoredPosition.x, 200, 1e-3f);  // (100 px - 0) / 0.5 = canvas x 200 from the left edge
    EXPECT_NEAR(box->anchoredPosition.y, 200, 1e-3f);
    // Writing the anchored position moves it back.
    box->anchoredPosition = {400, 400};
    w.Layout();
    // The anchored position is now the newer value: 400 units * 0.5 = 200 px.
    EXPECT_NEAR(box->transform().position().x, 200, 1e-3f);
}

TEST(RectLayout, ReparentingKeepsTheScreenPosition) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    RectTransform* a = w.MakeRect("A", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {200, 200});
    RectTransform* b = w.MakeRect("B", canvas, {1, 1}, {1, 1}, {0.5f, 0.5f}, {100, 100}, {-200, -200});
    RectTransform* coin = w.MakeRect("Coin", &a->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40}, {30, 0});
    w.Layout();
    const Vec3 before = coin->transform().position();
    // The coin is at pixel (115, 100) and B at (440, 860). The following Layout must work out a
    // new anchored position under B; reusing the old (30, 0) would throw the coin to (455, 860).
    coin->transform().SetParent(&b->transform(), true);
    w.Layout();
    const Vec3 after = coin->transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

TEST(RectLayout, DataFileValuesAndClonesPlacedAtAPosition) {
    UiWorld w;
    ASSERT_EQ(w.Load(R"({"name": "T", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Badge", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                              "sizeDelta": [80, 80], "anchoredPosition": [100, 100]}]}]}]})"), "");
    w.Layout();
    GameObject* badge = w.scene().Find("Canvas/Badge");
    ASSERT_NE(badge, nullptr);
    // Both anchors are at the bottom-left corner, so 100 units become 50 px.
    EXPECT_NEAR(badge->transform().position().x, 50, 1e-3f);
    // A clone placed at a screen position keeps that position once laid out.
    GameObject* clone = w.scene().Instantiate(*badge, Vec3(300, 400, 0), math::Identity(), &w.scene().Find("Canvas")->transform());
    // The clone comes from a badge anchored at (100, 100), which would land at pixel (50, 50); the
    // position passed to Instantiate has to win over those values.
    w.Layout();
    EXPECT_NEAR(clone->transform().position().x, 300, 1e-3f);
    EXPECT_NEAR(clone->transform().position().y, 400, 1e-3f);
}

TEST(RectLayout, BadAnchorsAreRefusedAtLoad) {
    UiWorld w;
    // Only x is reversed, 0.8 against 0.2, while y is in order, so one bad axis is enough for the
    // loader to refuse the rect.
    const std::string error = w.Load(R"({"name": "T", "objects": [{"name": "X", "components": [
        {"type": "RectTransform", "anchorMin": [0.8, 0], "anchorMax": [0.2, 1]}]}]})");
    EXPECT_NE(error.find("anchorMax at or above anchorMin"), std::string::npos) << error;
}

}  // namespace
}  // namespace magnetar::testing
