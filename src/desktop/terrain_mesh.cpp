/*
 * Samples a terrain into a grid of triangles and answers height questions on that same grid. Lines
 * places the grid lines along x and z; BuildTerrainMesh turns them into vertices, one row of x for
 * each z, and into indices grouped in chunks of cells with bounding boxes. HeightAt finds a
 * point's cell from the stored lines and interpolates on the triangle drawn there, so its answer
 * follows the mesh rather than the terrain itself. TerrainFingerprint works on the terrain alone.
 */
#include "desktop/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace desktop {
namespace {

using engine::Vec3;

// Grid lines along one axis: the terrain's own span in steps of about `cell` on average, half
// that in the middle (where the mission's clearing and the hide are) and one and a half times
// it at the edges, then skirt lines growing outwards on both sides.
std::vector<float> Lines(float from, float length, float cell) {
    // Needs a cell above zero, or the skirt's doubling distance would never grow. The lines come
    // out in rising order, which HeightAt's search relies on.
    std::vector<float> inner;
    const int steps = std::max(1, static_cast<int>(std::ceil(length / cell)));
    for (int i = 0; i <= steps; ++i) {
        const float u = 2 * static_cast<float>(i) / static_cast<float>(steps) - 1;  // -1..1
        // The spacing follows the slope of this curve, 0.5 + |u|. For a length of 100 and a cell
        // of 10, u = 0.2 lands at 56, six from the middle, and u = 0.8 at 86, fourteen from the
        // edge.
        const float graded = u * (1 + std::abs(u)) / 2;
        inner.push_back(from + length * (graded + 1) / 2);
    }
    inner.back() = from + length;
    std::vector<float> skirt;
    // A cell of 10 gives 20, 40, 80 and so on. The test is strict, so that kTerrainSkirt, added
    // below as the outermost line, is not there twice.
    for (float d = cell * 2; d < kTerrainSkirt; d *= 2.0f) skirt.push_back(d);
    skirt.push_back(kTerrainSkirt);
    std::vector<float> out;
    for (auto it = skirt.rbegin(); it != skirt.rend(); ++it) out.push_back(from - *it);
    out.insert(out.end(), inner.begin(), inner.end());
    for (float d : skirt) out.push_back(from + length + d);
    return out;
}

// Flat at both ends and clamped outside them; `from` and `to` must differ.
float Smooth(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

TerrainMesh BuildTerrainMesh(const engine::Terrain& terrain, float cell) {
    TerrainMesh mesh;
    const Vec3 corner = terrain.position();
    const Vec3 size = terrain.size;
    // A side of zero length would put its lines on top of each other and leave cells without
    // width, so it counts as at least 1.
    const std::vector<float> xs = Lines(corner.x, std::max(size.x, 1.0f), cell);
    const std::vector<float> zs = Lines(corner.z, std::max(size.z, 1.0f), cell);
    const std::size_t nx = xs.size(), nz = zs.size();
    auto height = [&](float x, float z) {
        return corner.y + terrain.SampleHeight({x, corner.y, z});
    };
    mesh.vertices.reserve(nx * nz);
    for (std::size_t j = 0; j < nz; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const float x = xs[i], z = zs[j];
            const float y = height(x, z);
            // Normal from central differences over about one cell.
            const float e = cell * 0.5f;
            const float dx = height(x + e, z) - height(x - e, z);
            const float dz = height(x, z + e) - height(x, z - e);
            // The slopes dx / 2e and dz / 2e are multiplied through by 2e, which saves the
            // divisions. Level ground gives (0, 2e, 0), straight up once normalised.
            const Vec3 n = Vec3{-dx, 2 * e, -dz}.normalized();
            // Zero up to a slope of about 28 degrees (n.y = 0.88) and one from about 53 degrees
            // (n.y = 0.6).
            const float steep = Smooth(0.12f, 0.4f, 1 - n.y);
            // Patches of lighter and darker ground, and blotches of the patch colour.
            const float patch = 0.9f +
                                0.13f * std::sin(x * 0.071f + std::sin(z * 0.05f) * 2) *
                                    std::cos(z * 0.063f - x * 0.013f) +
                                0.08f * (Noise3({x * 0.09f, 7.5f, z * 0.09f}) - 0.5f) +
                                0.05f * std::sin(x * 0.31f + z * 0.17f) * std::sin(z * 0.29f);
            const float blotch = Noise3({x * 0.02f, 0.5f, z * 0.02f}) * 0.65f +
                                 Noise3({x * 0.07f, 3.5f, z * 0.07f}) * 0.35f;
            const float mix = Smooth(0.4f, 0.66f, blotch);
            mesh.vertices.push_back({{x, y, z}, {n.x, n.y, n.z}, {steep, patch, mix, 0}});
        }
    mesh.xs = xs;
    mesh.zs = zs;
    mesh.indices.reserve((nx - 1) * (nz - 1) * 6);
    for (std::size_t j0 = 0; j0 + 1 < nz; j0 += kTerrainChunkCells)
        for (std::size_t i0 = 0; i0 + 1 < nx; i0 += kTerrainChunkCells) {
            TerrainMesh::Chunk chunk;
            chunk.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
            // Line j1 is shared with the next chunk. The box loops include it and the cell loops
            // stop before it, so no cell is drawn twice.
            const std::size_t j1 = std::min(nz - 1, j0 + kTerrainChunkCells);
            const std::size_t i1 = std::min(nx - 1, i0 + kTerrainChunkCells);
            chunk.min = chunk.max = Vec3{mesh.vertices[j0 * nx + i0].position[0],
                                         mesh.vertices[j0 * nx + i0].position[1],
                                         mesh.vertices[j0 * nx + i0].position[2]};
            for (std::size_t j = j0; j <= j1; ++j)
                for (std::size_t i = i0; i <= i1; ++i) {
                    const float* p = mesh.vertices[j * nx + i].position;
                    chunk.min = {std::min(chunk.min.x, p[0]), std::min(chunk.min.y, p[1]),
                                 std::min(chunk.min.z, p[2])};
                    chunk.max = {std::max(chunk.max.x, p[0]), std::max(chunk.max.y, p[1]),
                                 std::max(chunk.max.z, p[2])};
                }
            for (std::size_t j = j0; j < j1; ++j)
                for (std::size_t i = i0; i < i1; ++i) {
                    const auto a = static_cast<std::uint32_t>(j * nx + i);
                    const auto b = a + 1;
                    const auto c = static_cast<std::uint32_t>(a + nx);
                    const auto d = c + 1;
                    // Seen from above, (a, c, b) and (b, c, d) run the same way as the shape
                    // library's outward triangles.
                    mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
                }
            chunk.indexCount = static_cast<std::uint32_t>(mesh.indices.size()) - chunk.firstIndex;
            mesh.chunks.push_back(chunk);
        }
    return mesh;
}

// On false, y is left untouched. Points exactly on the outer lines still count as inside.
bool TerrainMesh::HeightAt(float x, float z, float& y) const {
    if (xs.size() < 2 || zs.size() < 2 || x < xs.front() || x > xs.back() || z < zs.front() ||
        z > zs.back())
        return false;
    // upper_bound finds the first line beyond x, so one less is the cell's near side. On the last
    // line it returns the end, and the clamp then picks the last cell, with u = 1.
    const std::size_t i = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin() - 1, 0,
                                   static_cast<std::ptrdiff_t>(xs.size()) - 2));
    const std::size_t j = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(std::upper_bound(zs.begin(), zs.end(), z) - zs.begin() - 1, 0,
                                   static_cast<std::ptrdiff_t>(zs.size()) - 2));
    const std::size_t nx = xs.size();
    auto h = [&](std::size_t ii, std::size_t jj) { return vertices[jj * nx + ii].position[1]; };
    const float u = (x - xs[i]) / (xs[i + 1] - xs[i]);
    const float v = (z - zs[j]) / (zs[j + 1] - zs[j]);
    // Corners named as in BuildTerrainMesh. With a = 0, b = 1, c = 2, d = 5, the point u = v =
    // 0.75 lies past the b-c line and gets 5 - 0.25 * 3 - 0.25 * 4 = 3.25. At u = v = 0.5 both
    // formulas give 1.5, so the surface has no step there.
    const float a = h(i, j), b = h(i + 1, j), c = h(i, j + 1), d = h(i + 1, j + 1);
    // The cell's two triangles meet along the line from b to c.
    y = u + v <= 1 ? a + u * (b - a) + v * (c - a) : d + (1 - u) * (c - d) + (1 - v) * (b - d);
    return true;
}

float TerrainFingerprint(const engine::Terrain& terrain) {
    const Vec3 corner = terrain.position();
    const Vec3 size = terrain.size;
    float sum = corner.x * 3 + corner.y * 5 + corner.z * 7 + size.x * 11 + size.y * 13 + size.z;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float x = corner.x + size.x * (0.1f + 0.4f * static_cast<float>(i));
            const float z = corner.z + size.z * (0.13f + 0.4f * static_cast<float>(j));
            // The weights 1 to 9 make the sum change when two different heights trade places.
            // Equal sums do not prove equal terrains, as only nine points are read.
            sum += terrain.SampleHeight({x, corner.y, z}) * static_cast<float>(i * 3 + j + 1);
        }
    return sum;
}

}  // namespace desktop
