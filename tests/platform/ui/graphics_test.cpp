// Canvas-group alpha down a tree, image fill amounts and geometry, native size, and text setting.
#include "platform/ui/sprites.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_mesh.hpp"
#include "ui_world.hpp"

namespace magnetar::testing {
namespace {

// Checks UI graphics as numbers, without a window: effective group alpha, the triangles made for
// images, the vertices collected by BuildUiMesh and the quads set by LayoutText. Some tests call
// the geometry functions on a bare Image and a Rect given as origin and size; others build a
// UiWorld so that parents, canvases and the loader take part. The mesh keeps screen and world
// vertices in separate lists, and world items need a camera.
TEST(CanvasGroups, AlphaMultipliesDownTheTree) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    GameObject* panel = &w.MakeImage("Panel", canvas, {600, 600})->gameObject();
    GameObject* row = &w.MakeRect("Row", panel, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {400, 100})->gameObject();
    GameObject* icon = &w.MakeImage("Icon", row, {50, 50})->gameObject();
    GameObject* loose = &w.MakeImage("Loose", panel, {50, 50})->gameObject();

    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* rowGroup = row->AddComponent<CanvasGroup>();
    rowGroup->alpha = 0.4f;
    // The icon has no group of its own and takes the product of those above it: 0.5 * 0.4 = 0.2.
    // Loose sits beside the row, so only the panel's 0.5 applies.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.2f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*loose), 0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*canvas), 1.0f);
    // The walk up the tree now ends at the row, so the panel's 0.5 drops out and 0.4 remains.
    rowGroup->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.4f);
    rowGroup->ignoreParentGroups = false;
    rowGroup->alpha = 7;  // out of range counts as 1
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.5f);
    rowGroup->alpha = NAN;  // and a broken value hides rather than spreading NaN
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.0f);
    // A disabled group is passed over, so even its NaN has no effect and the panel's 0.5 is left.
    rowGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*icon), 0.5f);
}

TEST(CanvasGroups, DrawnVerticesCarryTheCombinedAlpha) {
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    Image* panel = w.MakeImage("Panel", canvas, {600, 600});
    Image* icon = w.MakeImage("Icon", &panel->gameObject(), {50, 50});
    panel->color.a = 0.8f;
    icon->color.a = 0.5f;
    panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    UiMesh mesh;
    BuildUiMesh(w.ui(), {540, 960}, nullptr, nullptr, mesh);
    ASSERT_EQ(mesh.screen.size(), 12u);  // two quads, panel first
    // The panel's own alpha times its group: 0.8 * 0.5 = 0.4. The icon gets 0.5 * 0.5 = 0.25, not
    // 0.2, because an image's colour does not pass to its children; only the group's alpha does.
    EXPECT_FLOAT_EQ(mesh.screen.front().color.a, 0.4f);
    EXPECT_FLOAT_EQ(mesh.screen.back().color.a, 0.25f);
    // A group at 0 hides the subtree entirely.
    panel->gameObject().GetComponent<CanvasGroup>()->alpha = 0;
    // The same mesh is passed again, so the empty result also shows that a build replaces the
    // vertices of the one before.
    BuildUiMesh(w.ui(), {540, 960}, nullptr, nullptr, mesh);
    EXPECT_TRUE(mesh.screen.empty());
}

TEST(Images, FillAmountIsClampedToZeroToOne) {
    UiWorld w;
    Image* img = w.MakeImage("Fill", w.MakeCanvas(), {100, 20});
    struct Case {
        float in, out;
    };
    // NaN needs its own case because it fails every ordered comparison; it must end as 0, while
    // the infinities go to the nearer limit.
    for (const Case c : {Case{0.25f, 0.25f}, Case{-1, 0}, Case{1.5f, 1}, Case{NAN, 0}, Case{INFINITY, 1}, Case{-INFINITY, 0}}) {
        img->SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << c.in;
    }
    // Data files are held to a stricter rule than code: 1.5 is refused at load instead of being
    // clamped.
    const std::string error = w.Load(R"({"name": "T", "objects": [{"name": "X", "components": [
        {"type": "RectTransform"}, {"type": "Image", "imageType": "Filled", "fillAmount": 1.5}]}]})");
    EXPECT_NE(error.find("a fillAmount from 0 to 1"), std::string::npos) << error;
}

