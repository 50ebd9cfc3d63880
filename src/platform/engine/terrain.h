#pragma once
// Ground height fields. A terrain covers size.x by size.z metres from its transform position
// along +x and +z (terrains are never rotated or scaled); heights lie between 0 and size.y above
// that position.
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
    static inline std::vector<Terrain*> all_;
};

}  // namespace engine
