/*
 * Works out the alpha and pointer switches in force for an object by walking from it up towards
 * the root and combining the enabled groups found on the way.
 */
#include "platform/ui/canvas_group.hpp"

namespace magnetar {

void CanvasGroup::Fields(FieldTable<CanvasGroup>& t) {
    t.add("alpha", &CanvasGroup::alpha)
        .add("interactable", &CanvasGroup::interactable)
        .add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Visits the enabled groups from `go` upwards until one ignores its parents; stops when f says so.
template <class F>
void ForEachGroup(const GameObject& go, F f) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            // The stop takes effect after this loop, so other groups on the same object still
            // count.
            stop |= g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        a *= Clamped(g.alpha);
        // Zero ends the walk, since no further factor can change it.
        return a > 0;
    });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
    bool on = true;
    // The assignment's value is returned, so the first group that is off ends the walk and decides
    // the result.
    ForEachGroup(go, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& go) {
    bool on = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

}  // namespace magnetar
