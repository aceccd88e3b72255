/*
 * Turns controller JSON into checked, index-based data and evaluates its keyframe tracks.
 * LoadController finds the file, parses it through ParseController and caches the result, which
 * animators share as const data. The readers work from the outside in and replace parameter and
 * state names by indices, so parameters and states have to be read before transitions.
 * LoadContext's Push and Pop follow the position in the document so that an error can name its
 * place; Fail does not return, and the code after it relies on that. SampleTrack and ApplyEase
 * then depend on what the readers have enforced, such as rising key times.
 */
#include "platform/anim/controller.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/data/loader.hpp"
#include "platform/data/resources.hpp"

namespace magnetar {
namespace {

// Turns a text into the enum value at the same position in the name table.
template <class E, std::size_t N>
E Named(const Json& j, LoadContext& c, const std::array<const char*, N>& names) {
    if (!j.is_string()) c.Fail("a string");
    return static_cast<E>(detail::LoadEnumName(j, c, names));
}

// These three tables must list their names in the order of ParamType, TrackProperty and Ease,
// because Named casts the position directly to the enum.
constexpr std::array kParamTypes{"int", "float", "bool", "trigger"};
constexpr std::array kProperties{"position", "rotation", "scale", "color", "alpha", "fill", "active"};
constexpr std::array kEases{"linear", "step", "smooth", "in", "out", "outBack", "inBack"};

// A key is [time, value...]: three numbers for position and rotation, one or three for scale,
// a colour text or four numbers for colour, one number for alpha and fill, a bool for active.
Keyframe ReadKey(const Json& j, TrackProperty prop, LoadContext& c) {
    if (!j.is_array() || j.size() < 2) c.Fail("a key [time, value...]");
    Keyframe k;
    c.Push(size_t{0});
    detail::LoadNumber(k.time, j[0], c);
    if (k.time < 0) c.Fail("a time of at least 0");
    c.Pop();
    // Counts the values only, without the time in front.
    const size_t n = j.size() - 1;
    // Demands exactly `count` values and stores them from x onwards. Value i sits at position i +
    // 1 of the JSON array, after the time.
    auto numbers = [&](int count) {
        if (n != static_cast<size_t>(count)) c.Fail("a key with " + std::to_string(count) + " value(s) after the time");
        for (int i = 0; i < count; ++i) {
            c.Push(static_cast<size_t>(i + 1));
            detail::LoadNumber(k.value[i], j[static_cast<size_t>(i + 1)], c);
            c.Pop();
        }
    };
    switch (prop) {
        case TrackProperty::Position:
        case TrackProperty::Rotation: numbers(3); break;
        case TrackProperty::Scale:
            if (n == 1) {
                numbers(1);
                // One number scales all axes alike: [0.5, 1.2] becomes the value (1.2, 1.2, 1.2)
                // at half a second.
                k.value = Vec4(k.value.x, k.value.x, k.value.x, 0);
            } else {
                numbers(3);
            }
            break;
        case TrackProperty::Color:
            // A single item is read as a colour text, four items as plain r, g, b, a numbers.
            if (n == 1) {
                Color col;
                c.Push(size_t{1});
                detail::LoadColor(col, j[1], c);
                c.Pop();
                k.value = {col.r, col.g, col.b, col.a};
            } else {
                numbers(4);
            }
            break;
        case TrackProperty::Alpha:
        case TrackProperty::Fill: numbers(1); break;
        case TrackProperty::Active: {
            if (n != 1) c.Fail("a key [time, true or false]");
            bool on = false;
            c.Push(size_t{1});
            detail::LoadBool(on, j[1], c);
            c.Pop();
            // Stored as 1 or 0 in x; Animator::Apply treats 0.5 and above as on.
            k.value.x = on ? 1.0f : 0.0f;
            break;
        }
    }
    return k;
}

// Reads the other members first and the keys last, because the shape of a key depends on the
// property, which may come later in the object.
Track ReadTrack(const Json& j, LoadContext& c) {
    if (!j.is_object()) c.Fail("a track {\"property\", \"keys\"}");
    Track t;
    bool hasProperty = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        c.Push(it.key());
        if (it.key() == "path") {
            detail::LoadString(t.path, *it, c);
        } else if (it.key() == "property") {
            t.property = Named<TrackProperty>(*it, c, kProperties);
            hasProperty = true;
        } else if (it.key() == "relative") {
            detail::LoadBool(t.relative, *it, c);
        } else if (it.key() == "ease") {
            t.ease = Named<Ease>(*it, c, kEases);
        } else if (it.key() != "keys") {
            c.Fail("one of path, property, relative, ease, keys");
        }
        c.Pop();
    }
    if (!hasProperty) c.Fail("a \"property\"");
    // Replaces whatever ease the file gave.
    if (t.property == TrackProperty::Active) t.ease = Ease::Step;  // on or off, switched at each key
    auto keys = j.find("keys");
    c.Push("keys");
    // Refusing an empty list lets ReadState take the last key of a track without checking.
    if (keys == j.end() || !keys->is_array() || keys->empty()) c.Fail("an array of at least one key");
    for (size_t i = 0; i < keys->size(); ++i) {
        c.Push(i);
        t.keys.push_back(ReadKey((*keys)[i], t.property, c));
        // Times must rise strictly: two keys at the same time would make SampleTrack divide by
        // zero.
        if (i > 0 && t.keys[i].time <= t.keys[i - 1].time) c.Fail("key times rising");
        c.Pop();
    }
    c.Pop();
    // Checked after the loop, when both members are known whatever their order in the file.
    if (t.relative && (t.property != TrackProperty::Position && t.property != TrackProperty::Rotation &&
                       t.property != TrackProperty::Scale))
        c.Fail("relative only on position, rotation or scale tracks");
    return t;
}

AnimState ReadState(const std::string& name, const Json& j, LoadContext& c) {
    if (!j.is_object()) c.Fail("a state {\"loop\", \"speed\", \"tracks\"}");
    AnimState s;
    s.name = name;
    // Kept apart from the value, so that a length of 0 written in the file is not replaced by the
    // last key time.
    bool hasLength = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        c.Push(it.key());
        const std::string& k = it.key();
        if (k == "loop") {
            detail::LoadBool(s.loop, *it, c);
        } else if (k == "speed") {
            detail::LoadNumber(s.speed, *it, c);
        } else if (k == "length") {
            detail::LoadNumber(s.length, *it, c);
            if (s.length < 0) c.Fail("a length of at least 0");
            hasLength = true;
        } else if (k == "tracks") {
            if (!it->is_array()) c.Fail("an array of tracks");
            for (size_t i = 0; i < it->size(); ++i) {
                c.Push(i);
                s.tracks.push_back(ReadTrack((*it)[i], c));
                c.Pop();
            }
        } else {
            c.Fail("one of loop, speed, length, tracks");
        }
        c.Pop();
    }
    // The longest track decides: tracks ending at 0.5 and 1.2 seconds give a length of 1.2. A
    // written length may be shorter, which cuts the tracks off, or longer, which holds their last
    // keys.
    if (!hasLength)
        for (const Track& t : s.tracks) s.length = std::max(s.length, t.keys.back().time);
    return s;
}

