// Destruction asked for during a frame (now or after a delay) and carried out at its end.
#include "platform/engine/engine.h"
#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

// Queues the objects whose delayed destruction is due (after the delayed calls).
void detail::QueueDueDestroys() {
    EngineState& w = W();
    while (!w.delayedDestroys.empty() && w.delayedDestroys.top().due <= Time::time() + 1e-5) {
        auto entry = w.delayedDestroys.top();
        w.delayedDestroys.pop();
        if (entry.object) {
            EngineAccess::MarkQueued(entry.object.get());
            w.destroyObjects.push_back(entry.object);
        }
    }
}

void detail::RunDestroys() {
    EngineState& w = W();
    // Destruction callbacks may ask for more destruction; keep going until none is left.
    while (!w.destroyObjects.empty() || !w.destroyComponents.empty()) {
        auto comps = std::move(w.destroyComponents);
        w.destroyComponents.clear();
        for (auto& c : comps)
            if (c) EngineAccess::DestroyComponent(c.get());
        auto objs = std::move(w.destroyObjects);
        w.destroyObjects.clear();
        for (auto& r : objs) {
            if (!r) continue;
            std::vector<GameObject*> list;
            EngineAccess::CollectSubtree(r.get(), list);
            EngineAccess::DestroyObjects(list);
        }
    }
}

void Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->alive()) return;
    EngineState& w = W();
    if (delaySeconds > 0)
        w.delayedDestroys.push({Time::time() + delaySeconds, ++w.seq, Ref<GameObject>(object)});
    else {
        EngineAccess::MarkQueued(object);
        w.destroyObjects.emplace_back(object);
    }
}

void Destroy(Component* component) {
    if (component && component->alive()) W().destroyComponents.emplace_back(component);
}

}  // namespace engine
