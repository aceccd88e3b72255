// Timed sequences: game-time waits, one-frame waits, nesting, and ending with their owner.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

class Sequencer : public Component {
    MAGNETAR_COMPONENT(Sequencer)
public:
    // Kept in the order in which the sequences ran, so neighbouring entries can be compared.
    std::vector<std::pair<std::string, uint64_t>> marks;  // label and frame
    void Mark(std::string label) { marks.emplace_back(std::move(label), Time::frameCount); }

    // The label is taken by value because a coroutine keeps copies of its parameters; a reference
    // to the caller's temporary string would dangle after the first wait.
    Coroutine Waits(float seconds, std::string label) {
        Mark(label + ":begin");
        co_await WaitSeconds{seconds};
        Mark(label + ":end");
    }
    Coroutine Frames(int n) {
        // The mark comes before the wait, so n rounds leave n marks, the first of them during
        // StartCoroutine itself.
        for (int i = 0; i < n; ++i) {
            Mark("frame");
            co_await NextFrame{};
        }
    }
    Coroutine Inner() {
        Mark("inner:begin");
        co_await WaitSeconds{0.1f};
        Mark("inner:end");
    }
    Coroutine Outer() {
        co_await Inner();
        Mark("outer:after");
    }
    // Returns the first match. 0 means "not found" but is also the real frame number before the
    // first step, so tests that compare frames step the world once beforehand.
    uint64_t FrameOf(const std::string& label) const {
        for (auto& [l, f] : marks)
            if (l == label) return f;
        return 0;
    }
    // The count settles the case of a mark made on frame 0, which FrameOf can't tell from a
    // missing one.
    bool Has(const std::string& label) const { return FrameOf(label) != 0 || CountOf(label) > 0; }
    size_t CountOf(const std::string& label) const {
        size_t n = 0;
        for (auto& m : marks) n += m.first == label;
        return n;
    }
};

TEST(TimedSequence, WaitsInGameTimeAndRunsSeveralAtOnce) {
    TestWorld w;
    auto* s = w.MakeWith<Sequencer>("S");
    w.Step();  // frame 1
    s->StartCoroutine(s->Waits(0.5f, "a"));
    s->StartCoroutine(s->Waits(0.25f, "b"));
    s->StartCoroutine(s->Waits(0.0f, "zero"));
    EXPECT_EQ(s->FrameOf("a:begin"), 1u) << "a sequence runs at once up to its first wait";
    w.Step();
    EXPECT_EQ(s->FrameOf("zero:end"), 2u) << "a zero wait resumes on a later frame, not during the call";
    // About 0.32 s since the start: past the wait of 0.25 s, short of the one of 0.5 s.
    w.Run(0.3);
    EXPECT_TRUE(s->Has("b:end"));
    EXPECT_FALSE(s->Has("a:end"));
    w.Run(0.25);
    EXPECT_TRUE(s->Has("a:end"));
    // 0.5 s at 60 frames a second is 30 frames after frame 1.
    EXPECT_EQ(s->FrameOf("a:end"), 31u);
    EXPECT_EQ(w.scene().routineCount(), 0u) << "finished sequences are gone";
}

TEST(TimedSequence, NextFrameResumesOncePerFrame) {
    TestWorld w;
    auto* s = w.MakeWith<Sequencer>("S");
    w.Step();
    s->StartCoroutine(s->Frames(3));
    // Two frames more than the sequence needs, so an extra resume would show up as a fourth mark.
    w.Step(5);
    ASSERT_EQ(s->CountOf("frame"), 3u);
    EXPECT_EQ(s->marks[0].second + 1, s->marks[1].second);
    EXPECT_EQ(s->marks[1].second + 1, s->marks[2].second);
}

TEST(TimedSequence, AwaitingAnotherSequenceRunsItToItsEnd) {
    TestWorld w;
    auto* s = w.MakeWith<Sequencer>("S");
    w.Step();
    s->StartCoroutine(s->Outer());
    EXPECT_TRUE(s->Has("inner:begin"));
    w.Run(0.2);
    EXPECT_TRUE(s->Has("inner:end"));
    // The outer sequence goes on in the same frame in which the inner one ends; nesting costs no
    // extra frame.
    EXPECT_EQ(s->FrameOf("outer:after"), s->FrameOf("inner:end"));
}

