// Per-scene UI service: the layout pass, pointer hits and clicks, and the entry points the app calls.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/engine.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"

namespace magnetar {

class InputState;

/// Made for every scene by InstallUi. Works headless: layout, hits and clicks need no GL.
class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(&scene) {}

    /// Lays out every canvas for a screen of `screen` pixels.
    void Layout(Vec2 screen);
    /// One pointer step after input sampling: presses, the pressed look, and the click on a
    /// release over the same button that took the press.
    void ProcessPointer(const InputState& input);
    /// Pressed, normal and disabled tints and the press scale, eased over `dt` seconds.
    void UpdateButtonLooks(float dt);

    /// The topmost pointer-catching graphic's object under a screen point (pixels, origin
    /// bottom-left), or nullptr. Higher sortingOrder canvases first, later siblings over earlier.
    GameObject* Raycast(Vec2 screenPoint) const;
    /// The button that a press at this point would take (it may be non-interactable), or nullptr.
    Button* ButtonAt(Vec2 screenPoint) const;
    /// True when the pointer was over a pointer-catching UI element at the last pointer step.
    bool pointerOverUi() const { return overUi_; }

    /// Enabled root canvases, lowest sortingOrder first (drawing order).
    std::vector<Canvas*> RootCanvases() const;
    std::vector<TextMesh*> Labels() const;

    // Registration from components' OnEnable/OnDisable.
    void Add(Canvas* c) { canvases_.emplace_back(c); }
    void Remove(Canvas* c);
    void Add(TextMesh* t) { labels_.emplace_back(t); }
    void Remove(TextMesh* t);

    /// In a windowed run (a RenderContext exists), draws the UI over the frame the render system drew.
    void EndOfFrame() override;
    void OnUnload() override;

private:
    Scene* scene_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<TextMesh>> labels_;
    Ref<Button> pressed_;
    bool overUi_ = false;
};

/// Whether a screen point falls inside an element's rectangle, through its transform (scale and
/// rotation included). False for a collapsed transform.
bool ScreenPointInRect(const Transform& t, const Rect& local, Vec2 screenPoint);

/// Registers the UI component types and makes every scene a UiSystem; adds a frame hook that lays
/// out and handles the pointer from Input::State(). Call after the input module's frame hook.
void InstallUi(Engine& engine);

/// Draws world labels and canvases of the active scene over what is on screen (after the 3D view).
/// Needs a current GL 3.3 context; `camera` and `lens` place world canvases and labels (skipped
/// without them). `size` is the framebuffer in pixels.
void DrawUi(Scene& scene, glm::ivec2 size, const CameraPose* camera = nullptr, const Lens* lens = nullptr);
/// Frees the UI's GL objects while their context is current; with `contextAlive` false (the
/// window is already gone) it only forgets them. Drawing again re-creates them.
void ShutdownUiGraphics(bool contextAlive = true);

}  // namespace magnetar