// The number of items picks the form: one tests that a bool or trigger is set, two compare a bool
// with true or false, three compare a number. A trigger can only be tested for being set. The
// parameter must already be in ctrl.
Condition ReadCondition(const Json& j, const AnimatorController& ctrl, LoadContext& c) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) c.Fail("a condition [\"param\"], [\"param\", bool] or [\"param\", op, number]");
    Condition cond;
    cond.param = ctrl.FindParam(j[0].get<std::string>());
    if (cond.param < 0) c.Fail("a declared parameter, not \"" + j[0].get<std::string>() + "\"");
    const ParamType type = ctrl.params[static_cast<size_t>(cond.param)].type;
    const bool flag = type == ParamType::Bool || type == ParamType::Trigger;
    if (j.size() == 1) {
        if (!flag) c.Fail("a comparison for a number parameter: [\"" + j[0].get<std::string>() + "\", \"==\", 1]");
        cond.op = CondOp::If;
    } else if (j.size() == 2) {
        if (type != ParamType::Bool || !j[1].is_boolean()) c.Fail("[\"param\", true or false] for a bool parameter");
        cond.op = j[1].get<bool>() ? CondOp::If : CondOp::IfNot;
    } else if (j.size() == 3) {
        if (flag) c.Fail("a number parameter for a comparison");
        static constexpr std::array ops{"==", "!=", ">", "<"};
        c.Push(size_t{1});
        // The operator table follows CondOp from Equals onwards, so the position is added to
        // Equals: ">" is at position 2 and gives Greater. Changing the order of either one breaks
        // this.
        cond.op = static_cast<CondOp>(static_cast<int>(CondOp::Equals) + static_cast<int>(Named<int>(j[1], c, ops)));
        c.Pop();
        c.Push(size_t{2});
        detail::LoadNumber(cond.value, j[2], c);
        c.Pop();
    } else {
        c.Fail("a condition of one to three items");
    }
    return cond;
}

