// Button hit tests, the interactable switches, and clicks dispatched from a scripted pointer.
#include "platform/ui/methods.hpp"
#include "ui_world.hpp"

namespace magnetar::testing {
namespace {

// Drives on-screen buttons through a headless UiWorld: a scripted pointer moves in screen pixels,
// stepped frames turn its state into presses and clicks, and the tests read back counters.
// ButtonScreen supplies the common one-button scene with a C++ listener, while ClickCounter is the
// target that scene documents bind to by method name. Its Register must run before such a document
// is loaded, because the loader checks each binding against the registered names and parameters.
class ClickCounter : public Component {
    MAGNETAR_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    int lastChoice = -1;
    float lastAmount = 0;
    void Count() { ++clicks; }
    void Choose(int index) { lastChoice = index; }
    // Folds both arguments into one number, so a single check shows that the two floats arrived:
    // 0.5 and 3 give 1.5.
    void Shake(float duration, float amount) { lastAmount = duration * amount; }
    void HideSelf() { gameObject().SetActive(false); }
    static void Register() {
        // The static initialiser runs the lambda once per process, so each binding test can call
        // Register without adding the same methods twice.
        static bool done = [] {
            magnetar::Register<ClickCounter>();
            RegisterMethod<ClickCounter>("Count", &ClickCounter::Count);
            RegisterMethod<ClickCounter>("Choose", &ClickCounter::Choose);
            RegisterMethod<ClickCounter>("Shake", &ClickCounter::Shake);
            RegisterMethod<ClickCounter>("HideSelf", &ClickCounter::HideSelf);
            return true;
        }();
        (void)done;
    }
};

/// A 200x100 button in the middle of a 540x960 screen: pixels 220..320 by 455..505.
struct ButtonScreen {
    // Members initialise in declaration order, so the world must come first, then the canvas, then
    // the image whose object receives the button.
    UiWorld w;
    GameObject* canvas = w.MakeCanvas();
    Image* image = w.MakeImage("Play", canvas, {200, 100});
    Button* button = image->gameObject().AddComponent<Button>();
    int clicks = 0;
    ButtonScreen() {
        // The listener captures this, so a ButtonScreen has to stay at the address where it was
        // built.
        button->AddListener([this] { ++clicks; });
        // One frame runs here so that the rectangles are laid out before a test calls ButtonAt
        // without a Layout of its own.
        w.Step();
    }
};

TEST(ButtonHits, PointsInsideAndOutsideTheRectangle) {
    ButtonScreen s;
    struct Probe {
        Vec2 at;
        bool hit;
    };
    for (const Probe& p : {Probe{{270, 480}, true}, Probe{{221, 456}, true}, Probe{{319, 504}, true},
                           Probe{{219, 480}, false}, Probe{{270, 506}, false}, Probe{{0, 0}, false}})
        EXPECT_EQ(s.w.ui().ButtonAt(p.at) == s.button, p.hit) << p.at.x << "," << p.at.y;
}

TEST(ButtonHits, FollowScaleAndRotationOfTheTransform) {
    ButtonScreen s;
    // Doubling about the centre gives 200x100 px, that is 170..370 by 430..530, so x 175 now hits
    // and y 535 still misses.
    s.button->transform().SetLocalScale(Vec3(2));
    s.w.Layout();
    EXPECT_EQ(s.w.ui().ButtonAt({175, 480}), s.button);
    EXPECT_EQ(s.w.ui().ButtonAt({270, 535}), nullptr);
    s.button->transform().SetLocalScale(Vec3(1));
    // A quarter turn swaps the sides to 245..295 by 430..530. The point (300, 480) was inside the
    // unrotated rectangle, so a test against unrotated bounds would wrongly hit it.
    s.button->transform().SetLocalEulerAngles({0, 0, 90});
    s.w.Layout();
    EXPECT_EQ(s.w.ui().ButtonAt({270, 525}), s.button);  // now 50 px wide, 100 px tall
    EXPECT_EQ(s.w.ui().ButtonAt({300, 480}), nullptr);
    s.button->transform().SetLocalScale(Vec3(0));  // collapsed: nothing to hit
    s.w.Layout();
    EXPECT_EQ(s.w.ui().ButtonAt({270, 480}), nullptr);
}

TEST(ButtonClicks, PressAndReleaseOverTheSameButtonClicksOnce) {
    ButtonScreen s;
    s.w.pointer.Down({270, 480});
    s.w.Step();
    EXPECT_TRUE(s.button->isPressed());
    EXPECT_EQ(s.clicks, 0) << "no click on the press itself";
    s.w.pointer.Up();
    s.w.Step();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FALSE(s.button->isPressed());
    // Further idle frames must not repeat the click, which belongs to the frame of the release
    // alone.
    s.w.Step(5);
    EXPECT_EQ(s.clicks, 1);
}

TEST(ButtonClicks, NoClickWhenThePointerLeavesOrArrivesLate) {
    ButtonScreen s;
    s.w.pointer.Down({270, 480});
    s.w.Step();
    // The button is still held here; only the position changes, so the pressed state has to follow
    // the pointer as well as the press.
    s.w.pointer.MoveTo({50, 50});
    s.w.Step();
    EXPECT_FALSE(s.button->isPressed()) << "the pressed look goes while the pointer is off the button";
    s.w.pointer.Up();
    s.w.Step(2);
    EXPECT_EQ(s.clicks, 0);
    // Pressed elsewhere, released over the button.
    s.w.pointer.Down({50, 50});
    s.w.Step();
    s.w.pointer.MoveTo({270, 480});
    s.w.Step();
    s.w.pointer.Up();
    s.w.Step(2);
    EXPECT_EQ(s.clicks, 0);
}

TEST(ButtonClicks, SwitchedOffButtonsDoNotClick) {
    struct Case {
        const char* name;
        void (*off)(ButtonScreen&);
    };
    // Each entry switches the button off before the press, except the last: its null function
    // means the button is live when pressed and loses interactable before the release.
    const Case cases[] = {
        {"interactable false", [](ButtonScreen& s) { s.button->interactable = false; }},
        {"component disabled", [](ButtonScreen& s) { s.button->SetEnabled(false); }},
        {"group not interactable", [](ButtonScreen& s) { s.canvas->AddComponent<CanvasGroup>()->interactable = false; }},
        {"covered by a later panel", [](ButtonScreen& s) { s.w.MakeImage("Cover", s.canvas, {400, 400}); }},
        {"switched off during the press", nullptr},
    };
    for (const Case& c : cases) {
        // A new screen for each case keeps one way of switching off from hiding a failure in the
        // next.
        ButtonScreen s;
        if (c.off) c.off(s);
        s.w.pointer.Down({270, 480});
        s.w.Step();
        if (!c.off) s.button->interactable = false;
        s.w.pointer.Up();
        s.w.Step(2);
        EXPECT_EQ(s.clicks, 0) << c.name;
    }
}

TEST(ButtonClicks, APanelThatLetsThePointerThroughDoesNotBlock) {
    ButtonScreen s;
    Image* cover = s.w.MakeImage("Cover", s.canvas, {400, 400});
    // The cover is a later sibling and lies over the button, so without this flag it would take
    // the tap, as in the covered case above.
    cover->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    s.w.Tap({270, 480});
    EXPECT_EQ(s.clicks, 1);
    cover->raycastTarget = true;
    // With blocking back on, the second tap stops at the cover and the count stays at 1, yet the
    // pointer still counts as being over the UI.
    cover->gameObject().GetComponent<CanvasGroup>()->blocksRaycasts = true;
    s.w.Tap({270, 480});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_TRUE(s.w.ui().pointerOverUi());
}

TEST(ButtonClicks, DisabledLookAndPressedLookTintTheImage) {
    ButtonScreen s;
    s.w.pointer.Down({270, 480});
    s.w.Step();
    // The tint is read after a stepped frame. Exact equality after one frame leaves no room for a
    // gradual fade between the colours.
    EXPECT_EQ(s.image->DrawColor(), s.button->pressedColor);
    s.w.pointer.Up();
    s.w.Step();
    EXPECT_EQ(s.image->DrawColor(), s.button->normalColor);
    s.button->interactable = false;
    s.w.Step();
    EXPECT_EQ(s.image->DrawColor(), s.button->disabledColor);
}

// The second binding names only the object, the others object and component, so both target forms
// are covered. Arguments are listed in parameter order.
const char* kBoundScene = R"({"name": "T", "objects": [
    {"name": "Panel", "components": [{"type": "ClickCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Chest", "components": [
            {"type": "RectTransform", "sizeDelta": [200, 100]},
            {"type": "Image", "sprite": "button_green"},
            {"type": "Button", "onClick": [
                {"target": "Panel:ClickCounter", "method": "Count"},
                {"target": "Panel", "method": "Choose", "args": [2]},
                {"target": "Panel:ClickCounter", "method": "Shake", "args": [0.5, 3]}]}]}]}]})";

