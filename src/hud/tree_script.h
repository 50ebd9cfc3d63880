#pragma once
// Plants copies of a tree template at random over the scene's terrain when the scene starts.
#include "platform/engine/engine.h"
#include "platform/engine/terrain.h"

class TreeScript : public engine::Component {
public:
    // How many trees one start plants.
    static constexpr int kTreeCount = 21;

    // Scene settings: the terrain to plant on and the tree that is copied.
    engine::Ref<engine::Terrain> terrain;
    engine::Template tree;

    // Plants the trees, each at a random x and z inside the terrain's rectangle, standing on the
    // ground there.
    void Start() override;
};