// Gives the index of a named state, or -1 for "any" where that is allowed. Since "any" is tested
// first, a state of that name cannot be used as a \"from\".
int StateRef(const Json& j, const AnimatorController& ctrl, LoadContext& c, bool allowAny) {
    if (!j.is_string()) c.Fail("a state name");
    const std::string& n = j.get_ref<const std::string&>();
    if (allowAny && n == "any") return -1;
    const int s = ctrl.FindState(n);
    if (s < 0) c.Fail("a state of this controller, not \"" + n + "\"");
    return s;
}

Transition ReadTransition(const Json& j, const AnimatorController& ctrl, LoadContext& c) {
    if (!j.is_object()) c.Fail("a transition {\"from\", \"to\", \"conditions\", \"exitTime\"}");
    Transition t;
    bool hasFrom = false, hasTo = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        c.Push(it.key());
        const std::string& k = it.key();
        if (k == "from") {
            t.from = StateRef(*it, ctrl, c, true);
            hasFrom = true;
        } else if (k == "to") {
            t.to = StateRef(*it, ctrl, c, false);
            hasTo = true;
        } else if (k == "exitTime") {
            detail::LoadNumber(t.exitTime, *it, c);
            if (t.exitTime < 0) c.Fail("an exitTime of at least 0");
            // Recorded separately because an exit time of 0 is valid and differs from having none.
            t.hasExitTime = true;
        } else if (k == "toSelf") {
            detail::LoadBool(t.toSelf, *it, c);
        } else if (k == "conditions") {
            if (!it->is_array()) c.Fail("an array of conditions");
            for (size_t i = 0; i < it->size(); ++i) {
                c.Push(i);
                t.conditions.push_back(ReadCondition((*it)[i], ctrl, c));
                c.Pop();
            }
        } else {
            c.Fail("one of from, to, conditions, exitTime, toSelf");
        }
        c.Pop();
    }
    if (!hasFrom || !hasTo) c.Fail("both \"from\" and \"to\"");
    // Without either it would fire every frame.
    if (t.conditions.empty() && !t.hasExitTime) c.Fail("conditions or an exitTime");
    return t;
}

}  // namespace

// Returns the first exact match, or -1. The index stays usable because a parsed controller is
// handed out as const.
int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParam(std::string_view n) const {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == n) return static_cast<int>(i);
    return -1;
}

// Builds the controller in dependency order, whatever order the file uses: parameters, states,
// default, then transitions. The result has at least one state and a valid default, so Animator
// can enter it without further checks.
std::shared_ptr<const AnimatorController> ParseController(const Json& doc, const std::string& name, LoadContext& c) {
    if (!doc.is_object()) c.Fail("a controller {\"parameters\", \"states\", \"transitions\", \"default\"}");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->name = name;
    // Unknown top-level names are refused, so a misspelled "transitions" is reported and not
    // silently ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "parameters" && it.key() != "states" && it.key() != "transitions" && it.key() != "default") {
            c.Push(it.key());
            c.Fail("one of parameters, states, transitions, default");
        }
    if (auto p = doc.find("parameters"); p != doc.end()) {
        c.Push("parameters");
        if (!p->is_array()) c.Fail("an array of parameters");
        for (size_t i = 0; i < p->size(); ++i) {
            c.Push(i);
            const Json& e = (*p)[i];
            if (!e.is_object() || !e.contains("name") || !e.contains("type")) c.Fail("a parameter {\"name\", \"type\"}");
            AnimParam ap;
            c.Push("name");
            detail::LoadString(ap.name, e["name"], c);
            // Tested before the parameter is added, so it can only match an earlier one. A second
            // entry of the same name could not be reached through FindParam.
            if (ctrl->FindParam(ap.name) >= 0) c.Fail("a name not used before");
            c.Pop();
            c.Push("type");
            ap.type = Named<ParamType>(e["type"], c, kParamTypes);
            c.Pop();
            if (auto v = e.find("value"); v != e.end()) {
                c.Push("value");
                // A bool is accepted for a parameter of any type and stored as 1 or 0; other
                // values have to be numbers.
                if (v->is_boolean())
                    ap.initial = v->get<bool>() ? 1 : 0;
                else
                    detail::LoadNumber(ap.initial, *v, c);
                c.Pop();
            }
            ctrl->params.push_back(ap);
            c.Pop();
        }
        c.Pop();
    }
    auto states = doc.find("states");
    c.Push("states");
    if (states == doc.end() || !states->is_object() || states->empty()) c.Fail("an object of named states");
    for (auto it = states->begin(); it != states->end(); ++it) {
        c.Push(it.key());
        ctrl->states.push_back(ReadState(it.key(), *it, c));
        c.Pop();
    }
    c.Pop();
    if (auto d = doc.find("default"); d != doc.end()) {
        c.Push("default");
        ctrl->defaultState = StateRef(*d, *ctrl, c, false);
        c.Pop();
    } else if (ctrl->states.size() > 1) {
        c.Fail("a \"default\" state when there are several");
    }
    if (auto t = doc.find("transitions"); t != doc.end()) {
        c.Push("transitions");
        if (!t->is_array()) c.Fail("an array of transitions");
        for (size_t i = 0; i < t->size(); ++i) {
            c.Push(i);
            ctrl->transitions.push_back(ReadTransition((*t)[i], *ctrl, c));
            c.Pop();
        }
        c.Pop();
        // Moves any-state transitions to the front and keeps the file order within both groups:
        // idle, any, run, any becomes any, any, idle, run. TakeTransition takes the first match,
        // so this order is their priority.
        std::stable_partition(ctrl->transitions.begin(), ctrl->transitions.end(), [](const Transition& x) { return x.from < 0; });
    }
    return ctrl;
}

