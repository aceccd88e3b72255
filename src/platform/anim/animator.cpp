/*
 * Plays keyframed states on an object and its children, steered by named parameters. Advance moves
 * the clock, then either takes a transition or samples the tracks of the current state. A
 * transition goes through Enter, which undoes the old state with Exit, resets the bindings and
 * samples at once. bindings_ is indexed by the tracks of state_, so Exit has to run while ctrl_
 * and state_ still describe the old state. Switching an object on or off can end the state in the
 * middle of a sample, which is why Apply and Sample order their work as they do.
 */
#include "platform/anim/animator.hpp"

#include <cmath>
#include <set>

#include "platform/anim/animatable.hpp"
#include "platform/core/time.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {

// Anything but Color and Alpha comes out as Fill, so callers first make sure the property is one
// of these three.
AnimChannel ChannelOf(TrackProperty p) {
    return p == TrackProperty::Color ? AnimChannel::Color : p == TrackProperty::Alpha ? AnimChannel::Alpha : AnimChannel::Fill;
}

// Logs each unknown name once per controller, so a per-frame call does not flood the log.
void WarnOnce(const std::string& controller, std::string_view what, std::string_view name) {
    // Shared by all animators for the life of the process, so a second object with the same
    // controller does not repeat the warning.
    static std::set<std::string> seen;
    std::string key = controller + "|" + std::string(what) + "|" + std::string(name);
    if (seen.insert(key).second)
        Log::Warn("animator \"" + controller + "\": no " + std::string(what) + " \"" + std::string(name) + "\"");
}

}  // namespace

void Animator::Validate(LoadContext& ctx) const {
    if (controller.empty()) return;
    if (!ctx.resources()) return;
    std::string error;
    if (!LoadController(*ctx.resources(), controller, &error)) ctx.Fail("a loadable animator controller (" + error + ")");
    if (!std::isfinite(speed)) ctx.Fail("a finite speed");
}

// Loads on first need, from OnEnable, Play or a parameter setter, whichever comes first. A
// controller given through SetController also counts as loaded. Without an engine it returns false
// but keeps the name, so a later call can still succeed.
bool Animator::EnsureController() {
    if (ctrl_) return true;
    if (controller.empty()) return false;
    Engine* engine = Engine::Current();
    if (!engine) return false;
    std::string error;
    ctrl_ = LoadController(engine->resources(), controller, &error);
    if (!ctrl_) {
        // Has to come before the name is cleared, because the name is part of the message.
        WarnOnce(controller, "loadable file", error);
        controller.clear();  // do not retry every frame
        return false;
    }
    // Filled only on loading, not on enabling, which is how parameters keep their values while the
    // object is hidden.
    values_.clear();
    for (const AnimParam& p : ctrl_->params) values_.push_back(p.initial);
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    // Runs before ctrl_ is replaced, since it reads the old state's tracks to take relative motion
    // back.
    Exit();
    ctrl_ = std::move(c);
    values_.clear();
    if (ctrl_)
        for (const AnimParam& p : ctrl_->params) values_.push_back(p.initial);
    // When disabled, no state is entered here; OnEnable does it later.
    if (ctrl_ && isActiveAndEnabled()) Enter(ctrl_->defaultState, 0);
}

void Animator::OnEnable() {
    if (EnsureController()) Enter(ctrl_->defaultState, 0);
}

void Animator::OnDisable() { Exit(); }

void Animator::LateUpdate() { Advance(Time::deltaTime); }

// Does not load anything, so a getter called before the controller is loaded logs a warning and
// gives 0 or false.
int Animator::Param(std::string_view name) const {
    const int i = ctrl_ ? ctrl_->FindParam(name) : -1;
    if (i < 0) WarnOnce(ctrl_ ? ctrl_->name : controller, "parameter", name);
    return i;
}

// All parameter types share one double and the declared type is not checked. After SetFloat with
// 2.7, GetInteger gives 2, while conditions still compare 2.7.
void Animator::SetParam(std::string_view name, double v) {
    if (!EnsureController()) return;
    if (const int i = Param(name); i >= 0) values_[static_cast<size_t>(i)] = v;
}

void Animator::SetInteger(std::string_view n, int v) { SetParam(n, v); }
void Animator::SetFloat(std::string_view n, float v) { SetParam(n, v); }
void Animator::SetBool(std::string_view n, bool v) { SetParam(n, v ? 1 : 0); }
void Animator::SetTrigger(std::string_view n) { SetParam(n, 1); }
void Animator::ResetTrigger(std::string_view n) { SetParam(n, 0); }

