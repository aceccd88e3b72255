/*
 * Dispatches a button's clicks and eases its look. Click calls the data bindings first and the
 * code listeners after them, with Receiver choosing the component for each binding. Validate uses
 * the same Receiver at load time, so a bad method name or argument list is reported before a
 * click. UpdateLook reads pressed_ and IsInteractable to set the drawn scale and the tint.
 */
#include "platform/ui/button.hpp"

#include <algorithm>

#include "platform/services/log.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/methods.hpp"

namespace magnetar {
namespace {

// The component that takes the call: the bound one, or another on its object that has the method.
Component* Receiver(const ClickBinding& b) {
    Component* c = b.target.Get();
    if (!c) return nullptr;
    if (HasMethod(*c, b.method)) return c;
    for (const auto& other : c->gameObject().components())
        if (HasMethod(*other, b.method)) return other.get();
    // Falls back to the bound component although it lacks the method, so that CheckMethodCall can
    // say what is wrong.
    return c;
}

}  // namespace

void Button::Fields(FieldTable<Button>& t) {
    t.add("interactable", &Button::interactable)
        .add("onClick", &Button::onClick)
        .add("targetGraphic", &Button::targetGraphic)
        .add("normalColor", &Button::normalColor)
        .add("pressedColor", &Button::pressedColor)
        .add("disabledColor", &Button::disabledColor)
        .add("pressedScale", &Button::pressedScale);
}

void Button::Validate(LoadContext& ctx) const {
    for (std::size_t i = 0; i < onClick.size(); ++i) {
        const ClickBinding& b = onClick[i];
        if (!b.target) ctx.Fail("onClick[" + std::to_string(i) + "] to name a target \"path:Component\"");
        const std::string problem = CheckMethodCall(*Receiver(b), b.method, b.args);
        if (!problem.empty()) ctx.Fail("onClick[" + std::to_string(i) + "]: " + problem);
    }
    if (!(pressedScale > 0)) ctx.Fail("a pressedScale above 0");
}

void Button::Click() {
    // Copies: a handler may destroy this button or change its bindings.
    const std::vector<ClickBinding> bindings = onClick;
    const auto listeners = listeners_;
    // Tells the listener loop below whether a handler has destroyed this button; the remaining
    // listeners are then dropped.
    const Ref<Button> self(this);
    for (const ClickBinding& b : bindings) {
        Component* c = Receiver(b);
        if (!c) {
            Log::Warn("ui: a click target of button \"" + gameObject().name + "\" no longer exists");
            continue;
        }
        if (!InvokeMethod(*c, b.method, b.args))
            Log::Warn("ui: button \"" + gameObject().name + "\": " + CheckMethodCall(*c, b.method, b.args));
    }
    for (const auto& fn : listeners) {
        if (!self) break;
        fn();
    }
}

bool Button::IsInteractable() const {
    return interactable && enabled() && gameObject().activeInHierarchy() && CanvasGroup::EffectiveInteractable(gameObject());
}

void Button::UpdateLook(float dt) {
    const float target = pressed_ ? pressedScale : 1.0f;
    // Covers a share of the remaining distance per frame: at dt 1/60 it is half, so with a
    // pressedScale of 0.94 a press goes from 1 to 0.97, then 0.955. The cap of 1 stops longer
    // frames from overshooting.
    scale_ += (target - scale_) * std::min(1.0f, dt * 30.0f);
    if (std::abs(scale_ - target) < 1e-3f) scale_ = target;
    Graphic* g = targetGraphic.Get();
    if (!g) g = gameObject().GetComponent<Graphic>();
    if (g) g->SetTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

}  // namespace magnetar
