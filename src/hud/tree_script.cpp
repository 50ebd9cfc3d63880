#include "hud/tree_script.h"

#include "platform/engine/log.h"
#include "platform/engine/random.h"

void TreeScript::Start() {
    if (!terrain || !tree.valid()) {
        engine::Log::Error("trees: no terrain or no tree template set, nothing planted");
        return;
    }
    for (int i = 0; i < kTreeCount; ++i) {
        // The terrain has no parent, so its local position is its place in the world.
        const engine::Vec3 corner = terrain->transform().localPosition;
        const engine::Vec3 size = terrain->size;
        const float x = engine::Random::Range(corner.x, corner.x + size.x);
        const float z = engine::Random::Range(corner.z, corner.z + size.z);
        // On the ground under the spot: the terrain's base plus its height there.
        const float y = terrain->position().y + terrain->SampleHeight({x, 0, z});
        engine::Instantiate(tree, engine::Vec3{x, y, z}, engine::Quat::identity());
    }
}
