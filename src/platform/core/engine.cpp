// The frame loop and scene management.
#include "platform/core/engine.hpp"

#include <algorithm>

#include "platform/core/time.hpp"
#include "platform/data/loader.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {
// Runs the game one frame at a time and swaps scenes between frames. Frame advances the clock,
// walks the active scene through its phases in a fixed order, and handles scene requests last.
// LoadScene and LoadSceneAsync just record a request for HandleSceneRequests, while LoadSceneNow
// acts at once. Each route fills a separate scene in BuildScene and then hands it to Activate, so
// a failed load leaves the active scene running.
Engine* g_engine = nullptr;
// With the starting step of 0.02 s, one frame simulates at most 0.1 s of fixed time.
constexpr int kMaxFixedStepsPerFrame = 5;
}  // namespace

// resources_ reads config_.assetsDir, not the moved-from parameter, so config_ must stay declared
// before resources_. The clock is static and is reset here so a later engine doesn't inherit old
// times.
Engine::Engine(EngineConfig config) : config_(std::move(config)), resources_(config_.assetsDir) {
    g_engine = this;
    Time::deltaTime = 0;
    Time::time = 0;
    Time::frameCount = 0;
    Time::fixedDeltaTime = 0.02f;
    if (auto text = resources_.ReadText("scenes/build", ".json")) {
        Json doc;
        std::string error;
        if (ParseJson(*text, "scenes/build.json", doc, error) && doc.is_object() && doc.contains("scenes") &&
            doc["scenes"].is_array()) {
            // Entries that aren't strings are skipped and take no index: ["A", 3, "B"] gives "B"
            // index 1.
            for (const Json& s : doc["scenes"])
                if (s.is_string()) buildList_.push_back(s.get<std::string>());
        } else {
            Log::Error(error.empty() ? "scenes/build.json: expected {\"scenes\": [names]}" : error);
        }
    }
    // scene_ must never be null from here on, because Frame and AddSystemFactory dereference it
    // without a check.
    scene_ = MakeScene("Empty");
}

