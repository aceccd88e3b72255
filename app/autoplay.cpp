#include "autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/runner/controller_follow_finger.hpp"
#include "game/runner/player02.hpp"
#include "game/runner/track_layout.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/input/scripted_pointer.hpp"
#include "platform/services/log.hpp"
#include "platform/services/settings.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"

namespace magnetar::app {
namespace {

/// Seconds the home screen may take to offer its play button before the bot just holds the screen
/// (a scene that starts straight in the HUD waits for a touch instead).
constexpr double kNoButtonPatience = 3.0;
/// Game-time seconds between lane changes while weaving.
constexpr double kLaneSeconds = 2.5;

void ChooseLevel(int level) {
    Settings& s = Settings::Current();
    s.SetInt("Level", level);
    s.SetInt("LevelIndex", level - 1);
    s.SetInt("Session", 1);
    s.SetInt("LevelUp", 0);
}

/// The centre of the first play button a person could press now, in pointer pixels.
std::optional<Vec2> FindPlayButton(Scene& scene) {
    for (Button* b : scene.FindObjectsOfType<Button>()) {
        if (!b->IsInteractable()) continue;
        const bool plays = std::any_of(b->onClick.begin(), b->onClick.end(), [](const ClickBinding& c) { return c.method == "Play"; });
        const RectTransform* rect = b->gameObject().GetComponent<RectTransform>();
        if (!plays || !rect) continue;
        Vec3 corners[4];
        rect->GetWorldCorners(corners);
        const Vec2 centre = 0.5f * (Vec2(corners[0]) + Vec2(corners[2]));
        if (glm::distance(Vec2(corners[0]), Vec2(corners[2])) < 1.0f) continue;  // not laid out yet
        return centre;
    }
    return std::nullopt;
}

class Bot {
public:
    Bot(Engine& engine, const AutoplayOptions& options)
        : engine_(engine), options_(options), pointer_(Input::State()) {}

    /// Sets the level's progress keys and loads the game scene; false when the scene is bad.
    bool Begin(AutoplayResult& out) {
        out.level = options_.level;
        if (options_.level > 0) ChooseLevel(options_.level);
        std::string error;
        if (!engine_.LoadSceneNow(options_.scene, &error)) {
            Log::Error("autoplay: " + error);
            out.result = "failed";
            return false;
        }
        start_ = Time::time;
        return true;
    }

    /// The bot's move before a frame: true once the run has ended (`out.result` then says how).
    bool Tick(AutoplayResult& out) {
        if (auto verdict = Verdict()) {
            out.result = *verdict;
            return true;
        }
        if (out.frames >= options_.maxFrames) return true;
        Act();
        return false;
    }

    /// After a frame has run.
    void Observe(AutoplayResult& out) {
        ++out.frames;
        if (const Player02* player = Player02::MyInstance())
            out.widestSteer = std::max(out.widestSteer, std::abs(player->transform().localPosition().x));
        out.pressedPlay = out.pressedPlay || pressedPlay_;
        if (options_.afterFrame) options_.afterFrame(out.frames);
    }

    void Finish(AutoplayResult& out) {
        if (pointer_.isDown()) pointer_.Up();
        out.gameTime = Since(start_);
        if (const Player02* player = Player02::MyInstance()) out.finalCount = player->magnetCount;
        if (const GameManager* gm = GameManager::Instance(); gm && gm->levelManager) out.level = gm->levelManager->GetLevel();
    }

    AutoplayResult Run() {
        AutoplayResult out;
        if (!Begin(out)) return out;
        while (!Tick(out)) {
            engine_.Frame(options_.frameSeconds);
            Observe(out);
        }
        Finish(out);
        return out;
    }

private:
    enum class Phase { Home, Tapping, AfterTap, Steering };

    std::optional<std::string> Verdict() {
        const GameManager* gm = GameManager::Instance();
        if (gm && gm->gameState == GameState::GameOver) return "failed";
        if (gm && gm->gameState == GameState::Completed) return "completed";
        if (options_.untilArena && ReachedArena()) return "completed";
        return std::nullopt;
    }

    bool ReachedArena() const {
        const Player02* player = Player02::MyInstance();
        const TrackLayout* track = FindObjectOfType<TrackLayout>();
        return player && track && player->transform().position().z >= track->ArenaEntryZ();
    }

    double Since(double t) const { return Time::time - t; }
    float Width() const { return static_cast<float>(Input::screenWidth()); }
    float Height() const { return static_cast<float>(Input::screenHeight()); }
    Vec2 Rest() const { return {0.5f * Width(), 0.3f * Height()}; }

    void Act() {
        const GameManager* gm = GameManager::Instance();
        const GameState state = gm ? gm->gameState : GameState::Start;
        switch (phase_) {
            case Phase::Home: return Home(state);
            case Phase::Tapping: return Tapping();
            case Phase::AfterTap: return AfterTap(state);
            case Phase::Steering: return Steer(state);
        }
    }

