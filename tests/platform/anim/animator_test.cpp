// Animator parameters, transitions, direct play and keyframe playback on a headless scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/animatable.hpp"
#include "platform/anim/animator.hpp"
#include "platform/data/loader.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

/// A stand-in for a UI graphic: takes colour and alpha tracks.
class Tint : public Component, public Animatable {
    MAGNETAR_COMPONENT(Tint)
public:
    // All four components start at 1: opaque white.
    Vec4 color{1};
    int AnimRank(AnimChannel c) const override { return c == AnimChannel::Fill ? 0 : 1; }
    Vec4 AnimGet(AnimChannel) const override { return color; }
    // An alpha value arrives in x and changes color.a alone; a value for another channel replaces
    // all four components, alpha included.
    void AnimSet(AnimChannel c, Vec4 v) override {
        if (c == AnimChannel::Alpha)
            color.a = v.x;
        else
            color = v;
    }
};

// Turns both kinds of failure into one result: text that is not JSON makes ParseJson return false,
// while a wrong controller description throws DataError. Either way the caller gets null and, if
// it passed `error`, the message.
std::shared_ptr<const AnimatorController> Parse(const std::string& text, std::string* error = nullptr) {
    Json doc;
    std::string err;
    if (!ParseJson(text, "test", doc, err)) {
        if (error) *error = err;
        return nullptr;
    }
    LoadContext ctx("test.json");
    try {
        return ParseController(doc, "test", ctx);
    } catch (const DataError& e) {
        if (error) *error = e.message;
        return nullptr;
    }
}

// A chest-like controller: int "state" picks Closed/Wobble/Open, a trigger "hit" from any
// state plays Hit once, a bool "glow" turns Open into Lit half way, Hit returns to Closed at its end.
const char* kChest = R"({
  "parameters": [{"name": "state", "type": "int"}, {"name": "hit", "type": "trigger"}, {"name": "glow", "type": "bool"}],
  "default": "Closed",
  "states": {
    "Closed": {"tracks": [{"property": "scale", "keys": [[0, 1]]}]},
    "Wobble": {"loop": true, "tracks": [{"property": "rotation", "keys": [[0, 0, 0, 0], [0.5, 0, 0, 10], [1, 0, 0, 0]]}]},
    "Open": {"tracks": [{"property": "scale", "keys": [[0, 1], [1, 2]]}]},
    "Lit": {"tracks": [{"path": "Lid", "property": "color", "keys": [[0, "#FF0000"], [1, "#0000FF"]]}]},
    "Hit": {"tracks": [{"property": "position", "relative": true, "keys": [[0, 0, 0, 0], [0.25, 0, 1, 0], [0.5, 0, 0, 0]]}]}
  },
  "transitions": [
    {"from": "Closed", "to": "Wobble", "conditions": [["state", "==", 1]]},
    {"from": "Wobble", "to": "Closed", "conditions": [["state", "==", 0]]},
    {"from": "any", "to": "Open", "conditions": [["state", ">", 1], ["glow", false]]},
    {"from": "Open", "to": "Lit", "conditions": [["glow", true]], "exitTime": 0.5},
    {"from": "any", "to": "Hit", "conditions": [["hit"]], "toSelf": true},
    {"from": "Hit", "to": "Closed", "exitTime": 1}
  ]
})";

// Members are initialised in the order they are declared, and each needs the ones before it: the
// world makes the chest, the chest is the lid's parent, and the lid carries the tint. The name
// "Lid" has to match the path in the Lit state's track.
struct ChestWorld {
    TestWorld w;
    GameObject* chest = w.Make("Chest");
    GameObject* lid = w.Make("Lid", &chest->transform());
    Tint* tint = lid->AddComponent<Tint>();
    Animator* anim = nullptr;
    ChestWorld() {
        auto ctrl = Parse(kChest);
        // EXPECT and not ASSERT, because the fatal form returns from the function and can't be
        // used in a constructor.
        EXPECT_NE(ctrl, nullptr);
        anim = chest->AddComponent<Animator>();
        anim->SetController(ctrl);
    }
    // Frames last 0.05 s, so 20 of them play Open's one-second clip and 10 play Hit's half second.
    void Step(int frames = 1) { w.Step(frames, 0.05f); }
};

