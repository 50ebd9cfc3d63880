#pragma once
// Ground height fields. A terrain covers size.x by size.z metres from its transform position
// along +x and +z (terrains are never rotated or scaled); heights lie between 0 and size.y above
// that position.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace engine {

class Terrain : public Component {
public:
    Terrain();
    ~Terrain() override;

    Vec3 size{1000, 600, 1000};
    // Height above the terrain's position at local (x, z), both from 0 to size; flat 0 when empty.
    std::function<float(float x, float z)> heightAt;

    // The ground height under `worldPos`, measured from the terrain's own position (add
    // position().y for a world height). Points off the terrain take the height of the nearest
    // edge; results are kept within [0, size.y], and a non-finite one reads as 0 (logged once).
    float SampleHeight(Vec3 worldPos) const;
    // The same ground height as SampleHeight, read from a cache of the terrain's cells: the
    // heights are sampled once, on a grid of cells of kHeightCell metres (at most
    // kMaxHeightCells a side on large terrains), when first asked, and blended within a cell
    // from its four corners. Agents and the navigation mesh read the ground here every frame.
    // A change of `size` is noticed; after giving `heightAt` a new function call HeightsChanged.
    float CachedHeight(Vec3 worldPos) const {
        if (!heightAt) return 0;
        if (!CacheFits()) FillHeightCache();
        return FromCache(worldPos);
    }
    // The height cache as it stands, for callers reading many heights in a row (agents, the
    // navigation mesh): At(x, z) is the world height CachedHeight gives there plus the terrain's
    // own height. Valid until the terrain changes or is destroyed.
    struct HeightGrid {
        const float* heights = nullptr;
        int cellsX = 1, cellsZ = 1;
        float perCellX = 0, perCellZ = 0;
        Vec3 corner, size;

        float At(float x, float z) const {
            const float u = Clamp(x - corner.x, size.x) * perCellX;
            const float v = Clamp(z - corner.z, size.z) * perCellZ;
            const int i = std::min(static_cast<int>(u), cellsX - 1);
            const int j = std::min(static_cast<int>(v), cellsZ - 1);
            const float fx = u - static_cast<float>(i);
            const float fz = v - static_cast<float>(j);
            const std::size_t row = static_cast<std::size_t>(cellsX) + 1;
            const float* at =
                heights + static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
            const float near = at[0] + (at[1] - at[0]) * fx;
            const float far = at[row] + (at[row + 1] - at[row]) * fx;
            return corner.y + near + (far - near) * fz;
        }
        bool Holds(float x, float z) const {
            return x >= corner.x && x <= corner.x + size.x && z >= corner.z &&
                   z <= corner.z + size.z;
        }
        void Prefetch(float x, float z) const {
            const int i =
                std::min(static_cast<int>(Clamp(x - corner.x, size.x) * perCellX), cellsX - 1);
            const int j =
                std::min(static_cast<int>(Clamp(z - corner.z, size.z) * perCellZ), cellsZ - 1);
            const std::size_t row = static_cast<std::size_t>(cellsX) + 1;
            const float* at =
                heights + static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i);
            __builtin_prefetch(at);
            __builtin_prefetch(at + row);
        }
        // Into [0, extent]; NaN goes to 0.
        static float Clamp(float v, float extent) {
            return v > 0 ? (v < extent ? v : (extent > 0 ? extent : 0)) : 0;
        }
    };
    // The grid, sampled first if need be; without `heightAt` a flat one at the terrain's height.
    HeightGrid CachedGrid() const;
    // Drops the height cache, so the next CachedHeight samples `heightAt` again.
    void HeightsChanged();
    static constexpr float kHeightCell = 1;
    static constexpr int kMaxHeightCells = 1024;

    // The world position of the terrain's corner (its transform position).
    Vec3 position() const;
    bool shown() const;

    // The first shown terrain in creation order, or nullptr.
    static Terrain* activeTerrain();
    // Every shown terrain, in creation order.
    static std::vector<Terrain*> activeTerrains();

private:
    // Samples the heights on the cache's grid.
    void FillHeightCache() const;
    // The cache holds heights for the current size.
    bool CacheFits() const;
    float FromCache(Vec3 worldPos) const;

    mutable bool reportedBadHeight_ = false;
    // The height cache: (cellsX + 1) x (cellsZ + 1) corner heights, row by row along x, for the
    // size they were sampled at; empty until first asked.
    mutable std::vector<float> heights_;
    mutable Vec3 cachedSize_;
    mutable int cellsX_ = 0;
    mutable int cellsZ_ = 0;
    mutable float perCellX_ = 0;  // cells per metre
    mutable float perCellZ_ = 0;
    // Every terrain alive, in creation order, so lookups need not scan all components.
    static std::vector<Terrain*>& all_();  // the current world's
};

}  // namespace engine