    void Home(GameState state) {
        if (state == GameState::Play) return BeginSteering();
        if (auto button = FindPlayButton(engine_.scene())) {
            // Give the button's entrance a few frames, as a person would before pressing.
            if (++buttonSeen_ < 10) return;
            pointer_.Down(*button);
            phaseStart_ = Time::time;
            tapFrames_ = 0;
            phase_ = Phase::Tapping;
            return;
        }
        if (Since(start_) >= kNoButtonPatience) BeginSteering();
    }

    void Tapping() {
        if (++tapFrames_ < 3) return;
        pointer_.Up();
        phaseStart_ = Time::time;
        phase_ = Phase::AfterTap;
    }

    void AfterTap(GameState state) {
        if (state == GameState::Play) {
            pressedPlay_ = true;
            return BeginSteering();
        }
        if (Since(phaseStart_) > 1.0) {  // the press did not take: look for the button again
            buttonSeen_ = 0;
            phase_ = Phase::Home;
        }
    }

    void BeginSteering() {
        pointer_.Down(Rest());
        phase_ = Phase::Steering;
        laneStart_ = Time::time;
    }

    /// Holds the finger down and drags it so the indicator heads for the chosen lane; lifts and
    /// puts the finger back in the middle when the drag would leave the screen.
    void Steer(GameState state) {
        if (!pointer_.isDown()) return pointer_.Down(Rest());
        if (state != GameState::Play) return;
        const ControllerFollowFinger* steer = FindObjectOfType<ControllerFollowFinger>();
        if (!steer || !steer->indicatorChild || steer->moveStepUnit.x == 0) return;
        const float indicatorX = steer->indicatorChild->transform().localPosition().x;
        const float units = TargetX(*steer) - indicatorX;
        float pixels = units * Width() / steer->moveStepUnit.x;
        pixels = std::clamp(pixels, -0.03f * Width(), 0.03f * Width());  // a finger's pace, not a jump
        const Vec2 next = pointer_.position() + Vec2(pixels, 0);
        if (next.x < 0.04f * Width() || next.x > 0.96f * Width()) return pointer_.Up();  // re-grab next frame
        pointer_.MoveTo(next);
    }

    /// Away from the rails for now: weave between the middle and two lanes well inside them.
    float TargetX(const ControllerFollowFinger& steer) {
        const TrackLayout* track = FindObjectOfType<TrackLayout>();
        const float half = track ? track->halfWidth : std::abs(steer.moveRange.x);
        const float lane = std::max(0.0f, std::min(0.35f * half, std::abs(steer.moveRange.x) - 0.5f));
        if (Since(laneStart_) >= kLaneSeconds) {
            laneStart_ = Time::time;
            lane_ = (lane_ + 1) % 4;
        }
        static constexpr float kPattern[4] = {0, 1, 0, -1};
        return kPattern[lane_] * lane;
    }

    Engine& engine_;
    const AutoplayOptions& options_;
    ScriptedPointer pointer_;
    Phase phase_ = Phase::Home;
    double start_ = 0, phaseStart_ = 0, laneStart_ = 0;
    int buttonSeen_ = 0, tapFrames_ = 0, lane_ = 0;
    bool pressedPlay_ = false;
};

}  // namespace

std::string AutoplayResult::ToJson() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, R"({"result": "%s", "level": %d, "gameTime": %.3f, "finalCount": %d, "frames": %ld})",
                  result.c_str(), level, gameTime, finalCount, frames);
    return buf;
}

AutoplayResult RunAutoplay(Engine& engine, const AutoplayOptions& options) { return Bot(engine, options).Run(); }

bool WatchAutoplay(Engine& engine, const AutoplayOptions& options, std::function<void(const AutoplayResult&)> onEnd) {
    struct Watch {
        AutoplayOptions options;
        std::unique_ptr<Bot> bot;
        AutoplayResult out;
        bool ticked = false, done = false;
    };
    auto w = std::make_shared<Watch>();
    w->options = options;
    w->bot = std::make_unique<Bot>(engine, w->options);
    if (!w->bot->Begin(w->out)) {
        onEnd(w->out);
        return false;
    }
    // The window loop owns the frames: the bot moves at the start of each one, as a finger would.
    engine.AddFrameHook([w, &engine, onEnd = std::move(onEnd)] {
        if (w->done) return;
        if (w->ticked) w->bot->Observe(w->out);
        w->ticked = true;
        if (!w->bot->Tick(w->out)) return;
        w->done = true;
        w->bot->Finish(w->out);
        onEnd(w->out);
        engine.RequestQuit();
    });
    return true;
}

}  // namespace magnetar::app
