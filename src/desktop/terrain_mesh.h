#pragma once
// The ground drawn for a Terrain: a grid over its heights, finer on the terrain and coarser on a
// skirt that carries its edge heights out to the horizon, so the world has no visible edge.
#include <cstdint>
#include <vector>

#include "desktop/mesh_library.h"
#include "platform/engine/terrain.h"

namespace desktop {

struct TerrainMesh {
    // World positions and smooth normals; color.r is how steep the ground is (0 flat grass, 1
    // rock), color.g a brightness variation, color.b unused.
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};

// How far the skirt reaches beyond each edge, in metres.
inline constexpr float kTerrainSkirt = 1200;

// Samples `terrain` through SampleHeight, about every `cell` metres over the terrain itself.
TerrainMesh BuildTerrainMesh(const engine::Terrain& terrain, float cell = 6);

// A cheap fingerprint of the heights a mesh was built from: a change means a rebuild.
float TerrainFingerprint(const engine::Terrain& terrain);

}  // namespace desktop