// The scenes go while g_engine is still set, since Engine::Get() would terminate if a teardown
// callback called it later.
Engine::~Engine() {
    async_.reset();
    scene_.reset();
    if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::Get() {
    if (!g_engine) std::terminate();  // game code running without an engine is a programming error
    return *g_engine;
}
Engine* Engine::Current() { return g_engine; }

// The first match wins for a repeated name. -1 means unlisted, which doesn't stop the scene from
// being loaded by name.
int Engine::BuildIndexOf(const std::string& name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

// The current scene gets the system at once; MakeScene replays the stored factories, in order, for
// later ones.
void Engine::AddSystemFactory(std::function<void(Scene&)> factory) {
    factory(*scene_);
    systemFactories_.push_back(std::move(factory));
}

void Engine::AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

std::unique_ptr<Scene> Engine::MakeScene(const std::string& name) {
    auto s = std::make_unique<Scene>(name, BuildIndexOf(name));
    for (auto& f : systemFactories_) f(*s);
    return s;
}

// Fills `out` only on success. On a load error the half-filled scene is dropped with `next`.
bool Engine::BuildScene(const std::string& name, std::unique_ptr<Scene>& out, std::string& error) {
    auto path = resources_.Resolve("scenes/" + name, ".json");
    if (!path) {
        error = "scene name refused: \"" + name + "\"";
        return false;
    }
    if (!std::filesystem::exists(*path)) {
        error = "no scene named \"" + name + "\" (" + path->string() + ")";
        return false;
    }
    auto next = MakeScene(name);
    LoadOutcome built = LoadObjectsFile(*path, false, *next, &resources_);
    if (!built.ok()) {
        error = built.error;
        return false;
    }
    out = std::move(next);
    return true;
}

// The old scene stays in scene_ while it unloads. The new one must be in place before MakeLive, so
// that an Awake which instantiates without a parent adds to the new scene.
void Engine::Activate(std::unique_ptr<Scene> next) {
    scene_->Unload();
    scene_ = std::move(next);
    // Iterates over a copy, because an Awake can create roots and grow the scene's own list.
    std::vector<GameObject*> roots = scene_->roots();
    for (GameObject* r : roots) scene_->MakeLive(*r);
}

bool Engine::LoadSceneNow(const std::string& name, std::string* error) {
    std::unique_ptr<Scene> next;
    std::string err;
    if (!BuildScene(name, next, err)) {
        Log::Error(err);
        if (error) *error = err;
        return false;
    }
    Activate(std::move(next));
    return true;
}

// The last request in a frame wins. An empty name means nothing is pending.
void Engine::LoadScene(const std::string& name) { pendingLoad_ = name; }

void Engine::LoadScene(int buildIndex) {
    // A bad index leaves an earlier pending request in place.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("no scene at build index " + std::to_string(buildIndex));
        return;
    }
    pendingLoad_ = buildList_[static_cast<size_t>(buildIndex)];
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    // Replaces an earlier background request, along with any scene already built for it.
    async_ = std::make_unique<PendingAsync>();
    async_->name = name;
    async_->op = std::make_shared<AsyncOperation>();
    return async_->op;
}

// A background load spans at least two frames: one call builds the scene and sets progress to 0.9,
// and a later one activates it.
void Engine::HandleSceneRequests() {
    if (!pendingLoad_.empty()) {
        // Cleared before loading, so a LoadScene made by an Awake in the new scene survives for
        // the next frame.
        std::string name = std::exchange(pendingLoad_, {});
        async_.reset();  // a direct load wins over one in the background
        LoadSceneNow(name);
        return;
    }
    if (!async_) return;
    AsyncOperation& op = *async_->op;
    if (!async_->built) {
        std::string err;
        if (!BuildScene(async_->name, async_->built, err)) {
            Log::Error(err);
            op.error = err;
            op.isDone = true;
            async_.reset();
            return;
        }
        op.progress = 0.9f;
        return;  // ready; activation waits for a later frame and the gate
    }
    if (!op.allowSceneActivation) return;
    // Taken out of async_ first, so callbacks in Activate can file a new request. `pending` also
    // keeps `op` alive for the two writes below.
    auto pending = std::move(async_);
    Activate(std::move(pending->built));
    op.progress = 1.0f;
    op.isDone = true;
}

void Engine::Frame(float deltaSeconds) {
    // 1. time and input
    float dt = std::clamp(deltaSeconds, 0.0f, Time::kMaxDelta);
    ++Time::frameCount;
    Time::deltaTime = dt;
    Time::time += dt;
    for (auto& h : frameHooks_) h();
    // 2. starts of everything enabled since the last frame
    scene_->RunStarts();
    // 3. fixed steps
    accumulator_ += dt;
    const float fixed = Time::fixedDeltaTime;
    int steps = 0;
    // The small tolerance stops rounding from delaying a step that is due. A 0.05 s frame with a
    // 0.02 s step runs two steps and carries over 0.01 s.
    while (accumulator_ + 1e-7 >= fixed && steps < kMaxFixedStepsPerFrame) {
        // Fixed callbacks read the step length from deltaTime; the frame's own value is put back
        // after the loop.
        Time::deltaTime = fixed;
        scene_->RunFixedUpdates();
        scene_->RunSystemsFixedStep(fixed);
        accumulator_ -= fixed;
        ++steps;
    }
    // Drops backlog after a slow frame: 0.25 s stored leaves 0.15 s after five steps, cut here to
    // 0.02 s.
    if (steps == kMaxFixedStepsPerFrame) accumulator_ = std::min<double>(accumulator_, fixed);
    Time::deltaTime = dt;
    // 4. updates, sequences, late updates
    scene_->RunUpdates();
    scene_->RunRoutines();
    scene_->RunLateUpdates();
    // 5. render and end of frame
    scene_->RunSystemsEndOfFrame();
    scene_->FlushDestroys();
    // Comes last so that a LoadScene call can't replace the scene in the middle of a phase.
    HandleSceneRequests();
}

// ---- game-facing surface ----

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // The parent's scene takes precedence, so the clone and its parent share an owner.
    Scene& s = parent ? parent->gameObject().scene() : Engine::Get().scene();
    return s.Instantiate(original, position, rotation, parent);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Scene& s = parent ? parent->gameObject().scene() : Engine::Get().scene();
    return s.Instantiate(original, parent);
}

// A Transform can't be removed alone, so naming one destroys its whole GameObject.
void Destroy(Object* target, float delay) {
    if (!target) return;
    if (auto* go = dynamic_cast<GameObject*>(target))
        go->scene().Destroy(go, delay);
    else if (auto* c = dynamic_cast<Component*>(target))
        c->gameObject().scene().Destroy(c, delay);
    else if (auto* t = dynamic_cast<Transform*>(target))
        t->gameObject().scene().Destroy(&t->gameObject(), delay);
}

namespace SceneManager {
void LoadScene(const std::string& name) { Engine::Get().LoadScene(name); }
void LoadScene(int buildIndex) { Engine::Get().LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) { return Engine::Get().LoadSceneAsync(name); }
Scene& GetActiveScene() { return Engine::Get().scene(); }
}  // namespace SceneManager

namespace ResourcesApi {
GameObject* Load(std::string_view name) { return Engine::Get().resources().LoadTemplate(name); }
}  // namespace ResourcesApi

}  // namespace magnetar
