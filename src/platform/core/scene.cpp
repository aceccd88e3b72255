// Scene: lifecycle bookkeeping, per-frame phases, timed sequences and deferred destruction.
#include "platform/core/scene.hpp"

#include <algorithm>

#include "platform/core/routine_state.hpp"
#include "platform/core/time.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {
// Owns a scene's objects and takes their components through awake, enable, start, per-frame hooks,
// disable and destroy. Register queues a new component for RunStarts, which then files it in the
// lists that RunList walks. Callbacks may add, disable or destroy things during a walk, so removal
// from a list leaves a null entry, flags are tested again after callbacks, and Destroy just queues
// work for FlushDestroys. Clones are built as whole trees before MakeLive lets their callbacks
// run.
constexpr double kTimeEpsilon = 1e-6;  // frame times are sums of float deltas
// Entry l is the hook behind lists_[l] and listIndex_[l], so the order must agree with the List
// values.
constexpr uint32_t kListHooks[3] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate};

bool Has(const Component& c, uint32_t hook) { return (c.type().hooks & hook) != 0; }
}  // namespace

Scene::Scene(std::string name, int buildIndex, bool templateStore)
    : name_(std::move(name)), buildIndex_(buildIndex), templateStore_(templateStore) {}

Scene::~Scene() { Unload(); }

GameObject* Scene::NewObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* go = owned.get();
    // The object remembers its place in objects_, which lets DeleteTree remove it without a
    // search.
    go->index_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    } else {
        roots_.push_back(go);
    }
    return go;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject* go = NewObject(std::move(name), parent);
    if (!templateStore_) MakeLive(*go);
    return go;
}

// The whole tree is marked live before the first callback, so a component added to any active node
// by an Awake wakes at once. A tree with an inactive root stays silent until it is activated.
// Template stores never get past the first line.
void Scene::MakeLive(GameObject& root) {
    if (templateStore_) return;
    for (GameObject* go : root.SelfAndDescendants()) go->live_ = true;
    if (root.activeInHierarchy_) Activate(root);
}

void Scene::Activate(GameObject& root) {
    // Parent before children; a component added during a callback wakes through AddComponent itself.
    std::vector<GameObject*> order{&root};
    // The visiting order is fixed before callbacks run. A child switched off itself is left out
    // together with everything below it.
    for (size_t i = 0; i < order.size(); ++i)
        for (Transform* c : order[i]->transform_.children_)
            if (c->gameObject().activeSelf_) order.push_back(&c->gameObject());
    for (GameObject* go : order) {
        // An earlier callback in this loop may have deactivated this object or begun its
        // destruction.
        if (!go->activeInHierarchy_ || go->destroying_) continue;
        // Uses an index because Awake or OnEnable can add components to this same object and
        // reallocate the vector.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            if (c.destroying_) continue;
            // awoken_ stays set across deactivation, so switching an object back on runs OnEnable
            // without a second Awake.
            if (!c.awoken_) {
                c.awoken_ = true;
                if (Has(c, kHookAwake)) c.Awake();
            }
            // Awake may have disabled the component or its object, so the state is read again.
            if (c.enabled_ && !c.registered_ && go->activeInHierarchy_) {
                Register(c);
                if (Has(c, kHookOnEnable)) c.OnEnable();
            }
        }
    }
}

void Scene::Deactivate(GameObject& root) {
    for (GameObject* go : root.SelfAndDescendants()) {
        // An earlier OnDisable may have switched this part of the tree back on.
        if (go->activeInHierarchy_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            StopRoutinesOf(c);
            // Objects that were already inactive have nothing registered and get no second
            // OnDisable. Unregistering before the callback also guards against a repeat if
            // OnDisable changes the active state again.
            if (c.registered_) {
                Unregister(c);
                if (Has(c, kHookOnDisable)) c.OnDisable();
            }
        }
    }
}

