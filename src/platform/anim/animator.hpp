// Animator component: parameters, the current state of its controller, transitions and track playback.
#pragma once

#include "platform/anim/controller.hpp"
#include "platform/core/engine.hpp"

namespace magnetar {

/// Plays an AnimatorController (assets/anim/<controller>.json) on its object and children.
/// Evaluated in LateUpdate, after game code has set parameters; enabling it enters the default
/// state (parameters keep their values).
class Animator : public Component {
    MAGNETAR_COMPONENT(Animator)
public:
    std::string controller;  ///< resource name under assets/anim, without ".json"
    float speed = 1;

    static void Fields(FieldTable<Animator>& t) { t.add("controller", &Animator::controller).add("speed", &Animator::speed); }
    void Validate(LoadContext& ctx) const;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Parameters by name. Unknown names are logged once and ignored (getters give 0 / false).
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    /// Stays set until a transition that tests it is taken (which consumes it) or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const { return GetBool(name); }

    /// Jumps to a state now (restarting it when it is the current one) and shows its first frame.
    /// `normalizedTime` 0..1 starts part way through. An unknown state is logged; nothing changes.
    void Play(std::string_view state, float normalizedTime = 0);
    bool HasState(std::string_view state) const;
    bool HasParameter(std::string_view name) const;
    /// Empty when no controller is loaded.
    std::string_view currentState() const;
    bool IsInState(std::string_view state) const { return currentState() == state; }
    /// Seconds into the current state (before looping wraps it).
    float stateTime() const { return time_; }
    /// stateTime / length; 1 for a state without length.
    float normalizedTime() const;

    /// Moves time on by `dt` seconds, takes at most one transition and applies the tracks.
    void Advance(float dt);
    /// Uses a controller built in code instead of `controller` (tests and tools).
    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controllerData() const { return ctrl_.get(); }

private:
    struct Binding {
        Ref<GameObject> target;
        Ref<Component> channel;  // the Animatable taking colour, alpha or fill
        bool resolved = false;
        Vec4 applied{0};  // last relative offset put on the target
        Vec3 restScale{1};
        bool restKnown = false;
        int activeShown = -1;  // last active flag written, -1 before the first
    };
    bool EnsureController();
    int Param(std::string_view name) const;
    void SetParam(std::string_view name, double v);
    void Enter(int state, float time);
    void Exit();
    bool TakeTransition();
    bool Holds(const Condition& c) const;
    void Sample();
    Binding& Bind(size_t track);
    void Apply(const Track& t, Binding& b, Vec4 v);

    std::shared_ptr<const AnimatorController> ctrl_;
    std::vector<double> values_;
    int state_ = -1;
    float time_ = 0;
    std::vector<Binding> bindings_;  // for the tracks of the current state
};

/// Registers the Animator and ParticleSystem types and adds the particle system to every scene.
void InstallAnim(Engine& engine);

}  // namespace magnetar