TEST(Images, FilledGeometryCoversTheFilledShare) {
    Image img;
    img.type = ImageType::Filled;
    img.sprite = "circle";  // no slicing borders: the plain cut
    const Rect r{{0, 0}, {100, 60}};
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float fill;
        float area;
    };
    // The full rectangle is 100 * 60 = 6000, so each expected area is the fill times 6000, such as
    // 0.25 * 6000 = 1500. Radial quarters and halves give the same shares, since lines through the
    // centre split a rectangle evenly.
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.5f, 3000},  {FillMethod::Horizontal, FillOrigin::Right, 0.25f, 1500},
        {FillMethod::Vertical, FillOrigin::Bottom, 1.0f, 6000},  {FillMethod::Horizontal, FillOrigin::Left, 0.0f, 0},
        {FillMethod::Radial360, FillOrigin::Bottom, 0.5f, 3000}, {FillMethod::Radial360, FillOrigin::Top, 0.25f, 1500},
        {FillMethod::Radial360, FillOrigin::Left, 1.0f, 6000},
    };
    for (const Case& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.SetFillAmount(c.fill);
        // A new list per case keeps triangles of earlier cases out of the summed area.
        std::vector<LocalVertex> tris;
        ImageTriangles(img, r, Color{}, tris);
        EXPECT_NEAR(TriangleArea(tris), c.area, 1.0f) << static_cast<int>(c.method) << " fill " << c.fill;
    }
}

TEST(Images, RadialFillSweepsClockwiseFromItsOrigin) {
    Image img;
    img.type = ImageType::Filled;
    img.fillMethod = FillMethod::Radial360;
    img.fillOrigin = FillOrigin::Top;
    img.sprite = "circle";
    img.SetFillAmount(0.25f);
    std::vector<LocalVertex> tris;
    // The rectangle is centred on the origin, so the sign of a coordinate tells which quadrant a
    // vertex is in.
    ImageTriangles(img, {{-50, -50}, {100, 100}}, Color{}, tris);
    // From the top, a quarter turn clockwise covers the top-right quadrant only.
    for (const LocalVertex& v : tris) {
        // The small margin absorbs rounding for vertices on the axes. An anticlockwise sweep would
        // give x values down to -50.
        EXPECT_GE(v.pos.x, -1e-3f);
        EXPECT_GE(v.pos.y, -1e-3f);
    }
}

TEST(Images, SlicedBarsShrinkWholeSoTheirEndsStayRound) {
    Image img;
    img.type = ImageType::Filled;
    img.sprite = "pill";
    img.SetFillAmount(0.5f);
    std::vector<LocalVertex> tris;
    ImageTriangles(img, {{0, 0}, {400, 40}}, Color{}, tris);
    float maxX = 0;
    for (const LocalVertex& v : tris) maxX = std::max(maxX, v.pos.x);
    // Half of the 400 wide bar ends at x 200, which also shows that the fill starts from the left.
    EXPECT_FLOAT_EQ(maxX, 200);
    const SpriteInfo* pill = FindSprite("pill");
    ASSERT_NE(pill, nullptr);
    // The right end still samples the sprite's right edge.
    float maxU = 0;
    for (const LocalVertex& v : tris) maxU = std::max(maxU, v.uv.x);
    // Cutting the full bar at half would end the samples part-way across the sprite and leave a
    // flat end; shrinking the bar keeps its right cap.
    EXPECT_FLOAT_EQ(maxU, pill->uvMax.x);
}

TEST(Images, NativeSizeComesFromTheSpriteTableWithoutDrawing) {
    UiWorld w;
    Image* img = w.MakeImage("Chest", w.MakeCanvas(), {10, 10});
    img->SetSprite("chest");
    img->SetNativeSize();
    const SpriteInfo* chest = FindSprite("chest");
    ASSERT_NE(chest, nullptr);
    // The 10x10 size given at creation must be replaced by the size in the sprite table, with no
    // texture or GL context involved.
    EXPECT_EQ(img->gameObject().GetComponent<RectTransform>()->sizeDelta, chest->size);
    const std::string error = w.Load(R"({"name": "T", "objects": [{"name": "X", "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "dragon"}]}]})");
    EXPECT_NE(error.find("a sprite name"), std::string::npos) << error;
}