int Animator::GetInteger(std::string_view n) const {
    const int i = Param(n);
    return i < 0 ? 0 : static_cast<int>(values_[static_cast<size_t>(i)]);
}
float Animator::GetFloat(std::string_view n) const {
    const int i = Param(n);
    return i < 0 ? 0.0f : static_cast<float>(values_[static_cast<size_t>(i)]);
}
bool Animator::GetBool(std::string_view n) const {
    const int i = Param(n);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

bool Animator::HasState(std::string_view s) const { return ctrl_ && ctrl_->FindState(s) >= 0; }
bool Animator::HasParameter(std::string_view n) const { return ctrl_ && ctrl_->FindParam(n) >= 0; }

std::string_view Animator::currentState() const {
    if (!ctrl_ || state_ < 0) return {};
    return ctrl_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
    if (!ctrl_ || state_ < 0) return 0;
    const float len = ctrl_->states[static_cast<size_t>(state_)].length;
    // Not clamped: 5 seconds into a looping state of length 2 gives 2.5, so an exit time of 2
    // means after two rounds. Without a length the result is 1, which meets the default exit time
    // at once.
    return len > 0 ? time_ / len : 1.0f;
}

void Animator::Play(std::string_view state, float normalizedStart) {
    if (!EnsureController()) return;
    const int s = ctrl_->FindState(state);
    if (s < 0) {
        WarnOnce(ctrl_->name, "state", state);
        return;
    }
    const float len = ctrl_->states[static_cast<size_t>(s)].length;
    // The start is a fraction of the length: 0.25 of a 2 second state enters at 0.5 seconds. A
    // start that is not finite counts as 0.
    Enter(s, math::Clamp01(std::isfinite(normalizedStart) ? normalizedStart : 0.0f) * len);
}

void Animator::Advance(float dt) {
    if (!ctrl_ || state_ < 0) return;
    const AnimState& s = ctrl_->states[static_cast<size_t>(state_)];
    const float step = dt * speed * s.speed;
    if (std::isfinite(step)) time_ += step;
    // Keeps float time precise on states that loop for a long session.
    if (s.loop && s.length > 0 && time_ > s.length * 1024) time_ = std::fmod(time_, s.length);
    // Enter has already sampled the new state, so sampling again is needed only when no transition
    // was taken.
    if (!TakeTransition()) Sample();
}

// Uses c.param as an index without a check; ReadCondition refuses undeclared parameters, and
// controllers built in code must keep to the same rule.
bool Animator::Holds(const Condition& c) const {
    const double v = values_[static_cast<size_t>(c.param)];
    switch (c.op) {
        case CondOp::If: return v != 0;
        case CondOp::IfNot: return v == 0;
        case CondOp::Equals: return v == c.value;
        case CondOp::NotEqual: return v != c.value;
        case CondOp::Greater: return v > c.value;
        case CondOp::Less: return v < c.value;
    }
    return false;
}

// Takes the first transition that passes, so their order in the controller decides between several
// that could fire.
bool Animator::TakeTransition() {
    for (const Transition& t : ctrl_->transitions) {
        if (t.from >= 0 && t.from != state_) continue;
        // Without this, an any-state transition on a bool that stays true would restart its own
        // target on each Advance.
        if (t.from < 0 && t.to == state_ && !t.toSelf) continue;
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        bool all = true;
        for (const Condition& c : t.conditions) all = all && Holds(c);
        if (!all) continue;
        // Only triggers tested by the taken transition are reset; others stay set for later. This
        // happens before Enter, so a trigger set while the new state is being entered is not
        // wiped.
        for (const Condition& c : t.conditions)
            if (ctrl_->params[static_cast<size_t>(c.param)].type == ParamType::Trigger) values_[static_cast<size_t>(c.param)] = 0;
        Enter(t.to, 0);
        return true;
    }
    return false;
}

// Expects a valid state index. Bindings start empty, so targets are looked up again and relative
// offsets count from zero.
void Animator::Enter(int state, float time) {
    Exit();
    state_ = state;
    time_ = time;
    bindings_.assign(ctrl_->states[static_cast<size_t>(state)].tracks.size(), Binding{});
    Sample();
}

// Does nothing when no state is active, so it may be called repeatedly. Tracks that are not
// relative leave their last value on the object.
void Animator::Exit() {
    if (!ctrl_ || state_ < 0) return;
    const AnimState& s = ctrl_->states[static_cast<size_t>(state_)];
    // Relative motion is taken back so the next state starts from the rest pose.
    for (size_t i = 0; i < bindings_.size() && i < s.tracks.size(); ++i) {
        Binding& b = bindings_[i];
        const Track& t = s.tracks[i];
        GameObject* go = b.target.Get();
        if (!go || !t.relative) continue;
        // Takes off only the animator's share: an object at x 12 with an applied offset of 2 goes
        // back to 10, wherever game code has moved it meanwhile.
        if (t.property == TrackProperty::Position) go->transform().SetLocalPosition(go->transform().localPosition() - Vec3(b.applied));
        if (t.property == TrackProperty::Rotation)
            go->transform().SetLocalRotation(go->transform().localRotation() * glm::inverse(math::Euler(Vec3(b.applied))));
        if (t.property == TrackProperty::Scale && b.restKnown) go->transform().SetLocalScale(b.restScale);
    }
    state_ = -1;
    bindings_.clear();
}

Animator::Binding& Animator::Bind(size_t track) {
    Binding& b = bindings_[track];
    if (b.resolved) return b;
    // Set before the search, so a missing child is looked up once per state entry and not on each
    // sample.
    b.resolved = true;
    const Track& t = ctrl_->states[static_cast<size_t>(state_)].tracks[track];
    Transform* tr = t.path.empty() ? &transform() : transform().Find(t.path);
    if (!tr) {
        WarnOnce(ctrl_->name, "child at path", t.path + " under " + gameObject().name);
        return b;
    }
    b.target = &tr->gameObject();
    if (t.property == TrackProperty::Color || t.property == TrackProperty::Alpha || t.property == TrackProperty::Fill) {
        // Starting at 0 with a strict comparison passes over components that do not offer the
        // channel; on equal ranks the earlier component wins.
        int best = 0;
        for (const auto& c : tr->gameObject().components())
            if (auto* a = dynamic_cast<Animatable*>(c.get()); a && a->AnimRank(ChannelOf(t.property)) > best) {
                best = a->AnimRank(ChannelOf(t.property));
                b.channel = c.get();
            }
    }
    if (t.property == TrackProperty::Scale) {
        // Read before the track first writes, and after Exit has restored the scale of the
        // previous state's relative tracks.
        b.restScale = tr->localScale();
        b.restKnown = true;
    }
    return b;
}

void Animator::Apply(const Track& t, Binding& b, Vec4 v) {
    GameObject* go = b.target.Get();
    if (!go) return;
    Transform& tr = go->transform();
    switch (t.property) {
        case TrackProperty::Position:
            if (t.relative) {
                // Adds only the change since the last sample: going from an applied 2 to 3 moves
                // the object by 1, so movement from game code is kept.
                tr.SetLocalPosition(tr.localPosition() + Vec3(v - b.applied));
                b.applied = v;
            } else {
                tr.SetLocalPosition(Vec3(v));
            }
            break;
        case TrackProperty::Rotation:
            if (t.relative) {
                // Removes the previously applied rotation on the right-hand side, then puts the
                // new one in its place.
                tr.SetLocalRotation(tr.localRotation() * glm::inverse(math::Euler(Vec3(b.applied))) * math::Euler(Vec3(v)));
                b.applied = v;
            } else {
                tr.SetLocalRotation(math::Euler(Vec3(v)));
            }
            break;
        // Relative scale starts from the stored rest scale, so it does not build up: rest 2 with a
        // key of 1.5 gives 3 on each sample.
        case TrackProperty::Scale: tr.SetLocalScale(t.relative ? b.restScale * Vec3(v) : Vec3(v)); break;
        case TrackProperty::Color:
        case TrackProperty::Alpha:
        case TrackProperty::Fill:
            if (auto* c = dynamic_cast<Animatable*>(b.channel.Get())) c->AnimSet(ChannelOf(t.property), v);
            break;
        case TrackProperty::Active: {
            // Written when it changes, so game code may still switch the object between keys.
            const int on = v.x >= 0.5f ? 1 : 0;
            if (on != b.activeShown) {
                // Stored before SetActive, because that call can disable this animator and clear
                // bindings_, after which b no longer refers to a live element.
                b.activeShown = on;
                go->SetActive(on != 0);
            }
            break;
        }
    }
}

void Animator::Sample() {
    if (!ctrl_ || state_ < 0) return;
    // Kept as a copy so the loop can tell when applying a track has changed or ended the state.
    const int state = state_;
    const AnimState& s = ctrl_->states[static_cast<size_t>(state)];
    // A looping state wraps, so a time equal to the length shows the start again; others hold at
    // their length.
    const float t = (s.loop && s.length > 0) ? std::fmod(time_, s.length) : std::min(time_, s.length);
    for (size_t i = 0; i < s.tracks.size(); ++i) {
        Apply(s.tracks[i], Bind(i), SampleTrack(s.tracks[i], t));
        // An active track may have switched this animator's own object off (a fade that ends
        // by hiding its panel); that ends the state.
        if (state_ != state || !isActiveAndEnabled()) return;
    }
}

}  // namespace magnetar