TEST(AnimatorTransitions, TriggerIsConsumedOnce) {
    ChestWorld c;
    EXPECT_EQ(c.anim->currentState(), "Closed");
    c.anim->SetTrigger("hit");
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Hit");
    EXPECT_FALSE(c.anim->IsTriggerSet("hit")) << "taking the transition used the trigger up";
    c.Step(3);
    EXPECT_EQ(c.anim->currentState(), "Hit") << "no second start from the same trigger";
    // Together with the 3 frames above this is 0.75 s in Hit. Its exitTime of 1 is a share of the
    // clip, which ends at 0.5 s; counted in seconds, the state would not have been left yet.
    c.Step(12);
    EXPECT_EQ(c.anim->currentState(), "Closed") << "exit time returns to Closed";
    // A trigger set again restarts the state while it plays.
    c.anim->SetTrigger("hit");
    c.Step();
    c.anim->SetTrigger("hit");
    // The "toSelf" flag of the transition lets Hit interrupt itself. The frame that takes a
    // transition leaves the new state at time 0, whereas a clip that had simply gone on would be
    // past it.
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Hit");
    EXPECT_NEAR(c.anim->stateTime(), 0, 1e-6f);
}

TEST(AnimatorTransitions, UnusedTriggerWaitsAndResetClearsIt) {
    ChestWorld c;
    // 2 meets "> 1" and glow is still false, so the any-state transition to Open applies.
    c.anim->SetInteger("state", 2);
    c.Step();
    ASSERT_EQ(c.anim->currentState(), "Open");
    // Resetting a trigger that is not set does no harm. The set and reset that follow fall between
    // two frames, so the animator never finds the trigger when it checks its transitions.
    c.anim->ResetTrigger("hit");
    c.anim->SetTrigger("hit");
    c.anim->ResetTrigger("hit");
    c.Step(2);
    EXPECT_EQ(c.anim->currentState(), "Open");
}

TEST(AnimatorTransitions, IntAndBoolConditionsWithExitTime) {
    ChestWorld c;
    c.anim->SetInteger("state", 1);
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Wobble");
    c.anim->SetInteger("state", 0);
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Closed");
    c.anim->SetInteger("state", 5);  // "> 1"
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Open");
    // The condition for Open still holds on these frames. If it restarted the state each time, the
    // clip would stay at its start and never reach an exit time.
    c.Step(3);
    EXPECT_EQ(c.anim->currentState(), "Open") << "any-state transitions do not restart their own target";
    // Glow does two things: it allows Open to go to Lit, and it switches off the any-state
    // transition to Open, which would otherwise pull Lit back while state is 5.
    c.anim->SetBool("glow", true);
    c.Step(5);  // 0.4 s in: the exit time of 0.5 is not reached
    EXPECT_EQ(c.anim->currentState(), "Open");
    // Eleven frames in all, 0.55 s of a one-second clip, which is past the exit time.
    c.Step(3);
    EXPECT_EQ(c.anim->currentState(), "Lit");
    // Unlike a trigger, a bool or an int keeps its value after a transition has used it.
    EXPECT_TRUE(c.anim->GetBool("glow"));
    EXPECT_EQ(c.anim->GetInteger("state"), 5);
}

TEST(AnimatorPlay, DirectPlayJumpsAndRestarts) {
    ChestWorld c;
    // Play ignores the conditions: state is 0 here, so no transition would lead to Open.
    c.anim->Play("Open");
    EXPECT_EQ(c.anim->currentState(), "Open");
    EXPECT_FLOAT_EQ(c.chest->transform().localScale().x, 1) << "the first frame shows at once";
    // Ten frames are 0.5 s, half way between the scale keys 1 and 2.
    c.Step(10);
    EXPECT_NEAR(c.chest->transform().localScale().x, 1.5f, 1e-4f);
    c.anim->Play("Open");
    EXPECT_NEAR(c.chest->transform().localScale().x, 1, 1e-4f) << "playing the current state starts it over";
    // The second argument is where in the clip to start: three quarters of the way from 1 to 2 is
    // 1.75, applied without a step.
    c.anim->Play("Open", 0.75f);
    EXPECT_NEAR(c.chest->transform().localScale().x, 1.75f, 1e-4f);
    // An unknown name leaves the current state as it is.
    c.anim->Play("NoSuchState");
    EXPECT_EQ(c.anim->currentState(), "Open");
}

