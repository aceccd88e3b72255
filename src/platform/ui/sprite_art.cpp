// The game's own sprites: one palette, rounded shapes, dark outlines on the pictures, white shapes for tinting.
#include "platform/ui/sprite_art.hpp"
#include "platform/ui/sprites.hpp"

namespace magnetar {
namespace {

using namespace paint;

// Palette shared by every picture so they sit together on one screen.
const Color kInk = Hex(0x2B3A67);
const Color kGold = Hex(0xFFC93C), kGoldLight = Hex(0xFFE58A), kGoldDark = Hex(0xE39A14), kGoldEdge = Hex(0xB8730C);
const Color kWood = Hex(0xC8743A), kWoodLight = Hex(0xE39352), kWoodDark = Hex(0x9A5428), kWoodEdge = Hex(0x5E3317);
const Color kMetal = Hex(0xB4BFD3), kMetalDark = Hex(0x75829C);
const Color kWhite{1, 1, 1, 1};

// Blends by height and holds the end colours outside y0 to y1, which must differ because their
// difference is the divisor. With 20 and 116, a point at y 68 gets an even mix.
Color Vertical(Color bottom, Color top, P p, float y0, float y1) { return Mix(bottom, top, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); }

// Shape functions return a distance that is negative inside. Throughout, subtracting from one
// grows the shape, adding shrinks it, and Intersect with a second shape clips. Box takes a centre
// and half sizes, so this one runs from 1 to 127 on its 128 canvas.
void PaintPanel(Layers& l) { l.Fill([](P p) { return Box(p, {64, 64}, {63, 63}, 40); }, kWhite); }

void PaintShadow(Layers& l) {
    // Inner box 48 px in from every edge, corner radius matching the panel.
    l.Soft([](P p) { return Box(p, {104, 104}, {56, 56}, 40); }, kWhite, 14, 34);
}

void PaintRoundShadow(Layers& l) { l.Soft([](P p) { return Circle(p, {104, 104}, 56); }, kWhite, 14, 34); }

void PaintCircle(Layers& l) {
    // The radius follows the canvas, because two sprites of different size use this painter: 160
    // wide gives 79, 128 wide gives 63, each one unit short of the edge.
    const float r = static_cast<float>(l.width()) * 0.5f;
    l.Fill([r](P p) { return Circle(p, {r, r}, r - 1); }, kWhite);
}

void PaintRing(Layers& l) { l.Fill([](P p) { return Stroke(Circle(p, {64, 64}, 56), 7); }, kWhite); }

// Pills are big circles sliced in half: sliced drawing shrinks the corners together to fit, so a
// pill up to 160 units tall is a true capsule.
void PaintPillOutline(Layers& l) { l.Fill([](P p) { return Stroke(Circle(p, {80, 80}, 72), 7); }, kWhite); }

void PaintPillGloss(Layers& l) {
    // Grey body with a white upper band: tinted, the band reads as the lit top of the bar.
    l.Fill([](P p) { return Circle(p, {80, 80}, 79); }, Hex(0xD2D2D2));
    // `76 - p.y` is negative above y 76, so only the upper part of the circle stays: a band from
    // 76 to 150.
    l.Fill([](P p) { return Intersect(Circle(p, {80, 90}, 60), 76 - p.y); }, kWhite);
}

void PaintButton(Layers& l, Color face, Color lip) {
    // The lip spans y 2 to 148 and the face, painted over it, 14 to 158, so 12 units of lip show
    // along the bottom.
    l.Fill([](P p) { return Box(p, {80, 75}, {78, 73}, 44); }, lip);
    l.Fill([](P p) { return Box(p, {80, 86}, {78, 72}, 44); },
           [face](P p) { return Vertical(face, Mix(face, kWhite, 0.18f), p, 30, 150); });
    l.Fill([](P p) { return Box(p, {80, 134}, {54, 9}, 9); }, Color{1, 1, 1, 0.22f});
}

void PaintCoin(Layers& l) {
    const P c{64, 64};
    // Discs are stacked from the outside in. The last is raised 3 units, so the dark rim under it
    // is 9 units wide at the bottom and 3 at the top.
    l.Fill([c](P p) { return Circle(p, c, 62); }, kGoldEdge);
    l.Fill([c](P p) { return Circle(p, c, 58); }, kGoldDark);
    l.Fill([c](P p) { return Circle(p, c + P(0, 3), 52); }, [](P p) { return Vertical(kGold, kGoldLight, p, 20, 116); });
    // One flat, bold star: fine detail turns to mush at counter size.
    l.Fill([c](P p) { return Star(p, c + P(0, 2), 33, 0.5f) - 3; }, kGoldDark);
    l.Fill([c](P p) { return Star(p, c + P(0, 3), 26, 0.5f) - 2; }, Hex(0xFFD65C));
    // Shine: a crescent on the upper left.
    l.Fill([c](P p) { return Intersect(Subtract(Circle(p, c + P(0, 3), 48), Circle(p, c + P(7, -3), 48)), Circle(p, c, 52)); },
           Color{1, 1, 1, 0.55f});
}

float KeyShape(P p) {
    const P q = Rotate(p, {64, 64}, -45) - P(64, 64);  // drawn along +x, then turned to point down-right
    const float bow = Subtract(Circle(q, {-30, 0}, 25), Circle(q, {-30, 0}, 10));
    // The shaft runs from -18 to 46 and so enters the bow, whose outer edge is at -5; the hole
    // ends at -20, so the shaft does not reach into it.
    const float shaft = Box(q, {14, 0}, {32, 7.5f}, 4);
    const float tooth1 = Box(q, {38, -11}, {6, 9}, 2.5f);
    const float tooth2 = Box(q, {23, -9.5f}, {4.5f, 7}, 2);
    return Union(Union(bow, shaft), Union(tooth1, tooth2));
}

void PaintKey(Layers& l) {
    // Grown by 4.5 and painted first, so that a border of this width stays visible around the
    // gold.
    l.Fill([](P p) { return KeyShape(p) - 4.5f; }, kGoldEdge);
    l.Fill(KeyShape, [](P p) { return Vertical(kGoldDark, kGoldLight, p, 10, 118); });
    l.Fill([](P p) {
        // Repeats the turn from KeyShape; the two must agree or the shine would slip off the key.
        const P q = Rotate(p, {64, 64}, -45) - P(64, 64);
        return Intersect(Union(Segment(q, {-14, 3}, {42, 3}, 1.8f), Stroke(Circle(q, {-30, 0}, 18), 1.6f)), KeyShape(p) + 2);
    }, Color{1, 1, 1, 0.55f});
}

void PaintKeyShape(Layers& l) { l.Fill([](P p) { return KeyShape(p) - 4.5f; }, kWhite); }

// The body covers y 10 to 122 and the lid 100 to 176; the overlap is hidden by whichever is
// painted later.
float ChestBody(P p) { return Box(p, {112, 66}, {96, 56}, 14); }
float ChestLid(P p) { return Box(p, {112, 138}, {100, 38}, 24); }

// Paints two gold bands, each 58 units from the chest's middle at x 112. `inside` is a plain
// function pointer, so a lambda passed here must capture nothing.
void PaintChestBands(Layers& l, float (*inside)(P)) {
    for (float x : {54.0f, 170.0f}) {
        l.Fill([x, inside](P p) { return Intersect(Box(p, {x, 100}, {10, 100}, 3), inside(p)); }, kGoldDark);
        l.Fill([x, inside](P p) { return Intersect(Box(p, {x, 100}, {6.5f, 100}, 2), inside(p) + 2); }, kGold);
    }
}

void PaintChest(Layers& l) {
    auto all = [](P p) { return Union(ChestBody(p), ChestLid(p)); };
    l.Fill([all](P p) { return all(p) - 5; }, kWoodEdge);
    l.Fill(ChestBody, [](P p) { return Vertical(kWoodDark, kWood, p, 10, 120); });
    l.Fill(ChestLid, [](P p) { return Vertical(kWood, kWoodLight, p, 104, 172); });
    for (float y : {44.0f, 78.0f})
        l.Fill([y](P p) { return Intersect(Segment(p, {16, y}, {208, y}, 1.5f), ChestBody(p) + 3); }, Color{kWoodEdge.r, kWoodEdge.g, kWoodEdge.b, 0.45f});
    l.Fill([](P p) { return Intersect(Segment(p, {30, 160}, {194, 160}, 3), ChestLid(p) + 6); }, Color{1, 1, 1, 0.25f});
    PaintChestBands(l, +[](P p) { return Union(ChestBody(p), ChestLid(p)); });
    // A rim strip from y 98 to 114 covers the lid's lower edge at 100.
    l.Fill([](P p) { return Box(p, {112, 106}, {102, 8}, 4); }, kGoldEdge);
    l.Fill([](P p) { return Box(p, {112, 106}, {99, 5}, 3); }, kGold);
    // Lock plate with its keyhole.
    l.Fill([](P p) { return Box(p, {112, 98}, {22, 26}, 7); }, kGoldEdge);
    l.Fill([](P p) { return Box(p, {112, 98}, {18.5f, 22.5f}, 5); }, [](P p) { return Vertical(kGoldDark, kGoldLight, p, 76, 120); });
    l.Fill([](P p) { return Union(Circle(p, {112, 103}, 5.5f), Box(p, {112, 93}, {2.8f, 8}, 1.5f)); }, kWoodEdge);
}

void PaintChestOpen(Layers& l) {
    auto inside = [](P p) { return Box(p, {112, 124}, {88, 10}, 6); };
    auto lid = [](P p) { return Box(p, {112, 186}, {100, 30}, 22); };
    // Back to front: the lid stands behind the body, so it is finished with its bands before the
    // body is painted.
    l.Fill([lid](P p) { return lid(p) - 5; }, kWoodEdge);
    l.Fill(lid, [](P p) { return Vertical(kWoodDark, kWood, p, 156, 216); });
    // The same box as `lid` above, written out again; change both together.
    PaintChestBands(l, +[](P p) { return Box(p, {112, 186}, {100, 30}, 22); });
    l.Fill([](P p) { return ChestBody(p) - 5; }, kWoodEdge);
    l.Fill(ChestBody, [](P p) { return Vertical(kWoodDark, kWood, p, 10, 120); });
    l.Fill(inside, Hex(0x4A2610));
    // Treasure heaped over the rim.
    const P coins[] = {{70, 128}, {98, 136}, {128, 134}, {156, 128}, {84, 142}, {116, 148}, {142, 142}};
    for (P c : coins) {
        l.Fill([c](P p) { return Circle(p, c, 17); }, kGoldEdge);
        l.Fill([c](P p) { return Circle(p, c + P(0, 1), 14); }, [](P p) { return Vertical(kGold, kGoldLight, p, 120, 160); });
    }
    // The bands and the rim come after the coins, so the heap seems to lie inside the chest; the
    // strip from y 112 to 128 hides the lower parts of the front row.
    PaintChestBands(l, ChestBody);
    l.Fill([](P p) { return Box(p, {112, 120}, {102, 8}, 4); }, kGoldEdge);
    l.Fill([](P p) { return Box(p, {112, 120}, {99, 5}, 3); }, kGold);
}

float Shackle(P p) {
    // `88 - p.y` keeps the upper half of the ring. The legs stand at x 26 and 86, 30 either side
    // of its centre, and so continue the arc.
    const float arc = Intersect(Stroke(Circle(p, {56, 88}, 30), 8), 88 - p.y);
    return Union(arc, Union(Segment(p, {26, 58}, {26, 88}, 8), Segment(p, {86, 58}, {86, 88}, 8)));
}

void PaintPadlock(Layers& l) {
    l.Fill([](P p) { return Shackle(p) - 4; }, kMetalDark);
    l.Fill(Shackle, [](P p) { return Vertical(kMetal, Hex(0xE2E8F2), p, 60, 124); });
    // Painted over the shackle: the body's top is at y 86, which hides the leg ends at 58.
    auto body = [](P p) { return Box(p, {56, 46}, {46, 40}, 13); };
    l.Fill([body](P p) { return body(p) - 4.5f; }, kGoldEdge);
    l.Fill(body, [](P p) { return Vertical(kGoldDark, kGoldLight, p, 8, 84); });
    l.Fill([](P p) { return Intersect(Segment(p, {24, 74}, {88, 74}, 2.5f), Box(p, {56, 46}, {44, 38}, 12)); }, Color{1, 1, 1, 0.45f});
    l.Fill([](P p) { return Union(Circle(p, {56, 52}, 8), Box(p, {56, 37}, {4, 11}, 2)); }, Hex(0x7A4A08));
}

void PaintArrow(Layers& l) {
    l.Fill([](P p) { return Union(Box(p, {46, 64}, {34, 15}, 8), Triangle(p, {74, 106}, {74, 22}, {116, 64}) - 6); }, kWhite);
}

float HandShape(P p) {
    const float index = Segment(p, {86, 104}, {86, 168}, 15);
    const float palm = Box(p, {100, 82}, {38, 36}, 20);
    const float f1 = Segment(p, {104, 106}, {134, 106}, 12.5f);
    const float f2 = Segment(p, {106, 82}, {138, 82}, 12.5f);
    const float f3 = Segment(p, {104, 58}, {132, 58}, 11.5f);
    const float thumb = Segment(p, {70, 64}, {56, 94}, 13);
    return Union(Union(Union(index, palm), Union(f1, f2)), Union(f3, thumb));
}

void PaintHand(Layers& l) {
    auto cuff = [](P p) { return Box(p, {102, 30}, {38, 16}, 7); };
    l.Fill([](P p) { return HandShape(p) - 6; }, kInk);
    l.Fill([cuff](P p) { return cuff(p) - 6; }, kInk);
    l.Fill(HandShape, [](P p) { return Vertical(Hex(0xDCE4F2), kWhite, p, 50, 120); });
    const Color crease{kInk.r, kInk.g, kInk.b, 0.85f};
    l.Fill([](P p) {
        // The creases lie midway between finger centres, 94 between 106 and 82 and 70 between 82
        // and 58; the upright one follows the index finger's edge at 101.
        const float lines = Union(Union(Segment(p, {110, 94}, {142, 94}, 1.8f), Segment(p, {110, 70}, {140, 70}, 1.8f)),
                                  Segment(p, {101, 96}, {101, 118}, 1.8f));
        return Intersect(lines, HandShape(p) + 1);
    }, crease);
    l.Fill(cuff, [](P p) { return Vertical(Hex(0x2A6FD1), Hex(0x4FA6FF), p, 14, 46); });
}

void PaintPlay(Layers& l) { l.Fill([](P p) { return Triangle(p, {34, 22}, {34, 74}, {78, 48}) - 8; }, kWhite); }

void PaintStar(Layers& l) { l.Fill([](P p) { return Star(p, {64, 62}, 58, 0.5f) - 4; }, kWhite); }

void PaintStarGold(Layers& l) {
    l.Fill([](P p) { return Star(p, {64, 62}, 56, 0.5f) - 7; }, kGoldEdge);
    l.Fill([](P p) { return Star(p, {64, 62}, 56, 0.5f) - 3; }, [](P p) { return Vertical(kGoldDark, kGoldLight, p, 10, 120); });
    // The second term is negative right of a slanted line through (66, 66), so the highlight
    // covers the star's right side; at y 116 the line is at x 76.
    l.Fill([](P p) { return Intersect(Star(p, {64, 62}, 56, 0.5f) - 3, 66 - p.x + (p.y - 66) * 0.2f); }, Color{1, 1, 1, 0.22f});
}

void PaintCheck(Layers& l) {
    l.Fill([](P p) { return Union(Segment(p, {22, 50}, {40, 30}, 9), Segment(p, {40, 30}, {76, 68}, 9)); }, kWhite);
}

void PaintCross(Layers& l) {
    l.Fill([](P p) { return Union(Segment(p, {26, 26}, {70, 70}, 9), Segment(p, {26, 70}, {70, 26}, 9)); }, kWhite);
}

float GearShape(P p) {
    const P d = p - P(48, 48);
    // Eight whole cosine periods fit one turn, so the jump of atan2 from pi to -pi leaves no seam.
    const float a = std::atan2(d.y, d.x);
    // Eight flat-topped teeth from a clipped cosine of the angle.
    const float tooth = std::clamp(std::cos(a * 8) * 2.2f, -1.0f, 1.0f) * 0.5f + 0.5f;
    // The radius is 33 between teeth and 41 on them: at angle 0 the clipped cosine is 1, at 22.5
    // degrees -1.
    const float ring = glm::length(d) - (33 + 8 * tooth);
    return Subtract(ring - 0.0f, Circle(p, {48, 48}, 13));
}

void PaintGear(Layers& l) { l.Fill([](P p) { return GearShape(p) + 1.5f; }, kWhite); }

void PaintGlow(Layers& l) {
    l.Coverage([](P p) {
        // Coverage takes a strength rather than a distance: 1 at the centre, 0 from radius 62 out.
        // Squaring softens the fall, so half way out, at 31, it is 0.25.
        const float t = std::clamp(1.0f - glm::length(p - P(64, 64)) / 62.0f, 0.0f, 1.0f);
        return t * t;
    }, kWhite);
}

void PaintRays(Layers& l) {
    constexpr int kRays = 12;
    l.Coverage([](P p) {
        const P d = p - P(128, 128);
        const float r = glm::length(d);
        const float a = std::atan2(d.y, d.x) / (2 * 3.14159265f) * kRays;
        const float frac = a - std::floor(a);
        // Half of each 30-degree step is lit. Multiplying by the step's arc length turns the
        // fraction into canvas units, so the ray edges stay about one unit soft at any radius; at
        // radius 100 a step is 52.4 long and its ray 26.2 wide.
        const float wedge = std::clamp((0.25f - std::abs(frac - 0.5f)) * (2 * 3.14159265f * r / kRays) + 0.5f, 0.0f, 1.0f);
        return wedge * (1.0f - Smooth(30, 126, r)) * Smooth(0, 24, r);
    }, kWhite);
}

void PaintCloud(Layers& l) {
    // The box has rounding equal to its half height of 30, so its ends are round; its bottom at y
    // 6 lies below all three circles and gives the cloud a flat base.
    l.Fill([](P p) {
        return Union(Union(Circle(p, {76, 52}, 38), Circle(p, {130, 72}, 50)),
                     Union(Circle(p, {186, 54}, 36), Box(p, {130, 36}, {104, 30}, 30)));
    }, kWhite);
}

void PaintGem(Layers& l) {
    const P top0{30, 86}, top1{98, 86}, crownL{46, 110}, crownR{82, 110}, tip{64, 14};
    auto gem = [=](P p) { return Union(Triangle(p, top0, top1, tip), Box(p, {64, 98}, {30, 13}, 4)) - 3; };
    l.Fill([gem](P p) { return gem(p) - 4; }, Hex(0x1F6FA8));
    l.Fill(gem, Hex(0x4FD6FF));
    // Darkens the right half: the triangle starts at the middle, x 64, and is clipped to the gem.
    l.Fill([=](P p) { return Intersect(Triangle(p, {64, 86}, top1, tip), gem(p)); }, Hex(0x2FB2E8));
    l.Fill([=](P p) { return Intersect(Triangle(p, crownL, {64, 86}, {48, 86}), gem(p) + 1); }, Hex(0xA8EEFF));
    l.Fill([=](P p) { return Intersect(Box(p, crownR, {8, 3}, 2), gem(p)); }, Color{1, 1, 1, 0.6f});
}

}  // namespace

const std::vector<SpriteArt>& SpriteArtList() {
    static const std::vector<SpriteArt> list = [] {
        std::vector<SpriteArt> v;
        // A constant negative distance counts every point as inside, so the tile is solid to its
        // edges.
        v.push_back({"white", 16, 16, Vec4(0), [](Layers& l) { l.Fill([](P) { return -1.0f; }, kWhite); }});
        // The border of 48 holds the whole corner, which ends at 1 + 40 = 41; the shadow's 96
        // holds 48 + 40 = 88.
        v.push_back({"panel", 128, 128, Vec4(48), PaintPanel});
        v.push_back({kShadowSprite, 208, 208, Vec4(96), PaintShadow});
        v.push_back({kRoundShadowSprite, 208, 208, Vec4(0), PaintRoundShadow});
        // Borders of 80 on a 160 canvas meet in the middle and leave no centre strip.
        v.push_back({"pill", 160, 160, Vec4(80), PaintCircle});
        v.push_back({"pill_outline", 160, 160, Vec4(80), PaintPillOutline});
        v.push_back({"pill_gloss", 160, 160, Vec4(80), PaintPillGloss});
        v.push_back({"circle", 128, 128, Vec4(0), PaintCircle});
        v.push_back({"ring", 128, 128, Vec4(0), PaintRing});
        const Vec4 buttonBorder(56, 56, 56, 62);
        v.push_back({"button", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, kWhite, Hex(0xC4CCDA)); }});
        v.push_back({"button_green", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, Hex(0x46D160), Hex(0x2A9A45)); }});
        v.push_back({"button_blue", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, Hex(0x3D9BFF), Hex(0x2A6AC9)); }});
        v.push_back({"button_orange", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, Hex(0xFFAA2B), Hex(0xDA7A0E)); }});
        v.push_back({"button_pink", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, Hex(0xFF5C8A), Hex(0xD13B66)); }});
        v.push_back({"button_purple", 160, 160, buttonBorder, [](Layers& l) { PaintButton(l, Hex(0x9B6BFF), Hex(0x6F45D3)); }});
        v.push_back({"coin", 128, 128, Vec4(0), PaintCoin});
        v.push_back({"gem", 128, 128, Vec4(0), PaintGem});
        v.push_back({"key", 128, 128, Vec4(0), PaintKey});
        v.push_back({"key_shape", 128, 128, Vec4(0), PaintKeyShape});
        v.push_back({"chest", 224, 192, Vec4(0), PaintChest});
        v.push_back({"chest_open", 224, 224, Vec4(0), PaintChestOpen});
        v.push_back({"padlock", 112, 136, Vec4(0), PaintPadlock});
        v.push_back({"arrow", 128, 128, Vec4(0), PaintArrow});
        v.push_back({"hand", 192, 192, Vec4(0), PaintHand});
        v.push_back({"play", 96, 96, Vec4(0), PaintPlay});
        v.push_back({"star", 128, 128, Vec4(0), PaintStar});
        v.push_back({"star_gold", 128, 128, Vec4(0), PaintStarGold});
        v.push_back({"check", 96, 96, Vec4(0), PaintCheck});
        v.push_back({"gear", 96, 96, Vec4(0), PaintGear});
        v.push_back({"cross", 96, 96, Vec4(0), PaintCross});
        v.push_back({"glow", 128, 128, Vec4(0), PaintGlow});
        v.push_back({"rays", 256, 256, Vec4(0), PaintRays});
        v.push_back({"cloud", 256, 128, Vec4(0), PaintCloud});
        return v;
    }();
    return list;
}

}  // namespace magnetar