void Scene::Register(Component& c) {
    c.registered_ = true;
    // An unstarted component waits in the queue, so its Start comes before its first update. One
    // that has started goes straight back to the lists when enabled again.
    if (!c.started_)
        startQueue_.push_back(Ref<Component>(&c));
    else
        AddToLists(c);
}

void Scene::AddToLists(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (!Has(c, kListHooks[l]) || c.listIndex_[l] >= 0) continue;
        c.listIndex_[l] = static_cast<int32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
}

void Scene::Unregister(Component& c) {
    c.registered_ = false;
    for (int l = 0; l < 3; ++l) {
        if (c.listIndex_[l] < 0) continue;
        // The entry is blanked, not erased, because RunList may be walking this list and other
        // components hold indices into it. RunList closes the gap later.
        lists_[l][static_cast<size_t>(c.listIndex_[l])] = nullptr;
        c.listIndex_[l] = -1;
        listDirty_[l] = true;
    }
}

void Scene::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        // Start can enable more components, which queue up again. Swapping keeps this batch
        // stable, and the outer loop starts the newcomers in the same frame.
        batch.swap(startQueue_);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.Get();
            // A component may have been deleted or disabled since it was queued. Disabling and
            // enabling it before its start queues it twice, and started_ rejects the second entry.
            if (!c || !c->registered_ || c->started_) continue;
            c->started_ = true;
            if (Has(*c, kHookStart)) c->Start();
            // A component that disabled itself in Start stays out of the lists until it is enabled
            // again.
            if (c->registered_) AddToLists(*c);
        }
    }
}

void Scene::RunList(List which, void (Component::*hook)()) {
    auto& list = lists_[which];
    const size_t n = list.size();  // components added during the loop wait for the next frame
    for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) (c->*hook)();
    if (!listDirty_[which]) return;
    size_t out = 0;
    // Closes gaps in order and updates each stored index: [A, null, C] becomes [A, C], with C
    // moving from 2 to 1. The scan covers the whole list, so components added during the loop are
    // kept.
    for (Component* c : list) {
        if (!c) continue;
        c->listIndex_[which] = static_cast<int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
    listDirty_[which] = false;
}

void Scene::RunFixedUpdates() { RunList(kFixedList, &Component::FixedUpdate); }
void Scene::RunUpdates() { RunList(kUpdateList, &Component::Update); }
void Scene::RunLateUpdates() { RunList(kLateList, &Component::LateUpdate); }

void Scene::RunSystemsFixedStep(float dt) {
    for (auto& s : systems_) s->FixedStep(dt);
}
void Scene::RunSystemsEndOfFrame() {
    for (auto& s : systems_) s->EndOfFrame();
}

// ---- timed sequences ----

uint32_t Scene::StartRoutine(Component& owner, Coroutine routine) {
    // The scene owns the coroutine frame from here and must destroy it on each path out.
    Coroutine::Handle h = routine.Release();
    if (!h) return 0;
    GameObject& go = owner.gameObject();
    // Sequences run only for owners that are live and active; a refused one returns id 0.
    if (!go.live_ || !go.activeInHierarchy_ || go.destroying_ || templateStore_) {
        h.destroy();
        return 0;
    }
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    // Skips 0 when the counter wraps, because 0 means that nothing was started.
    if (nextRoutineId_ == 0) nextRoutineId_ = 1;
    state->owner.Set(&owner);
    state->root = h;
    state->leaf = h;
    // Stays valid if the sequence starts others and routines_ grows, since the vector holds
    // pointers to the records.
    RoutineState& s = *state;
    routines_.push_back(std::move(state));
    uint32_t id = s.id;
    // Runs the sequence up to its first wait before StartRoutine returns.
    ResumeRoutine(s);
    return id;
}

