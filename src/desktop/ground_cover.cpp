#include "desktop/ground_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "desktop/mesh_builder.h"

namespace desktop {
namespace {

using engine::Vec3;

std::uint32_t CellKey(int ix, int iz) {
    return static_cast<std::uint32_t>(ix) * 73856093u ^ static_cast<std::uint32_t>(iz) * 19349663u;
}

bool Sees(const CoverView& v, Vec3 p, float radius) {
    for (const auto& plane : v.planes)
        if (plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] < -radius) return false;
    return true;
}

}  // namespace

float CoverShare(float apparentDistance) {
    constexpr float kFull = 9;  // metres of full cover before it thins
    if (apparentDistance <= kFull) return 1;
    const float t = std::clamp((apparentDistance - kFull) / (kCoverReach - kFull), 0.0f, 1.0f);
    return (1 - t) * (1 - t);
}

void GatherCover(const CoverView& view, const CoverLook& look,
                 const std::function<bool(float, float, float&)>& height, int limit,
                 std::vector<CoverTuft>& out) {
    out.clear();
    if (!(look.density > 0) || limit <= 0 || !(view.tanHalfY > 0)) return;
    // Through a zoomed view things look nearer by this factor.
    const float zoom = std::max(1.0f, 0.57735f / view.tanHalfY);
    const float reach = kCoverReach * zoom;
    Vec3 ahead{view.forward.x, 0, view.forward.z};
    if (ahead.sqrMagnitude() < 1e-6f) ahead = Vec3::forward();
    ahead = ahead.normalized();
    const Vec3 across{ahead.z, 0, -ahead.x};
    // Looking down, the ground the view sees starts close; its width there follows the wider
    // of the view's two half-angles.
    const float spread = view.tanHalfY * std::max(view.aspect, 1.0f) * 1.15f + 0.05f;
    // The cells the view sees, nearest first, with the share of their tufts each keeps.
    struct Cell {
        int ix, iz;
        float wanted;
    };
    std::vector<Cell> cells;
    std::unordered_set<std::uint32_t> visited;
    visited.reserve(2048);
    float total = 0;
    for (float t = 0; t <= reach; t += kCoverCell * 0.7f) {
        const float half = t * spread + kCoverCell;
        for (float s = -half; s <= half; s += kCoverCell * 0.7f) {
            const Vec3 p = view.eye + ahead * t + across * s;
            const int ix = static_cast<int>(std::floor(p.x / kCoverCell));
            const int iz = static_cast<int>(std::floor(p.z / kCoverCell));
            if (!visited.insert(CellKey(ix, iz)).second) continue;
            const float cx = (static_cast<float>(ix) + 0.5f) * kCoverCell;
            const float cz = (static_cast<float>(iz) + 0.5f) * kCoverCell;
            float cy = 0;
            if (!height(cx, cz, cy)) continue;
            const Vec3 centre{cx, cy, cz};
            const float share =
                CoverShare(Vec3::Distance(centre, view.eye) / zoom) * std::min(look.density, 1.0f);
            if (share <= 0 || !Sees(view, centre, kCoverCell)) continue;
            cells.push_back({ix, iz, share * kCoverPerCell});
            total += share * kCoverPerCell;
        }
    }
    // More than the limit: every cell keeps fewer, so the cover thins evenly instead of ending
    // at a line.
    const float thin = total > static_cast<float>(limit) ? static_cast<float>(limit) / total : 1.0f;
    for (const Cell& cell : cells) {
        const float wanted = cell.wanted * thin;
        const int count = std::min(kCoverPerCell, static_cast<int>(std::ceil(wanted)));
        const std::uint32_t key = CellKey(cell.ix, cell.iz);
        for (int k = 0; k < count; ++k) {
            const std::uint32_t h = key * 2654435761u + static_cast<std::uint32_t>(k) * 40503u;
            CoverTuft tuft;
            tuft.x = (static_cast<float>(cell.ix) + Hash01(h)) * kCoverCell;
            tuft.z = (static_cast<float>(cell.iz) + Hash01(h + 1)) * kCoverCell;
            if (!height(tuft.x, tuft.z, tuft.y)) continue;
            // The last tuft a cell keeps grows in as the view comes closer.
            const float grow = std::clamp(wanted - static_cast<float>(k), 0.0f, 1.0f);
            tuft.size = (0.32f + 0.3f * Hash01(h + 2)) * (0.35f + 0.65f * grow);
            tuft.turn = Hash01(h + 3) * 6.2832f;
            tuft.shade = 0.8f + 0.35f * Hash01(h + 4);
            tuft.phase = Hash01(h + 5) * 6.2832f;
            const float pick = Hash01(h + 6);
            tuft.kind = static_cast<float>(
                pick < look.flowers
                    ? (Hash01(h + 7) < 0.6f ? CoverKind::Flower : CoverKind::Flower2)
                    : (pick < look.flowers + look.heather ? CoverKind::Heather : CoverKind::Grass));
            if (!Sees(view, {tuft.x, tuft.y, tuft.z}, tuft.size)) continue;
            out.push_back(tuft);
            if (static_cast<int>(out.size()) >= limit) return;
        }
    }
}

}  // namespace desktop
