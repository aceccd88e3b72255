// GameObject: activation and components.
#include "platform/core/game_object.hpp"

#include "platform/core/scene.hpp"

namespace magnetar {

// Attaches components to a node and keeps its effective active state in step with its ancestors.
// SetActive and OnParentChanged both end in RefreshActive, which settles the flags of the subtree
// and then has the scene run the callbacks. AddComponent wakes a new component itself when the
// object is already live and active; otherwise Scene::Activate does so later.
GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

Component* GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> owned = type.create();
    Component* c = owned.get();
    c->gameObject_ = this;
    c->type_ = &type;
    components_.push_back(std::move(owned));
    if (live_ && !destroying_ && activeInHierarchy_) {
        c->awoken_ = true;
        if (type.hooks & kHookAwake) c->Awake();
        // Tested again because Awake may have disabled the component, deactivated the object or
        // already caused registration.
        if (c->enabled_ && !c->registered_ && activeInHierarchy_ && !c->destroying_) {
            scene_->Register(*c);
            if (type.hooks & kHookOnEnable) c->OnEnable();
        }
    }
    return c;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(activeInHierarchy_);
}

std::vector<GameObject*> GameObject::SelfAndDescendants() {
    std::vector<GameObject*> all{this};
    // Uses an index because the vector grows as it is walked, giving breadth-first order.
    for (size_t i = 0; i < all.size(); ++i)
        for (Transform* c : all[i]->transform_.children()) all.push_back(&c->gameObject());
    return all;
}

bool GameObject::destroyPending() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (t->gameObject().destroyRequested_ || t->gameObject().destroying_) return true;
    return false;
}

void GameObject::OnParentChanged() { RefreshActive(activeInHierarchy_); }

void GameObject::RefreshActive(bool wasActive) {
    Transform* p = transform_.parent();
    bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    // Switching on a child of an inactive parent changes activeSelf_ but ends here, without
    // callbacks.
    if (now == wasActive) return;
    // Settle the flags of the whole subtree first, so callbacks see a consistent tree.
    for (GameObject* g : SelfAndDescendants()) {
        Transform* gp = g->transform_.parent();
        g->activeInHierarchy_ = g->activeSelf_ && (!gp || gp->gameObject().activeInHierarchy_);
    }
    if (!live_ || destroying_) return;
    if (now)
        scene_->Activate(*this);
    else
        scene_->Deactivate(*this);
}

}  // namespace magnetar
