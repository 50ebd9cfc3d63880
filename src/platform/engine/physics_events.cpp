// The physics events: a trigger's exit and enter and a contact, told to every component of the
// objects concerned.
#include <vector>

#include "platform/engine/physics_state.h"

namespace engine {

// Every component of `self`// Every component of `self`'s object that has had its creation step
// hears about `other`. The components are taken as Refs first, so callbacks may add, hide or
// destroy anything.
namespace {

template <class Fn>
void Notify(const Ref<Collider>& self, const Ref<Collider>& other, Fn&& fn) {
    if (!self || !other) return;
    GameObject& object = self->gameObject();
    if (object.destroying()) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(object.components().size());
    for (const auto& c : object.components()) targets.emplace_back(c.get());
    for (const Ref<Component>& t : targets) {
        if (!t || !t->awoken()) continue;
        if (!other) return;
        fn(*t, *other);
    }
}

}  // namespace

void detail::TriggerExit(const Ref<Collider>& self, const Ref<Collider>& other) {
    Notify(self, other, [](Component& c, Collider& o) { c.OnTriggerExit(o); });
}

void detail::TriggerEnter(const Ref<Collider>& self, const Ref<Collider>& other) {
    Notify(self, other, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
}

void detail::ContactEnter(const Ref<Collider>& self, const Ref<Collider>& other, Vec3 point) {
    Notify(self, other, [point](Component& c, Collider& o) {
        Collision contact{&o, point};
        c.OnCollisionEnter(contact);
    });
}

}  // namespace engine
