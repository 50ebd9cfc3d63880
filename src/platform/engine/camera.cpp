/*
 * Keeps a list of live cameras per world, filled by the constructor and emptied by the destructor;
 * hidden cameras stay listed and are filtered out by shown() at each query.
 */
#include "platform/engine/camera.h"

#include <algorithm>

#include "platform/engine/world.h"

namespace engine {

std::vector<Camera*>& Camera::all_() {
    return World::Current().Get<detail::Registry<Camera>>().all;
}

Camera::Camera() { all_().push_back(this); }

Camera::~Camera() { std::erase(all_(), this); }

bool Camera::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : all_())
        if (c->shown()) out.push_back(c);
    return out;
}

Camera* Camera::main() {
    // Walks the registry without building a list: the front end asks every frame.
    Camera* best = nullptr;
    for (Camera* c : all_()) {
        if (!c->shown()) continue;
        if (c->CompareTag("MainCamera")) return c;
        // The strict comparison keeps the earlier camera on a tie: depths 1, 3, 3 give the second.
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

}  // namespace engine
