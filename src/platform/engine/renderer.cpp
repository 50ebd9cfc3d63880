#include "platform/engine/renderer.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace engine {

MeshRenderer::MeshRenderer() { all_.push_back(this); }

MeshRenderer::~MeshRenderer() { std::erase(all_, this); }

bool MeshRenderer::shown() const {
    return visible && alive() && enabled && gameObject().activeInHierarchy() &&
           !gameObject().destroying();
}

std::vector<MeshRenderer*> MeshRenderer::activeRenderers() {
    std::vector<MeshRenderer*> out;
    out.reserve(all_.size());
    for (MeshRenderer* r : all_)
        if (r->shown()) out.push_back(r);
    return out;
}

bool SceneLook::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

SceneLook* SceneLook::active() { return FindObjectOfType<SceneLook>(); }

}  // namespace engine
