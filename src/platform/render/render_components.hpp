// Scene components of the renderer: Camera, MeshRenderer, Light, Sky, and shared materials.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

class RenderSystem;

enum class CameraClearFlags : int32_t { Sky = 0, SolidColor = 1 };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::array names{"Sky", "SolidColor"};
};

/// A perspective view. Of all enabled cameras of the scene the one with the highest depth draws
/// (the most recently enabled wins a tie). Screen points are pixels from the bottom-left corner.
class Camera : public Component {
    MAGNETAR_COMPONENT(Camera)
public:
    float fieldOfView = 60;        ///< vertical, degrees
    float nearClipPlane = 0.3f;    ///< world units
    float farClipPlane = 1000;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    /// x, y in pixels, z = distance along the camera's forward.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// The world point under pixel (x, y) at forward distance z.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The camera that draws the active scene, or nullptr.
    static Camera* main();

    static void Fields(FieldTable<Camera>& t);
    void Validate(LoadContext& ctx) const;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    std::uint64_t enableOrder_ = 0;
};

/// Colour and shading of a surface, shareable by name between renderers.
struct Material {
    Color color;
    bool lit = true;
};

/// Materials by name, shared by every renderer that names them: changing one here changes them all.
class SharedMaterials {
public:
    static void Define(const std::string& name, const Material& material);
    /// Nullptr when no material has this name; the pointer stays valid until Clear().
    static Material* Find(const std::string& name);
    static void Clear();
};

/// Draws a named mesh (sphere, box, cylinder, capsule, cone, plane, quad, coin, arrow or one
/// added to the renderer) with this object's world transform. Spheres with a uniform scale are
/// drawn as impostors. Objects that share a mesh and shading mode are drawn in one call.
class MeshRenderer : public Component {
    MAGNETAR_COMPONENT(MeshRenderer)
public:
    std::string mesh = "box";
    /// Optional shared material; when empty or unknown, `color` and `lit` are this object's own.
    std::string material;
    Color color;
    bool lit = true;
    bool castShadows = false;  ///< a soft blob on the ground below it

    /// The material this object draws with (shared or its own).
    Material current() const;
    /// Gives this object its own copy of its material with a new colour; others sharing it keep theirs.
    void SetColor(Color c);
    Color GetColor() const { return current().color; }

    static void Fields(FieldTable<MeshRenderer>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    std::int32_t slot_ = -1;        // place in the system's list
    std::uint32_t meshId_ = 0;      // renderer's id for `mesh`, resolved on first draw
    std::string resolvedMesh_;
};

/// The scene's directional light: it shines along its transform's forward. The most recently
/// enabled one is used; with none, a soft default light from above.
class Light : public Component {
    MAGNETAR_COMPONENT(Light)
public:
    Color color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 0.6f;
    Color ambientSky{0.46f, 0.49f, 0.56f, 1};
    Color ambientGround{0.36f, 0.33f, 0.34f, 1};
    float shadowStrength = 0.45f;  ///< darkness of blob shadows, 0..1
    float shadowPlaneY = 0;        ///< height of the ground blob shadows fall on

    static void Fields(FieldTable<Light>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    std::uint64_t enableOrder_ = 0;
};

/// Vertical sky gradient and distance fog (world units; fogEnd <= fogStart turns fog off).
struct SkyColors {
    Color top{0.36f, 0.63f, 0.95f, 1};
    Color horizon{0.86f, 0.93f, 1.0f, 1};
    Color bottom{0.80f, 0.86f, 0.95f, 1};
    float exponent = 0.6f;  ///< above 1 keeps the horizon colour higher up the sky
    float fogStart = 60, fogEnd = 220;
};

/// The scene's sky. The most recently enabled Sky is used; with none, RenderSettings::sky is.
/// Game code may change its fields, or RenderSettings::sky, at any time.
class Sky : public Component, public SkyColors {
    MAGNETAR_COMPONENT(Sky)
public:
    static void Fields(FieldTable<Sky>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    std::uint64_t enableOrder_ = 0;
};

class RenderSettings {
public:
    /// The sky used when the scene has no enabled Sky component.
    static SkyColors sky;
};

}  // namespace magnetar