TEST(AnimatorPlay, TracksDriveChildrenAndChannels) {
    ChestWorld c;
    // Half way from red to blue gives 0.5 in both channels. The track's path takes the value to
    // the Tint on the lid, although the Animator sits on the chest.
    c.anim->Play("Lit", 0.5f);
    EXPECT_NEAR(c.tint->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.tint->color.b, 0.5f, 1e-4f);
    // Relative motion adds to the object's own position and is taken back when the state ends.
    c.chest->transform().SetLocalPosition({5, 0, 0});
    // The start is a share of the clip, not seconds: half of Hit's 0.5 s is 0.25 s, where the
    // middle key lifts y by 1. At 0.5 s the last key would give 0.
    c.anim->Play("Hit", 0.5f);
    EXPECT_NEAR(c.chest->transform().localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(c.chest->transform().localPosition().x, 5, 1e-4f);
    // Closed has a scale track and nothing for position, so y returns to 0 because the offset is
    // taken back, not because a key writes it.
    c.anim->Play("Closed");
    EXPECT_NEAR(c.chest->transform().localPosition().y, 0, 1e-4f);
}

TEST(AnimatorPlay, ReenablingEntersTheDefaultStateAndKeepsParameters) {
    ChestWorld c;
    c.anim->SetInteger("state", 2);
    c.Step();
    c.chest->SetActive(false);
    c.chest->SetActive(true);
    // The default state is entered during SetActive, before any frame has run.
    EXPECT_EQ(c.anim->currentState(), "Closed");
    // The state parameter is still 2, so the first frame after that leads straight back to Open.
    c.Step();
    EXPECT_EQ(c.anim->currentState(), "Open") << "the int parameter survived";
}

TEST(AnimatorPlay, UnknownNamesAreIgnored) {
    ChestWorld c;
    // Setting an undeclared name does not create the parameter; the getters answer with false and
    // 0.
    c.anim->SetBool("nope", true);
    EXPECT_FALSE(c.anim->GetBool("nope"));
    EXPECT_EQ(c.anim->GetInteger("nope"), 0);
    EXPECT_FALSE(c.anim->HasParameter("nope"));
    EXPECT_TRUE(c.anim->HasState("Wobble"));
}

TEST(Keyframes, InterpolationAndEasing) {
    Track t;
    t.property = TrackProperty::Alpha;
    // The last key lies between the first two values, so a sample past the end can't be mistaken
    // for the start or the peak.
    t.keys = {{0, Vec4(0)}, {1, Vec4(1)}, {2, Vec4(0.5f)}};
    struct Case {
        Ease ease;
        float time, value;
    };
    // Times outside the keys hold the nearest one: -1 gives 0 and 9 gives 0.5. Linear at 1.5 lies
    // half way from 1 to 0.5, so 0.75. Step keeps the earlier key until the next is reached.
    // Smooth is 3u² - 2u³, at 0.25 that is 0.1875 - 0.03125 = 0.15625; In at 0.5 is 0.5² = 0.25
    // and Out mirrors it to 0.75.
    const Case cases[] = {
        {Ease::Linear, -1, 0},   {Ease::Linear, 0.25f, 0.25f}, {Ease::Linear, 1.5f, 0.75f}, {Ease::Linear, 9, 0.5f},
        {Ease::Step, 0.99f, 0},  {Ease::Step, 1.5f, 1},        {Ease::Smooth, 0.5f, 0.5f},  {Ease::Smooth, 0.25f, 0.15625f},
        {Ease::In, 0.5f, 0.25f}, {Ease::Out, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        t.ease = c.ease;
        EXPECT_NEAR(SampleTrack(t, c.time).x, c.value, 1e-5f) << static_cast<int>(c.ease) << " at " << c.time;
    }
    // The springy pop goes past its target before settling on it.
    float peak = 0;
    for (float u = 0; u <= 1; u += 0.01f) peak = std::max(peak, ApplyEase(Ease::OutBack, u));
    EXPECT_GT(peak, 1.05f);
    // The overshoot has to be gone at the end, or an eased value would stop beside its last key.
    EXPECT_NEAR(ApplyEase(Ease::OutBack, 1), 1, 1e-5f);
}

TEST(Keyframes, LoopingStatesWrapAndActiveTracksSwitchObjects) {
    TestWorld w;
    GameObject* panel = w.Make("Panel");
    auto* anim = panel->AddComponent<Animator>();
    anim->SetController(Parse(R"({"default": "Spin", "states": {
        "Spin": {"loop": true, "tracks": [{"property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 0, 90]]}]},
        "FadeOut": {"tracks": [{"property": "active", "keys": [[0, true], [0.3, false]]}]}}})"));
    w.Step(15, 0.1f);  // 1.5 s: half way round the second loop
    // Half of 90 degrees. A state that did not wrap would be resting at its last key, 90.
    EXPECT_NEAR(panel->transform().localEulerAngles().z, 45, 1e-3f);
    anim->Play("FadeOut");
    // 0.2 s is before the key at 0.3 s and 0.4 s is after it; an active track switches at its key
    // and has nothing in between.
    w.Step(2, 0.1f);
    EXPECT_TRUE(panel->activeSelf());
    w.Step(2, 0.1f);
    EXPECT_FALSE(panel->activeSelf()) << "the state hid its own object";
    // Were the animator still in FadeOut past 0.3 s, it would hide the panel again on the next
    // frame, and nobody could show it.
    panel->SetActive(true);
    EXPECT_EQ(anim->currentState(), "Spin");
    w.Step(5, 0.1f);
    EXPECT_TRUE(panel->activeSelf()) << "showing it again starts over in the default state";
}

TEST(Controllers, BadDocumentsNameWhatIsWrong) {
    struct Case {
        const char* doc;
        const char* message;
    };
    // Messages are matched as fragments, so the text around them may change. Two keys at the same
    // time 0 are refused, so key times must strictly rise; a position key with one number is
    // refused because it needs three.
    const Case cases[] = {
        {R"({"states": {}})", "an object of named states"},
        {R"({"states": {"A": {}, "B": {}}})", "a \"default\" state"},
        {R"({"states": {"A": {"tracks": [{"property": "wobble", "keys": [[0, 1]]}]}}})", "one of position, rotation"},
        {R"({"states": {"A": {"tracks": [{"property": "alpha", "keys": [[0, 1], [0, 0]]}]}}})", "key times rising"},
        {R"({"states": {"A": {"tracks": [{"property": "position", "keys": [[0, 1]]}]}}})", "3 value(s)"},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "a state of this controller, not \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A"}]})", "conditions or an exitTime"},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A", "conditions": [["x"]]}]})", "a declared parameter"},
        {R"({"parameters": [{"name": "n", "type": "int"}], "states": {"A": {}},
            "transitions": [{"from": "A", "to": "A", "conditions": [["n"]]}]})", "a comparison for a number parameter"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Parse(c.doc, &error), nullptr) << c.doc;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.doc << " -> " << error;
    }
}

