// The scene: owns every game object, runs the per-frame phases, timed sequences and deferred destruction.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.hpp"

namespace magnetar {

struct RoutineState;

/// Per-scene service of an engine module (physics world, render list). Created with the scene.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// One fixed step, after every component's FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}
    /// After LateUpdate: draw, or anything that wants the settled frame.
    virtual void EndOfFrame() {}
    /// Before the scene's objects are torn down.
    virtual void OnUnload() {}
};

class Scene {
public:
    Scene(std::string name, int buildIndex, bool templateStore = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    /// The resource store holds templates: never live, never ticked.
    bool isTemplateStore() const { return templateStore_; }

    /// A new empty object, live at once (its components wake as they are added).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Clones a whole tree with its field values; references inside the tree point to the copies.
    /// Position and rotation are world values. Active copies wake before this returns.
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    /// Clone keeping the original's local pose under `parent` (or its world pose at the root).
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    /// Deferred to the end of the frame, or of `delay` seconds of game time; harmless twice or on the dead.
    void Destroy(Object* target, float delay = 0);

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    /// First object active in the hierarchy with this name, or with this slash path from a root.
    GameObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : roots_)
            for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

    void AddSystem(std::unique_ptr<SceneSystem> system) { systems_.push_back(std::move(system)); }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Frame phases, called by the engine in this order.
    void RunStarts();
    void RunFixedUpdates();
    void RunSystemsFixedStep(float dt);
    void RunUpdates();
    void RunRoutines();
    void RunLateUpdates();
    void RunSystemsEndOfFrame();
    void FlushDestroys();
    /// Destroys every object with its callbacks and ends all sequences.
    void Unload();

    // Building blocks for loaders.
    /// An object that is not live yet: no lifecycle until MakeLive on its root.
    GameObject* NewObject(std::string name, Transform* parent);
    /// Marks a built tree live and wakes it if active.
    void MakeLive(GameObject& root);
    /// A copy of a tree with its fields, not live yet; Instantiate is this plus MakeLive.
    GameObject* CloneUnbuilt(const GameObject& original, Transform* parent);
    /// Destroys a tree at once without callbacks (a half-built tree after a load error).
    void DiscardUnbuilt(GameObject* root);

    // Used by GameObject and Component.
    uint32_t StartRoutine(Component& owner, Coroutine routine);
    void StopRoutine(uint32_t id);
    void StopRoutinesOf(const Component& owner);
    size_t routineCount() const;
    void Activate(GameObject& go);    // wakes and enables components of a live object now active
    void Deactivate(GameObject& go);  // disables components of a live object now inactive
    void Register(Component& c);
    void Unregister(Component& c);
    void AddRoot(GameObject* go);
    void RemoveRoot(GameObject* go);

private:
    enum List { kUpdateList, kLateList, kFixedList };
    void AddToLists(Component& c);
    void RunList(List which, void (Component::*hook)());
    void Teardown(GameObject& go);
    void DestroyComponentNow(Component& c);
    void DestroyTreeNow(GameObject& go);
    void DeleteTree(GameObject* go);
    void ResumeRoutine(RoutineState& s);
    GameObject* CloneTree(const GameObject& src, Transform* parent, CloneContext& ctx,
                          std::vector<std::pair<const Component*, Component*>>& pairs);

    std::string name_;
    int buildIndex_;
    bool templateStore_;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Component*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    struct PendingDestroy {
        RefBase target;
        double due;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    uint32_t nextRoutineId_ = 1;
    std::vector<std::unique_ptr<SceneSystem>> systems_;

    friend class GameObject;
};

}  // namespace magnetar
