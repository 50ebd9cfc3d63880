// Finding objects and components: by tag, by name, by kind; and the engine's object counts.
#include "platform/engine/engine.h"
#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

namespace detail {

// Hands out the engine's own list, not a copy. Entries are null where a component was destroyed
// and Compact has not yet run, and adding a component can reallocate the list.
const std::vector<Component*>& AllComponents() { return W().components; }

// Null is accepted. The alive check must come before gameObject(), and a disabled component still
// counts, since `enabled` is not looked at.
bool Findable(const Component* c) {
    return c && c->alive() && c->gameObject().activeInHierarchy() && !c->gameObject().destroying();
}

}  // namespace detail

// Hidden objects are included. The result is a separate list, so creating objects while walking it
// is harmless.
std::vector<GameObject*> Engine::Objects() {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::Roots() {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive() && !o->parent()) out.push_back(o.get());
    return out;
}

std::size_t Engine::ObjectCount() {
    std::size_t n = 0;
    for (auto& o : W().objects)
        if (o && o->alive()) ++n;
    return n;
}

std::size_t Engine::ComponentCount() {
    std::size_t n = 0;
    for (Component* c : W().components)
        if (c && c->alive()) ++n;
    return n;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive() && !o->destroying() && o->activeInHierarchy() && o->CompareTag(tag))
            out.push_back(o.get());
    return out;
}

// With several matches the earliest created wins, because the object list keeps creation order.
GameObject* FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

GameObject* FindObjectNamed(std::string_view name) {
    for (auto& o : W().objects)
        if (o && o->alive() && !o->destroying() && o->activeInHierarchy() && o->name == name)
            return o.get();
    return nullptr;
}

}  // namespace engine