// Failures are not cached, so a later call reads the file again; Animator avoids doing that each
// frame by clearing its controller name.
std::shared_ptr<const AnimatorController> LoadController(Resources& resources, std::string_view name, std::string* error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    // Callers may pass a null `error` when they need only the result.
    auto fail = [&](std::string e) -> std::shared_ptr<const AnimatorController> {
        if (error) *error = std::move(e);
        return nullptr;
    };
    const auto path = resources.Resolve("anim/" + std::string(name), ".json");
    if (!path) return fail("controller name refused: \"" + std::string(name) + "\"");
    // Held through reading and parsing, so two threads asking for the same controller do not both
    // parse it, and the map is not changed while another thread searches it.
    std::lock_guard lock(mutex);
    // Keyed by the resolved path, not by the name as given.
    if (auto it = cache.find(path->string()); it != cache.end()) return it->second;
    const auto text = resources.ReadText("anim/" + std::string(name), ".json");
    if (!text) return fail("no controller file " + path->string());
    Json doc;
    std::string err;
    if (!ParseJson(*text, path->string(), doc, err)) return fail(err);
    LoadContext ctx(path->string());
    // Turns the exception behind a failed check into the error text, so bad data reaches the
    // caller as a null result.
    try {
        auto ctrl = ParseController(doc, std::string(name), ctx);
        cache[path->string()] = ctrl;
        return ctrl;
    } catch (const DataError& e) {
        return fail(e.message);
    }
}

// Maps progress between two keys to a blend factor. The input is clamped to 0..1, but the two back
// eases return values outside that range, so a sampled value can pass beyond its keys.
float ApplyEase(Ease ease, float u) {
    u = math::Clamp01(u);
    switch (ease) {
        case Ease::Linear: return u;
        // Holds the earlier key for the whole span; the change comes when SampleTrack moves on to
        // the next pair of keys.
        case Ease::Step: return 0;
        case Ease::Smooth: return u * u * (3 - 2 * u);
        case Ease::In: return u * u;
        case Ease::Out: return 1 - (1 - u) * (1 - u);
        case Ease::OutBack: {
            // Overshoots by about 10% before settling: the springy pop.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float v = u - 1;
            return 1 + c3 * v * v * v + c1 * v * v;
        }
        // The mirror image of OutBack, equal to 1 - OutBack(1 - u): it first pulls back, to about
        // -0.1 at u = 0.4, and then runs up to 1.
        case Ease::InBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            return c3 * u * u * u - c1 * u * u;
        }
    }
    return u;
}

Vec4 SampleTrack(const Track& t, float time) {
    // Parsed tracks have at least one key; this covers tracks built in code.
    if (t.keys.empty()) return Vec4(0);
    if (time <= t.keys.front().time) return t.keys.front().value;
    if (time >= t.keys.back().time) return t.keys.back().value;
    // Finds the first key later than `time`. The two checks above rule out both ends, so `next`
    // and the key before it exist. With keys at 0, 1 and 3, a time of 1 picks the pair 1 and 3
    // with u = 0, which gives exactly the middle key.
    auto next = std::upper_bound(t.keys.begin(), t.keys.end(), time, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float u = ApplyEase(t.ease, (time - a.time) / (b.time - a.time));
    // Blends each component by itself. Rotations are blended as Euler angles, so going from 0 to
    // 350 passes through 175 and does not take the short way round.
    return a.value + (b.value - a.value) * u;
}

}  // namespace magnetar