void Scene::ResumeRoutine(RoutineState& s) {
    // A sequence may start another while running, so the outer one is restored afterwards.
    RoutineState* previous = CurrentRoutine();
    SetCurrentRoutine(&s);
    s.running = true;
    // Cleared before resuming, so that the next await records a fresh wait.
    s.wait = RoutineState::Wait::None;
    s.leaf.resume();
    s.running = false;
    SetCurrentRoutine(previous);
    // A coroutine frame can't be destroyed while it is executing. A stop request made from inside
    // just sets `stopped`, and the frame is released here once control is back.
    if (s.root.done() || s.stopped) {
        s.root.destroy();
        s.dead = true;
    }
}

void Scene::RunRoutines() {
    // Sequences started during this pass have already run to their first wait, so they are left
    // for a later frame. Dead records are erased after the loop to keep the indices steady.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines_[i];
        if (s.dead || s.stopped || s.running) continue;
        if (Time::frameCount <= s.frame) continue;  // never in the frame that started the wait
        // The tolerance absorbs rounding in the clock: a wait until 2.0 is over at 1.9999995.
        bool ready = s.wait == RoutineState::Wait::Frame ||
                     (s.wait == RoutineState::Wait::Seconds && Time::time + kTimeEpsilon >= s.until) ||
                     (s.wait == RoutineState::Wait::Until && (!s.condition || s.condition()));
        // The condition may itself have stopped this sequence and destroyed its frame, so the
        // flags are checked again.
        if (ready && !s.dead && !s.stopped) ResumeRoutine(s);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) { return s->dead; });
}

void Scene::StopRoutine(uint32_t id) {
    for (auto& s : routines_) {
        if (s->id != id || s->dead) continue;
        s->stopped = true;
        if (!s->running) {
            s->root.destroy();
            s->dead = true;
        }
    }
}

void Scene::StopRoutinesOf(const Component& owner) {
    for (auto& s : routines_) {
        // Both numbers are compared, because a slot can be reused by a later object.
        if (s->dead || s->owner.slot != owner.Slot() || s->owner.generation != owner.Generation()) continue;
        s->stopped = true;
        if (!s->running) {
            s->root.destroy();
            s->dead = true;
        }
    }
}

size_t Scene::routineCount() const {
    // Dead records stay in the vector until RunRoutines erases them, so they are left out of the
    // count.
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->dead; }));
}

// ---- destruction ----

void Scene::Destroy(Object* target, float delay) {
    if (!target || templateStore_) return;
    // An object destroyed without delay is flagged at once so destroyPending can report it. A
    // delayed request sets no flag.
    if (delay <= 0)
        if (auto* go = dynamic_cast<GameObject*>(target)) go->destroyRequested_ = true;
    PendingDestroy p;
    // Stores a handle, not a pointer: if the target is deleted before it is due, or was queued
    // twice, the handle reads as null and the entry is skipped.
    p.target.Set(target);
    p.due = Time::time + std::max(0.0f, delay);
    destroyQueue_.push_back(p);
}

void Scene::FlushDestroys() {
    // Callbacks may destroy more; those due now go in the same flush (bounded against endless chains).
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        std::vector<PendingDestroy> due;
        // Moves the due entries to the back, keeping request order. At time 2, due times 5, 1, 9,
        // 1 become 5, 9 | 1, 1.
        auto split = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                           [](const PendingDestroy& p) { return p.due > Time::time + kTimeEpsilon; });
        due.assign(split, destroyQueue_.end());
        // The queue must be settled before callbacks run, as they can push new requests and
        // invalidate `split`.
        destroyQueue_.erase(split, destroyQueue_.end());
        if (due.empty()) break;
        for (const PendingDestroy& p : due) {
            Object* o = p.target.GetObject();
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyTreeNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
}

