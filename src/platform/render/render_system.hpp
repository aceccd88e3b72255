// The per-scene render list and the process-wide window/renderer that draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/scene.hpp"

namespace magnetar {

class Engine;
class Camera;
class MeshRenderer;
class Light;
class Sky;
class Renderer;
class Window;
struct SkyColors;

/// The window and renderer of a windowed run; absent (nullptr) when headless.
class RenderContext {
public:
    static RenderContext* Current();
    /// Installs a context for the process; the caller keeps ownership and clears it (nullptr) first.
    static void Set(RenderContext* context);

    RenderContext(Window& window, Renderer& renderer) : window(window), renderer(renderer) {}
    Window& window;
    Renderer& renderer;
};

/// Enabled cameras, renderers, lights and skies of one scene; draws them after LateUpdate when
/// a RenderContext exists. Headless it keeps its lists (cameras still convert points) and draws nothing.
class RenderSystem final : public SceneSystem {
public:
    void EndOfFrame() override;
    void OnUnload() override;

    /// The camera that draws: enabled, highest depth, most recently enabled on a tie.
    Camera* ActiveCamera() const;
    const Light* ActiveLight() const;
    /// The sky in force: the most recently enabled Sky, else RenderSettings::sky.
    const SkyColors& ActiveSky() const;
    std::size_t rendererCount() const { return renderers_.size(); }

    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Sky& s);
    void Remove(Sky& s);
    void Add(Light& l);
    void Remove(Light& l);

    /// Draws the scene through `renderer` into a viewport of `size` pixels (also used by tests).
    void Draw(Renderer& renderer, glm::ivec2 size);

private:
    static void DrawOne(Renderer& renderer, MeshRenderer& r);

    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Sky*> skies_;
    std::vector<Light*> lights_;
    std::uint64_t enableCounter_ = 0;
    bool unloading_ = false;
};

/// Registers the render components for scene files and gives every scene a RenderSystem.
void InstallRender(Engine& engine);

/// Screen size the cameras use for their point conversions: the input's screen size.
glm::vec2 ScreenSize();

}  // namespace magnetar
