/*
 * The frame hook lays out the root canvases, then handles the pointer, then eases the button
 * looks, so hits are tested against the rectangles and transforms that layout has just written.
 * Canvases and labels are held as refs that go empty when their object dies. Passes start from the
 * enabled canvases with no canvas above them, sorted by sortingOrder, and recurse through the
 * object tree: layout hands rectangles down from parent to child, while the hit search tries the
 * last child first. Drawing happens separately in EndOfFrame.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/anim/overlay_order.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"

namespace magnetar {
namespace {

template <class T>
void Prune(std::vector<Ref<T>>& list, const T* gone = nullptr) {
    std::erase_if(list, [gone](const Ref<T>& r) { return !r || r.Get() == gone; });
}

// Starts at the parent, so a canvas does not count itself. A disabled canvas above still counts,
// so a nested one does not become a root when its outer canvas is switched off.
bool HasCanvasAbove(const GameObject& go) {
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

// `parentRect` is in the parent's local space. For a plain object at (30, 0) under a rectangle
// with min (-100, -50), `own` gets min (-130, -50) and the same size, so anchored children still
// meet the same edges while the object is unscaled and unrotated.
void LayoutNode(GameObject& go, const Rect& parentRect) {
    Rect own;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        rt->ApplyPlacement(PlaceRect(parentRect, rt->anchorMin, rt->anchorMax, rt->pivot, rt->sizeDelta));
        own = rt->rect();
    } else {
        // A plain object passes its parent's rectangle on, seen from its own origin.
        own = {parentRect.min - Vec2(go.transform().localPosition()), parentRect.size};
    }
    for (Transform* child : go.transform().children()) LayoutNode(child->gameObject(), own);
}

void LayoutCanvas(Canvas& c, Vec2 screen) {
    Transform& t = c.transform();
    auto* rt = c.gameObject().GetComponent<RectTransform>();
    float scale = 1;
    Rect rect;
    if (c.isScreenSpace()) {
        scale = CanvasScaleFor(screen, c.referenceResolution, c.matchWidthOrHeight);
        // With a 1080x1920 screen and scale 2 the rectangle is 540x960 with min (-270, -480). The
        // transform sits at (540, 960) with scale 2, so that corner lands on pixel (0, 0). A
        // screen side below 1 counts as 1.
        const Vec2 size = glm::max(screen, Vec2(1)) / scale;
        rect = {-size * 0.5f, size};
        const Vec3 pos(glm::max(screen, Vec2(1)) * 0.5f, 0);
        if (t.localPosition() != pos) t.SetLocalPosition(pos);
        if (t.localScale() != Vec3(scale)) t.SetLocalScale(Vec3(scale));
        if (!math::SameRotation(t.localRotation(), math::Identity())) t.SetLocalRotation(math::Identity());
    } else {
        // A world canvas keeps its own transform; only the rectangle is derived. Size (4, 2) with
        // pivot (0.5, 0) gives min (-2, 0).
        const Vec2 size = rt ? rt->sizeDelta : c.size;
        const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
        rect = {-pivot * size, size};
    }
    c.SetLayout(scale, rect);
    if (rt) rt->SetRectDirect(rect);
    for (Transform* child : t.children()) LayoutNode(child->gameObject(), rect);
}

void UpdateLooks(GameObject& go, float dt) {
    if (auto* b = go.GetComponent<Button>()) b->UpdateLook(dt);
    for (Transform* child : go.transform().children()) UpdateLooks(child->gameObject(), dt);
}

struct HitSearch {
    Vec2 point;
    GameObject* hit = nullptr;

    // Children are drawn over their parent and later siblings over earlier ones, so they are
    // tried first, last to first.
    bool Visit(GameObject& go, bool blocks) {
        if (!go.activeInHierarchy()) return false;
        // A group that does not block turns off its whole subtree, until a lower group with
        // ignoreParentGroups starts afresh with its own setting.
        for (CanvasGroup* g : go.GetComponents<CanvasGroup>())
            if (g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        const auto& kids = go.transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (Visit((*it)->gameObject(), blocks)) return true;
        // Checked after the children, since a group further down may have turned blocking back on.
        if (!blocks) return false;
        auto* rt = go.GetComponent<RectTransform>();
        if (!rt) return false;
        for (Graphic* g : go.GetComponents<Graphic>()) {
            if (g->enabled() && g->raycastTarget && ScreenPointInRect(go.transform(), rt->rect(), point)) {
                hit = &go;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

bool ScreenPointInRect(const Transform& t, const Rect& local, Vec2 p) {
    const Mat4 m = t.LocalToWorld();
    // Solve m * (x, y, 0, 1) = p in the screen plane.
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    // Matrices are column-major, so b is how far local y moves screen x. At scale 2 and origin
    // (540, 960), point (560, 960) gives det 4, q (20, 0) and l (10, 0).
    const float det = a * d - b * c;
    // Written as a negation so that a NaN determinant is refused as well.
    if (!(std::abs(det) > 1e-12f)) return false;
    const Vec2 q = p - Vec2(m[3][0], m[3][1]);
    const Vec2 l((d * q.x - b * q.y) / det, (-c * q.x + a * q.y) / det);
    return local.Contains(l);
}

void UiSystem::Remove(Canvas* c) { Prune(canvases_, c); }
void UiSystem::Remove(TextMesh* t) { Prune(labels_, t); }

void UiSystem::EndOfFrame() {
    RenderContext* context = RenderContext::Current();
    Engine* engine = Engine::Current();
    if (!context || !engine || engine->headless()) return;
    const glm::ivec2 size = context->window.drawableSize();
    const auto* render = scene_->GetSystem<RenderSystem>();
    const Camera* cam = render ? render->ActiveCamera() : nullptr;
    UiDrawnFrame() = Time::frameCount;
    if (!cam) {
        DrawUi(*scene_, size);
        return;
    }
    const CameraPose pose{cam->transform().position(), cam->transform().rotation()};
    const Lens lens{cam->fieldOfView, cam->nearClipPlane, cam->farClipPlane};
    DrawUi(*scene_, size, &pose, &lens);
}

void UiSystem::OnUnload() {
    canvases_.clear();
    labels_.clear();
    pressed_ = nullptr;
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && !HasCanvasAbove(c->gameObject())) out.push_back(c);
    // Stable, so canvases with equal sortingOrder keep their order of registration: the later one
    // is drawn on top and, as Raycast goes backwards, tried first.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<TextMesh*> UiSystem::Labels() const {
    std::vector<TextMesh*> out;
    for (const Ref<TextMesh>& r : labels_)
        if (TextMesh* t = r.Get(); t && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

void UiSystem::Layout(Vec2 screen) {
    Prune(canvases_);
    Prune(labels_);
    for (Canvas* c : RootCanvases()) LayoutCanvas(*c, screen);
}

void UiSystem::UpdateButtonLooks(float dt) {
    for (Canvas* c : RootCanvases()) UpdateLooks(c->gameObject(), dt);
}

GameObject* UiSystem::Raycast(Vec2 point) const {
    auto canvases = RootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (!(*it)->isScreenSpace()) continue;
        HitSearch search{point};
        if (search.Visit((*it)->gameObject(), true)) return search.hit;
    }
    return nullptr;
}

namespace {
// The enabled button on the hit object or above it, up to its canvas.
Button* ButtonAbove(GameObject* hit) {
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        // The button test precedes the canvas stop, so a button on the canvas object itself
        // counts. A disabled button is passed over and the climb goes on.
        if (auto* b = t->gameObject().GetComponent<Button>(); b && b->enabled()) return b;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

Button* UiSystem::ButtonAt(Vec2 point) const { return ButtonAbove(Raycast(point)); }

void UiSystem::ProcessPointer(const InputState& in) {
    GameObject* hit = Raycast(in.position());
    overUi_ = hit != nullptr;
    Button* over = ButtonAbove(hit);
    // A press away from an interactable button clears the memory, so dragging onto a button
    // afterwards does not click it.
    if (in.pressedThisFrame()) pressed_ = (over && over->IsInteractable()) ? over : nullptr;
    Button* held = pressed_.Get();
    if (!held) {
        pressed_ = nullptr;
        return;
    }
    const bool stillOn = over == held && held->IsInteractable();
    if (in.releasedThisFrame()) {
        held->SetPressed(false);
        pressed_ = nullptr;
        // Click runs last, with the press already cleared, because its handler may do anything,
        // even destroy this button; `held` is not used afterwards.
        if (stillOn) held->Click();
        return;
    }
    held->SetPressed(in.held() && stillOn);
}

void InstallUi(Engine& engine) {
    Register<RectTransform, Canvas, CanvasGroup, Image, Text, TextMesh, Button>();
    engine.AddSystemFactory([](Scene& s) { s.AddSystem(std::make_unique<UiSystem>(s)); });
    engine.AddFrameHook([&engine] {
        // Looked up on each call, because every scene has its own UiSystem.
        auto* ui = engine.scene().GetSystem<UiSystem>();
        if (!ui) return;
        const InputState& in = Input::State();
        ui->Layout(Vec2(static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())));
        ui->ProcessPointer(in);
        ui->UpdateButtonLooks(Time::deltaTime);
    });
}

}  // namespace magnetar