void Scene::Teardown(GameObject& go) {
    // Children first, in reverse order; then this object's components.
    auto children = go.transform_.children_;
    // Works on a copy of the child list, since callbacks may change the real one. No object is
    // deleted in this pass, so the tree still exists while its OnDestroy callbacks run.
    for (auto it = children.rbegin(); it != children.rend(); ++it) Teardown((*it)->gameObject());
    for (size_t i = go.components_.size(); i-- > 0;) {
        Component& c = *go.components_[i];
        StopRoutinesOf(c);
        if (c.registered_) {
            Unregister(c);
            if (go.live_ && Has(c, kHookOnDisable)) c.OnDisable();
        }
        // OnDestroy goes only to components whose Awake stage was reached. Clearing awoken_
        // afterwards prevents a second call.
        if (c.awoken_ && Has(c, kHookOnDestroy)) c.OnDestroy();
        c.awoken_ = false;
    }
}

void Scene::DestroyTreeNow(GameObject& go) {
    if (go.destroying_) return;
    // Marked before any callback, so that SetActive, AddComponent or StartRoutine on a dying
    // object can't bring it back to life, and a nested destroy of the same object returns early.
    for (GameObject* g : go.SelfAndDescendants()) g->destroying_ = true;
    Teardown(go);
    DeleteTree(&go);
}

void Scene::DeleteTree(GameObject* go) {
    // Unlinks the tree from its parent or the root list first. During Unload the roots have
    // already been moved out, so there is nothing to remove.
    if (Transform* p = go->transform_.parent_)
        p->DetachChild(&go->transform_);
    else if (!unloading_)
        RemoveRoot(go);
    std::vector<GameObject*> all = go->SelfAndDescendants();
    // Goes backwards through a parent-first list, so children are deleted before their parents.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) StopRoutinesOf(*c);
        size_t idx = g->index_;
        // Fills the hole with the last object: removing B from [A, B, C, D] puts D at index 1, and
        // its index_ must follow.
        if (idx + 1 != objects_.size()) {
            std::swap(objects_[idx], objects_.back());
            objects_[idx]->index_ = idx;
        }
        objects_.pop_back();  // deletes g and its components
    }
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    GameObject& go = c.gameObject();
    // Set before the callbacks, so GetComponent passes this component by and a repeated destroy
    // does nothing.
    c.destroying_ = true;
    StopRoutinesOf(c);
    if (c.registered_) {
        Unregister(c);
        if (Has(c, kHookOnDisable)) c.OnDisable();
    }
    if (c.awoken_ && Has(c, kHookOnDestroy)) c.OnDestroy();
    // Searched after the callbacks, because they may have changed the component list.
    auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != go.components_.end()) go.components_.erase(it);
}

void Scene::DiscardUnbuilt(GameObject* root) {
    // Skips Teardown, so a tree that was never made live gets no callbacks.
    if (root) DeleteTree(root);
}

// Runs twice for a replaced scene, once from Engine::Activate and once from the destructor; the
// second call finds the containers empty.
void Scene::Unload() {
    for (auto& s : systems_) s->OnUnload();
    // Teardown callbacks may create objects; keep going until the scene is empty.
    for (int round = 0; round < 16 && !objects_.empty(); ++round) {
        // Objects made by teardown callbacks land in roots_ again and go in the next round.
        std::vector<GameObject*> roots = std::move(roots_);
        // A moved-from vector has no guaranteed contents, so it is emptied explicitly before
        // callbacks add new roots.
        roots_.clear();
        for (GameObject* r : roots) {
            if (r->destroying_) continue;
            for (GameObject* g : r->SelfAndDescendants()) g->destroying_ = true;
            Teardown(*r);
        }
        unloading_ = true;
        // Deletion waits until the callbacks of all these roots have run, so one root's OnDestroy
        // can still reach another.
        for (GameObject* r : roots) DeleteTree(r);
        unloading_ = false;
    }
    for (auto& s : routines_)
        if (!s->dead && !s->running) {
            s->root.destroy();
            s->dead = true;
        }
    routines_.clear();
    destroyQueue_.clear();
    startQueue_.clear();
    for (auto& l : lists_) l.clear();
    systems_.clear();
}