TEST(ButtonBindings, SceneFileBindingsCallMethodsByNameWithArguments) {
    ClickCounter::Register();
    UiWorld w;
    // Asserting here stops the test on a load error, before the result of Find is dereferenced.
    ASSERT_EQ(w.Load(kBoundScene), "");
    auto* counter = w.scene().Find("Panel")->GetComponent<ClickCounter>();
    w.Step();
    w.Tap({270, 480});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->lastChoice, 2);
    EXPECT_FLOAT_EQ(counter->lastAmount, 1.5f);
}

TEST(ButtonBindings, BadBindingsAreReportedAtLoad) {
    ClickCounter::Register();
    struct Case {
        const char* binding;
        const char* message;
    };
    // Covers an unregistered method, a wrong argument count, a fraction where an int is needed, an
    // unknown object and an absent target. Messages are matched as substrings and count arguments
    // from 1.
    const Case cases[] = {
        {R"({"target": "Panel:ClickCounter", "method": "Jump"})", "a method \"Jump\" registered on ClickCounter"},
        {R"({"target": "Panel:ClickCounter", "method": "Choose"})", "1 argument(s) for ClickCounter.Choose, not 0"},
        {R"({"target": "Panel:ClickCounter", "method": "Choose", "args": [1.5]})", "an integer for argument 1"},
        {R"({"target": "Nowhere:ClickCounter", "method": "Count"})", "an object path within this file"},
        {R"({"method": "Count"})", "to name a target"},
    };
    for (const Case& c : cases) {
        UiWorld w;
        // The binding is spliced into the onClick array; the tail then closes that array, the
        // button, its component list, the object, the object list and the document.
        const std::string doc = std::string(R"({"name": "T", "objects": [{"name": "Panel", "components": [{"type": "ClickCounter"}]},
            {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [)") + c.binding + "]}]}]}";
        const std::string error = w.Load(doc);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.binding << " -> " << error;
    }
}

TEST(ButtonBindings, AHandlerMayHideItsOwnButton) {
    ClickCounter::Register();
    UiWorld w;
    // HideSelf is bound before Count on purpose: the object is already inactive when the second
    // binding is due, and the click must still finish its list.
    ASSERT_EQ(w.Load(R"({"name": "T", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ClickCounter"},
            {"type": "Button", "onClick": [{"target": "Canvas/B", "method": "HideSelf"}, {"target": "Canvas/B", "method": "Count"}]}]}]}]})"),
              "");
    w.Step();
    w.Tap({270, 480});
    // The document has a single root, the canvas, so the button is looked up as its child.
    Transform* bt = w.scene().roots().front()->transform().Find("B");
    ASSERT_NE(bt, nullptr);
    GameObject* b = &bt->gameObject();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->GetComponent<ClickCounter>()->clicks, 1) << "later bindings still run";
}

}  // namespace
}  // namespace magnetar::testing
