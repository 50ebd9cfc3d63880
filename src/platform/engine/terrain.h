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
    // The world position of the terrain's corner (its transform position).
    Vec3 position() const;
    bool shown() const;

    // The first shown terrain in creation order, or nullptr.
    static Terrain* activeTerrain();
    // Every shown terrain, in creation order.
    static std::vector<Terrain*> activeTerrains();

private:
    mutable bool reportedBadHeight_ = false;
    // Every terrain alive, in creation order, so lookups need not scan all components.
    static std::vector<Terrain*>& all_();  // the current world's
};

}  // namespace engine