TEST(TimedSequence, EndsWhenStoppedDestroyedOrDeactivated) {
    struct Case {
        const char* name;
        std::function<void(TestWorld&, Sequencer*, uint32_t)> stop;
    };
    const std::vector<Case> cases = {
        {"stopped by id", [](TestWorld&, Sequencer* s, uint32_t id) { s->StopCoroutine(id); }},
        {"all stopped", [](TestWorld&, Sequencer* s, uint32_t) { s->StopAllCoroutines(); }},
        {"object deactivated", [](TestWorld&, Sequencer* s, uint32_t) { s->gameObject().SetActive(false); }},
        {"parent deactivated",
         [](TestWorld&, Sequencer* s, uint32_t) { s->transform().parent()->gameObject().SetActive(false); }},
        {"object destroyed", [](TestWorld&, Sequencer* s, uint32_t) { Destroy(&s->gameObject()); }},
        {"component destroyed", [](TestWorld&, Sequencer* s, uint32_t) { Destroy(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject* parent = w.Make("Parent");
        auto* s = w.MakeWith<Sequencer>("S", &parent->transform());
        // Two of the cases destroy the component, which leaves `s` dangling; the Ref tells whether
        // it may still be used.
        Ref<Sequencer> alive(s);
        uint32_t id = s->StartCoroutine(s->Waits(0.2f, "a"));
        ASSERT_NE(id, 0u);
        c.stop(w, s, id);
        // A full frame passes before the count is read, so a removal that waits for the end of the
        // frame is covered too.
        w.Step();
        EXPECT_EQ(w.scene().routineCount(), 0u);
        if (alive) {
            // Both the object and its parent are switched on again, as either may have been turned
            // off. The 0.5 s that follow are well past the wait of 0.2 s, so a sequence that was
            // merely paused would give itself away.
            s->gameObject().SetActive(true);
            s->transform().parent()->gameObject().SetActive(true);
            w.Run(0.5);
            EXPECT_FALSE(s->Has("a:end")) << "a stopped sequence never resumes";
        }
    }
}

TEST(TimedSequence, DisablingTheComponentDoesNotStopIt) {
    TestWorld w;
    auto* s = w.MakeWith<Sequencer>("S");
    s->StartCoroutine(s->Waits(0.1f, "a"));
    // Switching off the component differs from deactivating its object, which does end the
    // sequence, as the cases above show.
    s->SetEnabled(false);
    w.Run(0.2);
    EXPECT_TRUE(s->Has("a:end"));
}

TEST(TimedSequence, RefusedOnAnInactiveObject) {
    TestWorld w;
    auto* s = w.MakeWith<Sequencer>("S");
    s->gameObject().SetActive(false);
    // The id 0 means refused. Calling Waits only creates the sequence; its body first runs inside
    // StartCoroutine, which is why not even the begin mark exists.
    EXPECT_EQ(s->StartCoroutine(s->Waits(0.1f, "a")), 0u);
    EXPECT_FALSE(s->Has("a:begin"));
}

TEST(TimedSequence, MayDeactivateItsOwnObjectSafely) {
    struct SelfStopper : Component {
        MAGNETAR_COMPONENT(SelfStopper)
        int after = 0;
        Coroutine Run() {
            co_await NextFrame{};
            // The sequence is still executing when its owner goes inactive, so its frame must not
            // be freed until it next suspends.
            gameObject().SetActive(false);
            ++after;  // the rest of this step still runs; the sequence ends at its next wait
            co_await NextFrame{};
            ++after;
        }
    };
    TestWorld w;
    auto* s = w.MakeWith<SelfStopper>("S");
    s->StartCoroutine(s->Run());
    // The first step resumes the sequence and brings `after` to 1; if it outlived its object, a
    // later step would make it 2.
    w.Step(3);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(w.scene().routineCount(), 0u);
}

}  // namespace
}  // namespace magnetar::testing
