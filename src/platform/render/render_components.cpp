/*
 * Connects the scene components to the render system and keeps the table of materials shared by
 * name. On enable, a component looks up its scene's RenderSystem, remembers it and adds itself; on
 * disable it leaves through that remembered pointer, so both steps reach the same system. A scene
 * without a render system is accepted and leaves the pointer null. A renderer's material is looked
 * up by name each time it is asked for, so a redefined shared material shows up without telling
 * the renderers.
 */
#include "platform/render/render_components.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/render_system.hpp"

namespace magnetar {
namespace {

RenderSystem* SystemOf(const Component& c) { return c.gameObject().scene().GetSystem<RenderSystem>(); }

CameraPose PoseOf(const Camera& c) { return {c.transform().position(), c.transform().rotation()}; }
Lens LensOf(const Camera& c) { return {c.fieldOfView, c.nearClipPlane, c.farClipPlane}; }

// The table is a function-local static, built on first use, so other static initialisers may
// define materials. Each material has its own heap allocation, which lets Define overwrite it in
// place.
std::map<std::string, std::unique_ptr<Material>>& MaterialTable() {
    static std::map<std::string, std::unique_ptr<Material>> table;
    return table;
}

}  // namespace

SkyColors RenderSettings::sky;

// ---- Camera ----

void Camera::Fields(FieldTable<Camera>& t) {
    t.add("fieldOfView", &Camera::fieldOfView)
        .add("nearClipPlane", &Camera::nearClipPlane)
        .add("farClipPlane", &Camera::farClipPlane)
        .add("depth", &Camera::depth)
        .add("clearFlags", &Camera::clearFlags)
        .add("backgroundColor", &Camera::backgroundColor);
}

// The conditions are written as negated requirements so that NaN fails them too: a NaN fieldOfView
// is neither above 0 nor below 180. The far plane is compared with the near one, so 0.3 and 0.3 is
// rejected.
void Camera::Validate(LoadContext& ctx) const {
    if (!(fieldOfView > 0 && fieldOfView < 180)) ctx.Fail("a fieldOfView between 0 and 180 degrees");
    if (!(nearClipPlane > 0)) ctx.Fail("a nearClipPlane above 0");
    if (!(farClipPlane > nearClipPlane)) ctx.Fail("a farClipPlane beyond the nearClipPlane");
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreen(PoseOf(*this), LensOf(*this), ScreenSize(), world); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ScreenToWorld(PoseOf(*this), LensOf(*this), ScreenSize(), screen); }

// Looks in the engine's current scene, and gives null without an engine, a render system or an
// enabled camera.
Camera* Camera::main() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    const RenderSystem* system = engine->scene().GetSystem<RenderSystem>();
    return system ? system->ActiveCamera() : nullptr;
}

void Camera::OnEnable() {
    system_ = SystemOf(*this);
    if (system_) system_->Add(*this);
}

void Camera::OnDisable() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

// ---- materials ----

void SharedMaterials::Define(const std::string& name, const Material& material) {
    auto& slot = MaterialTable()[name];
    if (slot) *slot = material;  // keep the address: renderers may hold it
    else slot = std::make_unique<Material>(material);
}

Material* SharedMaterials::Find(const std::string& name) {
    auto it = MaterialTable().find(name);
    return it == MaterialTable().end() ? nullptr : it->second.get();
}

// Destroys the materials, so pointers from Find dangle afterwards. Renderers naming one fall back
// to their own colour.
void SharedMaterials::Clear() { MaterialTable().clear(); }

// ---- MeshRenderer ----

void MeshRenderer::Fields(FieldTable<MeshRenderer>& t) {
    t.add("mesh", &MeshRenderer::mesh)
        .add("material", &MeshRenderer::material)
        .add("color", &MeshRenderer::color)
        .add("lit", &MeshRenderer::lit)
        .add("castShadows", &MeshRenderer::castShadows);
}

Material MeshRenderer::current() const {
    if (!material.empty())
        if (const Material* shared = SharedMaterials::Find(material)) return *shared;
    return {color, lit};
}

void MeshRenderer::SetColor(Color c) {
    // The material must be read before the name is cleared, because afterwards current() would
    // return this object's own fields. If the shared material is unlit while the own lit is true,
    // lit becomes false here, so only the colour changes on screen.
    const Material m = current();
    // Detach from the shared material: from now on this object's own fields are its material.
    material.clear();
    lit = m.lit;
    color = c;
}

void MeshRenderer::OnEnable() {
    system_ = SystemOf(*this);
    if (system_) system_->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

// ---- Light ----

void Light::Fields(FieldTable<Light>& t) {
    t.add("color", &Light::color)
        .add("intensity", &Light::intensity)
        .add("ambientSky", &Light::ambientSky)
        .add("ambientGround", &Light::ambientGround)
        .add("shadowStrength", &Light::shadowStrength)
        .add("shadowPlaneY", &Light::shadowPlaneY);
}

void Light::OnEnable() {
    system_ = SystemOf(*this);
    if (system_) system_->Add(*this);
}

void Light::OnDisable() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

// ---- Sky ----

void Sky::Fields(FieldTable<Sky>& t) {
    t.add("top", &Sky::top)
        .add("horizon", &Sky::horizon)
        .add("bottom", &Sky::bottom)
        .add("exponent", &Sky::exponent)
        .add("fogStart", &Sky::fogStart)
        .add("fogEnd", &Sky::fogEnd);
}

void Sky::OnEnable() {
    system_ = SystemOf(*this);
    if (system_) system_->Add(*this);
}

void Sky::OnDisable() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

}  // namespace magnetar
