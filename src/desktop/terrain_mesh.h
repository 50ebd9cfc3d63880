#pragma once
// The ground drawn for a Terrain: a grid over its heights, finer on the terrain and coarser on a
// skirt that carries its edge heights out to the horizon, so the world has no visible edge.
#include <cstdint>
#include <vector>

#include "desktop/mesh_builder.h"
#include "platform/engine/terrain.h"

namespace desktop {

struct TerrainMesh {
    // World positions and smooth normals; color.r is how steep the ground is (0 flat grass, 1
    // rock), color.g a brightness variation, color.b how much of the look's patch colour the
    // flat ground takes there, color.a unused.
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    // The grid lines along x and z.
    std::vector<float> xs, zs;

    // The height of the mesh's surface at (x, z), between its corners as the triangles run;
    // false off the grid.
    bool HeightAt(float x, float z, float& y) const;

    // The grid in blocks of cells, each a run of `indices` with the box around it, so a view
    // draws only the blocks in front of it.
    struct Chunk {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        engine::Vec3 min, max;
    };
    std::vector<Chunk> chunks;
};

// Cells along each side of a chunk.
inline constexpr std::size_t kTerrainChunkCells = 8;

// How far the skirt reaches beyond each edge, in metres.
inline constexpr float kTerrainSkirt = 1200;

// Samples `terrain` through SampleHeight, about every `cell` metres over the terrain itself
// (closer in its middle, further apart towards its edges).
TerrainMesh BuildTerrainMesh(const engine::Terrain& terrain, float cell = 14);

// A cheap fingerprint of the heights a mesh was built from: a change means a rebuild.
float TerrainFingerprint(const engine::Terrain& terrain);

}  // namespace desktop
