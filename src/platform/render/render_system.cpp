/*
 * Keeps the lists of enabled render components for one scene and turns them into renderer calls at
 * the end of a frame. Components enter and leave the lists through Add and Remove; Draw then picks
 * the camera, light and sky in force, copies their values into plain settings and hands over the
 * mesh renderers one by one. The lists hold plain pointers and own nothing, so a component has to
 * be removed before it dies, or the lists dropped by OnUnload.
 */
#include "platform/render/render_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {

RenderContext* g_context = nullptr;

glm::vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }
glm::vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// Erasing shifts the later items down and keeps their order, which Latest depends on. An item that
// is not in the list is ignored.
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

/// The item enabled most recently (lists are kept in enable order).
template <class T>
T* Latest(const std::vector<T*>& list) {
    return list.empty() ? nullptr : list.back();
}

// Allows one percent between the largest and smallest axis, ignoring sign: (1, 1, 0.995) passes,
// while (2, 2, 1.9) fails because 1.9 is below 1.98. An all-zero scale fails.
bool UniformScale(glm::vec3 s) {
    const float hi = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    const float lo = std::min({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    return hi > 0 && lo >= hi * 0.99f;
}

LightSettings LightFrom(const Light* light) {
    LightSettings s;
    if (!light) return s;
    s.direction = light->transform().forward();
    s.color = Rgb(light->color);
    s.intensity = light->intensity;
    s.ambientSky = Rgb(light->ambientSky);
    s.ambientGround = Rgb(light->ambientGround);
    s.shadowOpacity = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    s.shadowPlaneY = light->shadowPlaneY;
    return s;
}

SkyGradient GradientFrom(const SkyColors& sky) {
    return {Rgb(sky.top), Rgb(sky.horizon), Rgb(sky.bottom), sky.exponent, sky.fogStart, sky.fogEnd};
}

}  // namespace

RenderContext* RenderContext::Current() { return g_context; }
void RenderContext::Set(RenderContext* context) { g_context = context; }

glm::vec2 ScreenSize() {
    return {static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight())};
}

Camera* RenderSystem::ActiveCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->enableOrder_ > best->enableOrder_))
            best = c;
    return best;
}

const Light* RenderSystem::ActiveLight() const { return Latest(lights_); }

const SkyColors& RenderSystem::ActiveSky() const {
    const Sky* sky = Latest(skies_);
    // Both branches are lvalues, so the result refers to the live sky and not to a temporary copy.
    return sky ? static_cast<const SkyColors&>(*sky) : RenderSettings::sky;
}

void RenderSystem::Add(Camera& c) {
    c.enableOrder_ = ++enableCounter_;
    cameras_.push_back(&c);
}
void RenderSystem::Remove(Camera& c) {
    if (!unloading_) RemoveFrom(cameras_, &c);
}
void RenderSystem::Add(Sky& s) { skies_.push_back(&s); }
void RenderSystem::Remove(Sky& s) {
    if (!unloading_) RemoveFrom(skies_, &s);
}
void RenderSystem::Add(Light& l) { lights_.push_back(&l); }
void RenderSystem::Remove(Light& l) {
    if (!unloading_) RemoveFrom(lights_, &l);
}

void RenderSystem::Add(MeshRenderer& r) {
    // A slot of -1 means not listed, so adding a renderer twice has no effect.
    if (r.slot_ >= 0) return;
    r.slot_ = static_cast<std::int32_t>(renderers_.size());
    renderers_.push_back(&r);
}

void RenderSystem::Remove(MeshRenderer& r) {
    if (unloading_ || r.slot_ < 0) return;
    // Swap with the last so thousands of marbles leave in constant time each.
    const auto slot = static_cast<std::size_t>(r.slot_);
    if (slot < renderers_.size() && renderers_[slot] == &r) {
        renderers_[slot] = renderers_.back();
        renderers_[slot]->slot_ = static_cast<std::int32_t>(slot);
        renderers_.pop_back();
    }
    // This comes after the swap: when r was itself the last item, the swap has just written its
    // old slot back.
    r.slot_ = -1;
}

void RenderSystem::OnUnload() {
    // Teardown disables everything; the lists die with the scene anyway.
    unloading_ = true;
    for (MeshRenderer* r : renderers_) r->slot_ = -1;
    cameras_.clear();
    renderers_.clear();
    skies_.clear();
    lights_.clear();
}

void RenderSystem::DrawOne(Renderer& renderer, MeshRenderer& r) {
    // The name is resolved again only when it changes, so an unknown mesh is warned about once and
    // not on each frame. Id 0 marks a mesh that cannot be drawn.
    if (r.resolvedMesh_ != r.mesh) {
        r.resolvedMesh_ = r.mesh;
        r.meshId_ = renderer.FindMesh(r.mesh);
        if (r.meshId_ == 0) Log::Warn("render: " + r.gameObject().name + " asks for unknown mesh '" + r.mesh + "'");
    }
    if (r.meshId_ == 0) return;
    const Material m = r.current();
    const DrawStyle style{m.lit, r.castShadows};
    const Transform& t = r.transform();
    if (r.mesh == "sphere" && m.color.a >= 0.999f) {
        const glm::vec3 scale = t.lossyScale();
        if (UniformScale(scale)) {
            // The unit sphere has diameter 1, so a scale of 2 gives radius 1. The absolute value
            // keeps a mirrored scale from giving a negative radius.
            renderer.DrawSphere(t.position(), 0.5f * std::abs(scale.x), Rgba(m.color), style);
            return;
        }
    }
    renderer.DrawMesh(r.meshId_, t.LocalToWorld(), Rgba(m.color), style);
}

// The light is set before any object is drawn because the renderer computes blob shadows from it
// as objects are queued. Without a camera the objects are skipped, but the frame still begins and
// ends with default settings, so the viewport is cleared.
void RenderSystem::Draw(Renderer& renderer, glm::ivec2 size) {
    const Camera* camera = ActiveCamera();
    renderer.SetSky(GradientFrom(ActiveSky()));
    renderer.SetLight(LightFrom(ActiveLight()));
    CameraPose pose;
    Lens lens;
    ClearSettings clear;
    if (camera) {
        pose = {camera->transform().position(), camera->transform().rotation()};
        lens = {camera->fieldOfView, camera->nearClipPlane, camera->farClipPlane};
        clear = {camera->clearFlags == CameraClearFlags::Sky, Rgb(camera->backgroundColor)};
    }
    renderer.BeginFrame(pose, lens, size, clear);
    if (camera)
        for (MeshRenderer* r : renderers_) DrawOne(renderer, *r);
    renderer.EndFrame();
}

void RenderSystem::EndOfFrame() {
    RenderContext* context = RenderContext::Current();
    Engine* engine = Engine::Current();
    // A missing engine does not prevent drawing; a missing context or a headless engine does.
    if (!context || (engine && engine->headless())) return;
    Draw(context->renderer, context->window.drawableSize());
}

void InstallRender(Engine& engine) {
    Register<Camera, MeshRenderer, Light, Sky>();
    engine.AddSystemFactory([](Scene& scene) { scene.AddSystem(std::make_unique<RenderSystem>()); });
}

}  // namespace magnetar
