#include "desktop/terrain_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace desktop {
namespace {

// The ground is drawn chunk by chunk, leaving out the chunks a view does not see: the chunks
// must hold every triangle of the grid once, and each chunk's box must hold its triangles, or
// ground goes missing at the edge of the view.
TEST(TerrainMeshTest, ChunksHoldEveryTriangleOnceInsideTheirBoxes) {
    struct Case {
        const char* name;
        engine::Vec3 corner, size;
        float cell;
    };
    const std::vector<Case> cases = {
        {"a mission's ground", {0, 0, 0}, {400, 40, 400}, 10},
        {"a grid not a whole number of chunks", {-30, 5, 12}, {97, 20, 41}, 7},
        {"a tiny terrain", {0, 0, 0}, {1, 1, 1}, 10},
    };
    for (const Case& c : cases) {
        engine::World world;  // each case in a world of its own
        auto* terrain = engine::GameObject::Create("Ground")->AddComponent<engine::Terrain>();
        terrain->transform().SetPosition(c.corner);
        terrain->size = c.size;
        terrain->heightAt = [&](float x, float z) {
            return c.size.y * 0.5f * (1 + std::sin(x * 0.05f) * std::cos(z * 0.07f));
        };
        const TerrainMesh mesh = BuildTerrainMesh(*terrain, c.cell);
        ASSERT_FALSE(mesh.chunks.empty()) << c.name;
        std::vector<int> covered(mesh.indices.size(), 0);
        for (const TerrainMesh::Chunk& chunk : mesh.chunks) {
            ASSERT_LE(chunk.firstIndex + chunk.indexCount, mesh.indices.size()) << c.name;
            EXPECT_EQ(chunk.indexCount % 3, 0u) << c.name;
            for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
                ++covered[i];
                const float* p = mesh.vertices[mesh.indices[i]].position;
                const bool inside = p[0] >= chunk.min.x && p[0] <= chunk.max.x &&
                                    p[1] >= chunk.min.y && p[1] <= chunk.max.y &&
                                    p[2] >= chunk.min.z && p[2] <= chunk.max.z;
                EXPECT_TRUE(inside) << c.name << ": index " << i << " outside its chunk's box";
                if (!inside) break;
            }
        }
        for (std::size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1) << c.name << ": index " << i;
    }
}

}  // namespace
}  // namespace desktop
