// The engine: the active scene, the frame loop in its fixed order, scene loading and module hooks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/data/resources.hpp"

namespace magnetar {

struct EngineConfig {
    std::filesystem::path assetsDir;
    bool headless = true;
};

/// Progress of a scene loaded in the background. The new scene becomes active at the end of the
/// first frame in which it is ready and `allowSceneActivation` is true.
struct AsyncOperation {
    float progress = 0;  ///< 0..0.9 while loading, 0.9 while waiting for activation, 1 when done
    bool allowSceneActivation = true;
    bool isDone = false;
    std::string error;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; only one exists at a time.
    static Engine& Get();
    static Engine* Current();

    const EngineConfig& config() const { return config_; }
    bool headless() const { return config_.headless; }
    Scene& scene() { return *scene_; }
    Resources& resources() { return resources_; }

    /// One frame: time, starts, fixed steps, updates, sequences, late updates, systems, destroys, scene load.
    void Frame(float deltaSeconds);

    /// Replaces the active scene at once (start-up); false with `error` set when the file is bad.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    /// Replaces the active scene at the end of this frame.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Scene names in build order, from assets/scenes/build.json.
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(const std::string& name) const;

    /// Every scene the engine makes gets these systems (physics world, render list, ...).
    void AddSystemFactory(std::function<void(Scene&)> factory);
    /// Runs at the start of each frame, after the clock (input sampling).
    void AddFrameHook(std::function<void()> hook);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    std::unique_ptr<Scene> MakeScene(const std::string& name);
    bool BuildScene(const std::string& name, std::unique_ptr<Scene>& out, std::string& error);
    void Activate(std::unique_ptr<Scene> next);
    void HandleSceneRequests();

    EngineConfig config_;
    Resources resources_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::string> buildList_;
    std::vector<std::function<void(Scene&)>> systemFactories_;
    std::vector<std::function<void()>> frameHooks_;
    double accumulator_ = 0;
    std::string pendingLoad_;
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> built;
    };
    std::unique_ptr<PendingAsync> async_;
    bool quitRequested_ = false;
};

// ---- the surface game code uses ----

/// Clones `original` into the active scene (or the parent's scene) at a world pose.
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// Destroys an object or a component at the end of the frame, or after `delay` seconds.
void Destroy(Object* target, float delay = 0);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().scene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().scene().FindObjectsOfType<T>(includeInactive);
}

namespace SceneManager {
void LoadScene(const std::string& name);
void LoadScene(int buildIndex);
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
Scene& GetActiveScene();
}  // namespace SceneManager

namespace ResourcesApi {
GameObject* Load(std::string_view name);
}

}  // namespace magnetar