TEST(Controllers, EveryShippedControllerLoadsAndProvidesTheNamedStates) {
    TestWorld w;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AssetsDir() / "anim")) {
        // The name passed to LoadController is the file name without its extension, hence the stem
        // below.
        if (entry.path().extension() != ".json") continue;
        std::string error;
        EXPECT_NE(LoadController(w.engine.resources(), entry.path().stem().string(), &error), nullptr) << error;
        ++count;
    }
    // Without this an empty folder would let the loop pass without having checked a file.
    EXPECT_GT(count, 0);
    std::string error;
    // FindState gives an index, so 0 is a valid find and a missing state is negative.
    EXPECT_GE(LoadController(w.engine.resources(), "PanelFade", &error)->FindState("FadeOut"), 0);
    EXPECT_GE(LoadController(w.engine.resources(), "CollectableScale", &error)->FindState("CollectableScale"), 0);
    // A name that climbs out of the controller folder must be refused as such; the message check
    // keeps an ordinary load error from passing for it.
    EXPECT_EQ(LoadController(w.engine.resources(), "../scenes/build", &error), nullptr);
    EXPECT_NE(error.find("refused"), std::string::npos);
}

TEST(Controllers, AnimatorsInSceneFilesCheckTheirControllerAtLoad) {
    TestWorld w;
    InstallAnim(w.engine);
    Json doc = Json::parse(R"({"name": "T", "objects": [{"name": "X", "components": [{"type": "Animator", "controller": "Missing"}]}]})");
    // A bad controller name has to surface while the scene is built, not later when the animator
    // first plays.
    LoadOutcome out = BuildObjects(doc, false, "test.json", w.scene(), &w.engine.resources());
    EXPECT_NE(out.error.find("a loadable animator controller"), std::string::npos) << out.error;
    // Nothing but the name changes, so the failure above can be put down to the controller alone.
    doc["objects"][0]["components"][0]["controller"] = "Pulse";
    out = BuildObjects(doc, false, "test.json", w.scene(), &w.engine.resources());
    ASSERT_TRUE(out.ok()) << out.error;
    // The built root still has to be made live; after that the animator is in its state without a
    // frame having run.
    w.scene().MakeLive(*out.roots[0]);
    EXPECT_EQ(out.roots[0]->GetComponent<Animator>()->currentState(), "Pulse");
}

}  // namespace
}  // namespace magnetar::testing
