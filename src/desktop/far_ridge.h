#pragma once
// Hills or mountains on the horizon: a ring of ridges far out round the terrain, their crests
// rising and falling round the ring, white above a snow line on mountains. They stand beyond the
// terrain's edge, so the land never ends at a flat horizon, and the haze blues them.
#include <cstdint>
#include <vector>

#include "desktop/mesh_builder.h"
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

namespace desktop {

struct RidgeLook {
    engine::Vec3 centre;  // middle of the ring, at the land's height
    float height = 90;    // the highest crests, metres above the land
    float snowLine = 1;   // share of `height` above which it is snow (1: none)
    engine::Color color;
    float rockiness = 0;  // 0 rolling hills .. 1 sharp peaks
};

struct RidgeMesh {
    // Corner colours are final; color[3] holds the corner's share of the ridge's height, which
    // the drawing uses to thin the haze towards the crests.
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // The ring in sectors, each a run of indices, so the view draws only those in front of it.
    struct Sector {
        std::uint32_t firstIndex, indexCount;
        engine::Vec3 centre;
        float radius;
    };
    std::vector<Sector> sectors;
};

// Metres from the centre to the foot and to the crest of the ring.
inline constexpr float kRidgeFoot = 820;
inline constexpr float kRidgeCrest = 1130;

RidgeMesh BuildRidge(const RidgeLook& look);

}  // namespace desktop
