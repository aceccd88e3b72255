// Instanced forward renderer: meshes and sphere impostors batched per frame, sky, blob shadows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/camera_math.hpp"
#include "platform/render/mesh.hpp"

namespace magnetar {

/// A mesh uploaded to the renderer; 0 means none.
using MeshId = std::uint32_t;

/// Vertical gradient behind everything; fog fades distant objects into the horizon colour.
struct SkyGradient {
    glm::vec3 top{0.36f, 0.63f, 0.95f};
    glm::vec3 horizon{0.86f, 0.93f, 1.0f};
    glm::vec3 bottom{0.80f, 0.86f, 0.95f};
    float exponent = 0.6f;                ///< > 1 keeps the horizon colour higher up
    float fogStart = 60.0f, fogEnd = 220.0f;  ///< world units; fogEnd <= fogStart turns fog off
};

struct LightSettings {
    glm::vec3 direction{0.35f, -0.85f, 0.4f};  ///< direction the light travels (need not be unit)
    glm::vec3 color{1.0f, 0.97f, 0.92f};
    float intensity = 0.6f;
    glm::vec3 ambientSky{0.46f, 0.49f, 0.56f};
    glm::vec3 ambientGround{0.36f, 0.33f, 0.34f};
    float shadowPlaneY = 0.0f;   ///< height of the ground that blob shadows fall on
    float shadowOpacity = 0.45f;
};

/// What the camera clears to: the sky gradient or one colour.
struct ClearSettings {
    bool sky = true;
    glm::vec3 color{0.2f, 0.2f, 0.25f};
};

/// How one drawn instance looks apart from its colour.
struct DrawStyle {
    bool lit = true;
    bool castShadow = false;  ///< a soft blob on the shadow plane below it
};

struct FrameStats {
    int drawCalls = 0;
    std::int64_t instances = 0;
    std::int64_t triangles = 0;
};

/// Needs a current OpenGL 3.3 core context for its whole life (create after the Window,
/// destroy before it). Draw calls between BeginFrame and EndFrame are collected, then issued
/// in EndFrame: one instanced call per (mesh, lit, transparent) and one per sphere style.
class Renderer {
public:
    /// Nullptr (and a message in `error`) when the shaders cannot be built.
    static std::unique_ptr<Renderer> Create(std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// A built-in shape or an added mesh by name; built-ins are uploaded on first use. 0 if unknown.
    MeshId FindMesh(std::string_view name);
    /// Uploads (or replaces) a named mesh; 0 when CheckMesh rejects it.
    MeshId AddMesh(const std::string& name, const MeshData& mesh);

    void SetSky(const SkyGradient& sky) { sky_ = sky; }
    const SkyGradient& sky() const { return sky_; }
    void SetLight(const LightSettings& light) { light_ = light; }
    const LightSettings& light() const { return light_; }

    /// Starts a frame for a viewport of `size` pixels (the whole default framebuffer).
    void BeginFrame(const CameraPose& pose, const Lens& lens, glm::ivec2 size, const ClearSettings& clear);
    /// Colour alpha below 1 draws the instance blended, after the opaque ones.
    void DrawMesh(MeshId mesh, const glm::mat4& model, const glm::vec4& color, DrawStyle style = {});
    /// A sphere drawn as a camera-facing impostor (two triangles) shaded per pixel; see
    /// kExactSpherePixels for when its depth is exact.
    void DrawSphere(glm::vec3 centre, float radius, const glm::vec4& color, DrawStyle style = {});
    void EndFrame();

    /// Counts of the last EndFrame.
    const FrameStats& stats() const { return stats_; }
    /// RGBA pixels of the default framebuffer, rows from the bottom up.
    std::vector<std::uint8_t> ReadPixels(glm::ivec2 size) const;

    /// Spheres whose on-screen radius exceeds this many pixels get exact per-pixel depth.
    static constexpr float kExactSpherePixels = 10.0f;

private:
    void DrawSpheres();
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    SkyGradient sky_;
    LightSettings light_;
    FrameStats stats_;
};

}  // namespace magnetar
