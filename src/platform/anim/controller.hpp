// Animator controllers: parameters, named states with keyframed tracks, transitions; read from assets/anim/*.json.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/data/fields.hpp"

namespace magnetar {

class Resources;

enum class ParamType { Int, Float, Bool, Trigger };
struct AnimParam {
    std::string name;
    ParamType type = ParamType::Bool;
    double initial = 0;
};

enum class TrackProperty { Position, Rotation, Scale, Color, Alpha, Fill, Active };
/// How values move between two keys.
enum class Ease { Linear, Step, Smooth, In, Out, OutBack, InBack };

struct Keyframe {
    float time = 0;  ///< seconds from the start of the state
    Vec4 value{0};
};

/// One animated value of the animator's object or of a child found by `path` ("Body/Lid").
/// Relative position and rotation tracks add their change to whatever the object does
/// otherwise and are taken back when the state ends; a relative scale multiplies the object's
/// scale from before the animator touched it.
struct Track {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    bool relative = false;
    Ease ease = Ease::Linear;
    std::vector<Keyframe> keys;  ///< at least one, times rising
};

struct AnimState {
    std::string name;
    bool loop = false;
    float speed = 1;
    float length = 0;  ///< seconds; the last key unless the file says otherwise
    std::vector<Track> tracks;
};

enum class CondOp { If, IfNot, Equals, NotEqual, Greater, Less };
struct Condition {
    int param = 0;
    CondOp op = CondOp::If;
    double value = 0;
};

/// Taken when every condition holds and, with an exit time, once the state's normalised time
/// (time / length) has reached it. Triggers used by a taken transition are consumed.
struct Transition {
    int from = -1;  ///< -1: from any state
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    bool toSelf = false;  ///< an any-state transition may restart the state it leads to
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParam> params;
    std::vector<AnimState> states;
    std::vector<Transition> transitions;  ///< any-state ones are tried first, then in file order
    int defaultState = 0;

    int FindState(std::string_view n) const;
    int FindParam(std::string_view n) const;
};

/// Reads a controller document; bad data stops through ctx.Fail with the JSON location.
std::shared_ptr<const AnimatorController> ParseController(const Json& doc, const std::string& name, LoadContext& ctx);
/// "anim/<name>.json" under the assets, parsed once per process and shared. Nullptr with `error`
/// set when the name is unsafe, the file is missing or its data is bad.
std::shared_ptr<const AnimatorController> LoadController(Resources& resources, std::string_view name, std::string* error);

float ApplyEase(Ease ease, float u);
/// The track's value at `time` seconds (clamped to its first and last keys).
Vec4 SampleTrack(const Track& track, float time);

}  // namespace magnetar
