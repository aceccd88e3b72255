// A run-like 3D frame with the overlays on it: a count bubble on a world canvas above the player,
// numbers on the gates, a confetti burst and the HUD. Writes a PNG; checks that world-space UI and
// particles sit right against the 3D view. Usage: bench_ui_world [out.png] [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/input_module.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/run_window.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

using namespace magnetar;

namespace {

Color Hex(unsigned rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255, static_cast<float>((rgb >> 8) & 255) / 255, static_cast<float>(rgb & 255) / 255, a};
}

// The mesh name doubles as the object's name, so several objects share one. Shadows are off unless
// asked for.
GameObject* Mesh(Scene& s, const char* mesh, Vec3 pos, Vec3 scale, Color c, bool shadow = false) {
    GameObject* go = s.CreateGameObject(mesh);
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->color = c;
    r->castShadows = shadow;
    return go;
}

// Both anchors take the same point, so the rectangle keeps the given size instead of stretching
// with its parent, and pos is the offset of its pivot from that point.
RectTransform* Rect(Scene& s, const char* name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos) {
    GameObject* go = s.CreateGameObject(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return rt;
}

// The pivot is the centre, so pos places the middle of the picture relative to the anchor. Leaving
// out c assigns a default Color, replacing whatever the Image started with.
Image* Picture(Scene& s, const char* name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 size, Vec2 pos, Color c = {}) {
    auto* img = Rect(s, name, parent, anchor, Vec2(0.5f), size, pos)->gameObject().AddComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    return img;
}

Text* Label(Scene& s, GameObject* parent, const std::string& text, float size, Color c, Vec2 offset = Vec2(0)) {
    auto* rt = Rect(s, "Text", parent, Vec2(0.5f), Vec2(0.5f), Vec2(0), offset);
    // Rect has just collapsed both anchors to one point; spreading them to the corners with a zero
    // size makes the text area match the parent, shifted by offset. It must come after Rect, which
    // would overwrite it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->color = c;
    return t;
}

// Lays out a still scene along +z: the camera at z = -7, the marbles round z = 1.5 and the gates
// at z = 9.
void BuildTrack(Scene& s) {
    GameObject* cam = s.CreateGameObject("Camera");
    cam->transform().SetPosition({0, 7.5f, -7});
    // The direction is target minus eye, (0, -7, 16), which looks about 24 degrees downwards. The
    // eye repeats the position set above, so change both together.
    cam->transform().SetRotation(math::LookRotation(Vec3(0, 0.5f, 9) - Vec3(0, 7.5f, -7)));
    cam->AddComponent<Camera>()->fieldOfView = 55;
    s.CreateGameObject("Light")->AddComponent<Light>();
    // With a unit box the top face is at y = 0 and the floor spans x from -3 to 3, which the rails
    // and gates below rely on.
    Mesh(s, "box", {0, -0.25f, 25}, {6, 0.5f, 70}, Hex(0xF2F5FA));
    for (float x : {-3.2f, 3.2f}) Mesh(s, "box", {x, 0.25f, 25}, {0.35f, 0.5f, 70}, x < 0 ? Hex(0xFF6B7A) : Hex(0x4D9BFF));
    const Color marble[] = {Hex(0xFF4D5E), Hex(0x3D8BFF), Hex(0x3CCB5A), Hex(0xFFC83D)};
    for (int i = 0; i < 24; ++i) {
        // Each marble turns about 137.5 degrees from the one before, and the square root makes the
        // radius grow so that the disc fills evenly, as in a sunflower head. Marble 0 is at the
        // centre and marble 23 about 0.86 out.
        const float a = static_cast<float>(i) * 2.39996f, r = 0.18f * std::sqrt(static_cast<float>(i));
        Mesh(s, "sphere", {r * std::cos(a), 0.32f + 0.05f * static_cast<float>(i % 3), 1.5f + r * std::sin(a)}, Vec3(0.42f), marble[i % 4], true);
    }
    // A pair of gates with their numbers on them.
    struct Gate {
        float x;
        Color color;
        const char* text;
    };
    // Each gate is 2.9 wide and centred 1.55 from the middle, so it covers 0.1 to 3.0 on its side:
    // a 0.2 gap between the pair, and outer edges level with the floor's.
    for (const Gate& g : {Gate{-1.55f, Hex(0x3D9BFF, 0.55f), "+10"}, Gate{1.55f, Hex(0xFF4D5E, 0.55f), "-5"}}) {
        Mesh(s, "box", {g.x, 1.2f, 9}, {2.9f, 2.4f, 0.08f}, g.color);
        GameObject* label = s.CreateGameObject("GateLabel");
        // The gate's near face is at z = 8.96, so the number sits 0.06 in front of it and is not
        // buried in the box.
        label->transform().SetPosition({g.x, 1.3f, 8.9f});
        auto* t = label->AddComponent<TextMesh>();
        t->text = g.text;
        t->fontSize = 1.3f;
        t->outlineWidth = 0.07f;
        t->outlineColor = g.x < 0 ? Hex(0x1F56B8) : Hex(0xB3263A);
    }
}

// Puts the bubble over the marbles by sharing their x = 0 and z = 1.5.
void BuildCountBubble(Scene& s) {
    GameObject* holder = s.CreateGameObject("CountCanvas");
    holder->transform().SetPosition({0, 2.1f, 1.5f});
    // Turns canvas units into world units: 240 x 130 becomes 1.44 x 0.78. Sizes and offsets of the
    // children below are in canvas units.
    holder->transform().SetLocalScale(Vec3(0.006f));
    auto* canvas = holder->AddComponent<Canvas>();
    canvas->renderMode = CanvasMode::WorldSpace;
    canvas->size = {240, 130};
    Image* bubble = Picture(s, "Bubble", holder, "pill", Vec2(0.5f), {220, 120}, {0, 0});
    bubble->type = ImageType::Sliced;
    bubble->shadowColor = Hex(0x1B3A6B, 0.3f);
    bubble->shadowSize = 0.5f;
    Label(s, &bubble->gameObject(), "24", 96, Hex(0x2B3A67), {0, 3});
}

void BuildConfetti(Scene& s) {
    GameObject* fx = s.CreateGameObject("Confetti");
    // Kept inactive while the component is added and set up, so that the system first becomes
    // active with all its settings in place. The sparkle below does the same.
    fx->SetActive(false);
    fx->transform().SetPosition({0, 0.6f, 5});
    auto* p = fx->AddComponent<ParticleSystem>();
    p->burst = 90;
    p->shape = EmitShape::Cone;
    p->angle = 40;
    p->speed = {4, 8};
    p->gravity = 1;
    p->drag = 0.6f;
    p->lifetime = {1.4f, 2.0f};
    p->size = {0.16f, 0.26f};
    p->sizeEnd = 0.8f;
    p->spin = {-400, 400};
    p->look = ParticleLook::Square;
    p->colors = {Hex(0xFF4D5E), Hex(0x3D9BFF), Hex(0x3CCB5A), Hex(0xFFC83D), Hex(0x9B6BFF)};
    fx->SetActive(true);
    GameObject* glow = s.CreateGameObject("Sparkle");
    glow->SetActive(false);
    glow->transform().SetPosition({0, 0.8f, 1.5f});
    auto* g = glow->AddComponent<ParticleSystem>();
    // No burst here: the sparkle relies on rate and loop to keep emitting, where the confetti sets
    // a burst of 90.
    g->burst = 0;
    g->rate = 40;
    g->loop = true;
    g->duration = 1;
    g->shape = EmitShape::Hemisphere;
    g->radius = 1;
    g->speed = {0.3f, 1};
    g->lifetime = {0.6f, 1};
    g->size = {0.18f, 0.3f};
    g->sizeEnd = 0.2f;
    g->look = ParticleLook::Star;
    g->colors = {Hex(0xFFC83D), Hex(0xFFE58A)};
    glow->SetActive(true);
}

// The canvas keeps its default mode, unlike the count bubble's. Pieces anchored to the top use
// negative y offsets to move inwards, and the tip anchored to the bottom uses a positive one.
void BuildHud(Scene& s) {
    GameObject* root = s.CreateGameObject("Hud");
    root->AddComponent<Canvas>();
    // The centre is 190 from the left edge and the pill is 300 wide, which leaves a margin of 40;
    // the level pill mirrors that on the right with 180 and 280.
    Image* coins = Picture(s, "Coins", root, "pill", {0, 1}, {300, 100}, {190, -96});
    coins->type = ImageType::Sliced;
    coins->shadowColor = Hex(0x1B3A6B, 0.25f);
    coins->shadowSize = 0.5f;
    // Centred 10 inside the pill's left end and larger than its height, the coin covers the first
    // 66 units of it, so the label is moved 44 to the right.
    Picture(s, "Coin", &coins->gameObject(), "coin", {0, 0.5f}, {112, 112}, {10, 2});
    Label(s, &coins->gameObject(), "1,250", 56, Hex(0x2B3A67), {44, 2});
    Image* level = Picture(s, "Level", root, "pill", {1, 1}, {280, 100}, {-180, -96});
    level->type = ImageType::Sliced;
    level->shadowColor = Hex(0x1B3A6B, 0.25f);
    level->shadowSize = 0.5f;
    Label(s, &level->gameObject(), "LEVEL 7", 50, Hex(0x2B3A67), {0, 2});
    Image* track = Picture(s, "Gauge", root, "pill", {0.5f, 1}, {640, 44}, {0, -220});
    track->type = ImageType::Sliced;
    track->color = Hex(0xFFFFFF, 0.85f);
    // 628 x 32 inside 640 x 44 leaves a rim of 6 all round. The rectangle keeps its full size, and
    // the fill amount decides how much of it shows.
    Image* fill = Picture(s, "Fill", &track->gameObject(), "pill_gloss", Vec2(0.5f), {628, 32}, {0, 0}, Hex(0x46D160));
    fill->type = ImageType::Filled;
    fill->SetFillAmount(0.35f);
    // Label fills its parent, so this empty box exists to give the tip its area.
    GameObject* tipBox = &Rect(s, "Tip", root, {0.5f, 0}, Vec2(0.5f), {900, 90}, {0, 220})->gameObject();
    Text* tip = Label(s, tipBox, "Hold and drag to steer", 50, Color{});
    tip->outlineWidth = 6;
    tip->outlineColor = Hex(0x2F74D0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "ui_world.png";
    const long frames = argc > 2 ? std::atol(argv[2]) : 24;
    const char* assets = std::getenv("MAGNETAR_ASSETS");
    Engine engine(EngineConfig{assets ? assets : MAGNETAR_SOURCE_DIR "/assets", false});
    InstallInput(engine);
    InstallRender(engine);
    // Goes before the UI so that particles draw under it.
    InstallAnim(engine);
    InstallUi(engine);
    // No scene is loaded; the builders add to the scene the engine already holds.
    Scene& s = engine.scene();
    BuildTrack(s);
    BuildCountBubble(s);
    BuildConfetti(s);
    BuildHud(s);
    WindowRun run;
    run.screenshot = out;
    run.frames = frames;
    // The clock spans all of RunWindowed, so the figure is for the whole run and not a frame cost.
    const auto start = std::chrono::steady_clock::now();
    const int code = RunWindowed(engine, run);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ShutdownUiGraphics(false);
    ShutdownParticleGraphics(false);
    std::printf("ui_world: %ld frames in %.0f ms; screenshot %s (%s)\n", frames, ms, out.c_str(), code == 0 ? "written" : "failed");
    return code;
}
