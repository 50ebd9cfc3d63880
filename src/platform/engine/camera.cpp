#include "platform/engine/camera.h"

#include "platform/engine/engine.h"

namespace engine {

bool Camera::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->shown()) out.push_back(c);
    return out;
}

Camera* Camera::main() {
    auto all = allCameras();
    for (Camera* c : all)
        if (c->CompareTag("MainCamera")) return c;
    Camera* best = nullptr;
    for (Camera* c : all)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

}  // namespace engine
