// UI button: pressed and disabled looks, and clicks bound in data to component methods by name.
#pragma once

#include <functional>

#include "platform/ui/graphic.hpp"

namespace magnetar {

/// One call made on click: {"target": "Path/To/Object:HomePanel", "method": "Play", "args": [2]}.
/// Without ":Type" the first component on that object that has the method is called.
struct ClickBinding {
    Ref<Component> target;
    std::string method;
    std::vector<double> args;
    static void Fields(FieldTable<ClickBinding>& t) {
        t.add("target", &ClickBinding::target).add("method", &ClickBinding::method).add("args", &ClickBinding::args);
    }
};

/// Clicks when the pointer goes down and comes up again over it (the UI system decides that).
/// The image on the same object (or `targetGraphic`) shows its state by tint; the whole button
/// shrinks a little while held.
class Button : public Component {
    MAGNETAR_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ClickBinding> onClick;
    Ref<Graphic> targetGraphic;  ///< defaults to the graphic on this object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.86f, 0.86f, 0.9f, 1};
    Color disabledColor{0.75f, 0.75f, 0.78f, 0.6f};
    float pressedScale = 0.94f;

    static void Fields(FieldTable<Button>& t);
    void Validate(LoadContext& ctx) const;

    /// Runs the bindings in order, then the code listeners. A binding whose target has gone is
    /// skipped (and logged). Callable directly by tools and tests; ignores `interactable`.
    void Click();
    /// Listeners added from code; they live as long as the button.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }

    /// Interactable, enabled, active, and no canvas group above it switches it off.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    /// 1 at rest, easing towards pressedScale while held; used by drawing.
    float drawScale() const { return scale_; }

    /// Used by the UI system once per frame.
    void SetPressed(bool pressed) { pressed_ = pressed; }
    void UpdateLook(float dt);

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
    float scale_ = 1;
};

}  // namespace magnetar