// ---- queries ----

void Scene::AddRoot(GameObject* go) { roots_.push_back(go); }

void Scene::RemoveRoot(GameObject* go) {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    // Erases in place so the remaining roots keep their order, which Find relies on.
    if (it != roots_.end()) roots_.erase(it);
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    // A path starts at a root: "Ship/Gun/Barrel" looks for a root "Ship" and asks its transform
    // for "Gun/Barrel". Roots may share a name, so a failed match moves on to the next.
    if (nameOrPath.find('/') != std::string_view::npos) {
        size_t slash = nameOrPath.find('/');
        std::string_view first = nameOrPath.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name != first) continue;
            if (Transform* t = r->transform().Find(nameOrPath.substr(slash + 1)))
                if (t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
        return nullptr;
    }
    // Pushed in reverse so that the stack yields roots and siblings in their own order, depth
    // first. The first match in that order wins.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skipping an inactive object also skips its subtree, since its children are never pushed.
        if (!g->activeInHierarchy()) continue;
        if (g->name == nameOrPath) return g;
        const auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

// Results come in the same depth-first order as Find, and inactive subtrees are left out.
std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy()) continue;
        if (g->tag == tag) out.push_back(g);
        const auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return out;
}

// ---- cloning ----

GameObject* Scene::CloneTree(const GameObject& src, Transform* parent, CloneContext& ctx,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject* dst = NewObject(src.name, parent);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->activeSelf_ = src.activeSelf_;
    // NewObject assumed the object was switched on; this recomputes the state from the copied
    // flag.
    dst->activeInHierarchy_ = src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    dst->transform_.Touch();
    ctx.Add(&src, dst);
    ctx.Add(&src.transform_, &dst->transform_);
    for (const auto& c : src.components_) {
        // A component already being destroyed isn't carried into the copy.
        if (c->destroying_) continue;
        std::unique_ptr<Component> copy = c->type().create();
        copy->gameObject_ = dst;
        copy->type_ = &c->type();
        // The enabled flag is copied directly, without callbacks; MakeLive acts on it later.
        copy->enabled_ = c->enabled_;
        ctx.Add(c.get(), copy.get());
        pairs.emplace_back(c.get(), copy.get());
        dst->components_.push_back(std::move(copy));
    }
    for (Transform* child : src.transform_.children_) CloneTree(child->gameObject(), &dst->transform_, ctx, pairs);
    return dst;
}

GameObject* Scene::CloneUnbuilt(const GameObject& original, Transform* parent) {
    CloneContext ctx;
    ctx.map.reserve(128);
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* root = CloneTree(original, parent, ctx, pairs);
    ctx.Seal();
    // Fields are copied only when the whole tree is in ctx, so a reference to an object later in
    // the tree can already be matched to its copy.
    for (auto& [s, d] : pairs) CloneFields(s, d, s->type().fields, ctx);
    return root;
}

// Under a parent the clone keeps the original's local pose. Without one, the world pose is used: a
// child at (1, 0, 0) below an unrotated, unscaled parent at (10, 0, 0) yields a root at (11, 0,
// 0).
GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* root = CloneUnbuilt(original, parent);
    if (!parent) {
        // A root clone of a child keeps the original's world pose.
        root->transform_.localPosition_ = original.transform_.position();
        root->transform_.localRotation_ = original.transform_.rotation();
        root->transform_.localScale_ = original.transform_.lossyScale();
    }
    MakeLive(*root);
    return root;
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* root = CloneUnbuilt(original, parent);
    // The pose is set before MakeLive, so Awake and OnEnable see the final position. Scale keeps
    // the original's local value, unlike in the overload above.
    root->transform_.SetPosition(position);
    root->transform_.SetRotation(rotation);
    MakeLive(*root);
    return root;
}

}  // namespace magnetar