TEST(WorldCanvases, FacingTheCameraKeepsTheirFaceTowardsItWhateverTheirRotation) {
    UiWorld w;
    GameObject* holder = w.Make("Count");
    holder->transform().SetPosition({2, 1, 10});
    // At this scale the 200x100 canvas measures 2 by 1 world units.
    holder->transform().SetLocalScale(Vec3(0.01f));
    holder->transform().SetLocalEulerAngles({0, 90, 0});  // edge-on to the camera
    auto* canvas = holder->AddComponent<Canvas>();
    canvas->renderMode = CanvasMode::WorldSpace;
    canvas->size = {200, 100};
    w.MakeImage("Bubble", holder, {200, 100});
    const CameraPose pose{{0, 0, 0}, math::Identity()};
    const Lens lens{60, 0.3f, 100};
    UiMesh mesh;
    BuildUiMesh(w.ui(), {540, 960}, &pose, &lens, mesh);
    ASSERT_EQ(mesh.world.size(), 6u);
    EXPECT_TRUE(mesh.screen.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const UiVertex& v : mesh.world) {
        // Clip w grows with distance from the camera, so equal values mean the quad is parallel to
        // the view plane. Had the 90 degree turn been kept, its ends would lie at z 9 and 11.
        EXPECT_NEAR(v.clip.w, mesh.world.front().clip.w, 1e-3f) << "all corners at one depth";
        // Dividing by w gives normalised device coordinates, in which the visible width runs from
        // -1 to 1.
        minX = std::min(minX, v.clip.x / v.clip.w);
        maxX = std::max(maxX, v.clip.x / v.clip.w);
    }
    EXPECT_GT(maxX - minX, 0.1f) << "seen face-on, not edge-on";
    // Without a camera world items are left out rather than drawn at a guess.
    BuildUiMesh(w.ui(), {540, 960}, nullptr, nullptr, mesh);
    EXPECT_TRUE(mesh.world.empty());
}

TEST(Texts, WrapAlignAndShrinkInsideTheirBox) {
    const FontAtlas& font = FontAtlas::Get();
    if (!font.ok()) GTEST_SKIP() << "DejaVu Sans is not installed";
    TextSettings s;
    s.fontSize = 40;
    const Rect box{{0, 0}, {300, 200}};
    const TextLayout one = LayoutText(font, "Level 12", s, box);
    EXPECT_EQ(one.quads.size(), 7u);  // the space draws nothing
    EXPECT_NEAR(0.5f * (one.quads.front().min.x + one.quads.back().max.x), 150, 3) << "centred";
    const TextLayout wrapped = LayoutText(font, "Collect three keys to open the chest", s, box);
    EXPECT_LE(wrapped.extent.x, 300);
    // A height above two lines of 40 shows that the text was broken into lines, not merely
    // squeezed into the width.
    EXPECT_GT(wrapped.extent.y, 2 * 40);
    s.alignment = TextAnchor::UpperLeft;
    const TextLayout left = LayoutText(font, "Hi", s, box);
    // The box's left edge is x 0 and its top is y 200; the slack allows for the space a glyph
    // keeps at its side.
    EXPECT_NEAR(left.quads.front().min.x, 0, 6);
    EXPECT_LT(left.quads.front().max.y, 200.5f);
    // With wrapping off, the only way to fit the long line is a smaller font, so the chosen size
    // must fall below 40.
    s.wrap = false;
    s.bestFit = true;
    const TextLayout fitted = LayoutText(font, "A rather long line of text that cannot fit", s, box);
    EXPECT_LT(fitted.fontSize, 40);
    EXPECT_LE(fitted.extent.x, 300.5f);
    // Malformed UTF-8 comes out as replacement characters rather than stopping the label.
    EXPECT_EQ(DecodeUtf8("a\xff" "b"), (std::vector<std::uint32_t>{'a', 0xFFFD, 'b'}));
}

}  // namespace
}  // namespace magnetar::testing
