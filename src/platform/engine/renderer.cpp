/*
 * Keeps, for each world, a list of its mesh renderers and one of its scene looks, which
 * constructors join and destructors leave. Queries walk these lists and filter by state at that
 * moment, so hiding or disabling a component never changes its place.
 */
#include "platform/engine/renderer.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/world.h"

namespace engine {

std::vector<MeshRenderer*>& MeshRenderer::all_() {
    return World::Current().Get<detail::Registry<MeshRenderer>>().all;
}

MeshRenderer::MeshRenderer() { all_().push_back(this); }

// Erasing keeps the order of the rest, which activeRenderers() passes on to its callers.
MeshRenderer::~MeshRenderer() { std::erase(all_(), this); }

bool MeshRenderer::shown() const {
    return visible && alive() && enabled && gameObject().activeInHierarchy() &&
           !gameObject().destroying();
}

// A fresh list of plain pointers: it does not follow later changes, and an entry dangles once its
// renderer is destroyed.
std::vector<MeshRenderer*> MeshRenderer::activeRenderers() {
    std::vector<MeshRenderer*> out;
    out.reserve(all_().size());
    for (MeshRenderer* r : all_())
        if (r->shown()) out.push_back(r);
    return out;
}

std::vector<SceneLook*>& SceneLook::all_() {
    return World::Current().Get<detail::Registry<SceneLook>>().all;
}

SceneLook::SceneLook() { all_().push_back(this); }

SceneLook::~SceneLook() { std::erase(all_(), this); }

bool SceneLook::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

SceneLook* SceneLook::active() {
    // The same test as a find by type: alive on an object shown in the hierarchy.
    for (SceneLook* s : all_())
        if (s->alive() && s->gameObject().activeInHierarchy() && !s->gameObject().destroying())
            return s;
    return nullptr;
}

}  // namespace engine
