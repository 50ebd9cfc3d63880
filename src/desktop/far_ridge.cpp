/*
 * Builds the horizon ring as one mesh in three passes. The first lays out a grid of points,
 * columns round the ring by four profile rows, with each point's share of the full height. The
 * second turns points into coloured vertices, which has to wait until the neighbouring points
 * exist. The third joins adjacent columns into triangles, sector by sector. All three number the
 * grid as column times four plus row, so one index serves points, shares and vertices.
 */
#include "desktop/far_ridge.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using engine::Color;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;
// Has to be a multiple of kSectors: 192 / 16 gives 12 columns a sector, and a remainder would
// leave columns without triangles.
constexpr int kAround = 192;
constexpr int kSectors = 16;

// The crest's height round the ring, 0..1: a few long swells and shorter peaks on them.
float Crest(float a, float rockiness) {
    auto wave = [](float x) { return Noise3({x, 0.37f, 1.7f}); };
    const float swell =
        wave(a * 2.2f) * 0.6f + wave(a * 5.3f + 11) * 0.3f + wave(a * 13 + 3) * 0.1f;
    const float peaks = 1 - std::abs(wave(a * 7.1f + 5) * 2 - 1);  // ridged: sharp tops
    // At rockiness 0 this is the swell alone; at 1 it is 0.45 of the swell plus 0.55 of the
    // squared peaks, squaring being what narrows the tops.
    const float h = swell * (1 - rockiness) + (swell * 0.45f + peaks * peaks * 0.55f) * rockiness;
    // Draws heights slightly towards 0.25, then bounds them: 1 becomes 0.9625, while 0 becomes
    // 0.0125 and is raised to 0.08, so the crest never sinks to the foot.
    return std::clamp(0.25f + 0.95f * (h - 0.25f), 0.08f, 1.0f);
}

}  // namespace

RidgeMesh BuildRidge(const RidgeLook& look) {
    RidgeMesh mesh;
    // Negated so that a NaN height gives the empty mesh too.
    if (!(look.height > 0)) return mesh;
    // Profiles out from the centre: the foot, the front slope, the crest, the back.
    const float reach[4] = {kRidgeFoot, (kRidgeFoot + kRidgeCrest) / 2, kRidgeCrest,
                            kRidgeCrest + 170};
    const float rise[4] = {0, 0.5f, 1, 0.55f};
    const Color snow{0.93f, 0.95f, 0.98f, 1};
    MeshBuilder b(mesh.vertices, mesh.indices);
    const int rows = 4;
    std::vector<Vec3> points(static_cast<std::size_t>(kAround * rows));
    std::vector<float> shares(points.size());
    for (int i = 0; i < kAround; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kAround;
        const float crest = Crest(a, look.rockiness);
        for (int r = 0; r < rows; ++r) {
            // The front slope is not straight: a shoulder that varies round the ring.
            float k = rise[r];
            if (r == 1) k *= 0.7f + 0.5f * Noise3({a * 4, 2.5f, 0});
            const float h = look.height * crest * k;
            // Depends on the angle alone, so the four rows of a column shift in or out together
            // and keep their order.
            const float wobble = 1 + 0.04f * (Noise3({a * 9, 7.5f, 0}) - 0.5f);
            points[static_cast<std::size_t>(i * rows + r)] = {
                look.centre.x + std::cos(a) * reach[r] * wobble, look.centre.y + h,
                look.centre.z + std::sin(a) * reach[r] * wobble};
            shares[static_cast<std::size_t>(i * rows + r)] = crest * k;
        }
    }
    // Wraps round the ring: column 192 is column 0 and column -1 is 191.
    auto at = [&](int i, int r) {
        return static_cast<std::size_t>(((i + kAround) % kAround) * rows + r);
    };
    for (int i = 0; i < kAround; ++i)
        for (int r = 0; r < rows; ++r) {
            const Vec3 p = points[at(i, r)];
            // Normals from the neighbours round the ring and along the profile.
            const Vec3 t = points[at(i + 1, r)] - points[at(i - 1, r)];
            // The first and last rows lack a neighbour on one side, so the clamp uses the point
            // itself there.
            const Vec3 s =
                points[at(i, std::min(r + 1, rows - 1))] - points[at(i, std::max(r - 1, 0))];
            Vec3 n = Vec3::Cross(t, s);
            if (n.y < 0) n = -n;
            const float share = shares[at(i, r)];
            // Snow above the line where the slope lets it lie; the colour darkens a little up
            // the slopes (forest, rock).
            Color c = look.color;
            const float up = n.normalized().y;
            if (look.snowLine < 1) {
                const float line = look.snowLine +
                                   0.08f * (Noise3({static_cast<float>(i) * 0.3f, 9.5f, 0}) - 0.5f);
                // Both factors must be above zero for any white. With the line at 0.6, a share of
                // 0.65 gives 0.4 and one of 0.725 or more gives 1; slopes whose normal has y of
                // 0.35 or less stay bare.
                const float white = std::clamp((share - line) * 8, 0.0f, 1.0f) *
                                    std::clamp((up - 0.35f) * 3, 0.0f, 1.0f);
                c = {c.r + (snow.r - c.r) * white, c.g + (snow.g - c.g) * white,
                     c.b + (snow.b - c.b) * white, 1};
            } else {
                const float k = 1 - 0.18f * share;
                c = {c.r * k, c.g * k, c.b * k, 1};
            }
            b.Add(p, n, {c.r, c.g, c.b, share});
        }
    // Sectors of the ring, each a run of triangles.
    const int perSector = kAround / kSectors;
    for (int sector = 0; sector < kSectors; ++sector) {
        RidgeMesh::Sector sec{};
        sec.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (int i = sector * perSector; i < (sector + 1) * perSector; ++i)
            for (int r = 0; r + 1 < rows; ++r) {
                const auto a = static_cast<std::uint32_t>(at(i, r)),
                           bb = static_cast<std::uint32_t>(at(i + 1, r));
                const auto c = static_cast<std::uint32_t>(at(i, r + 1)),
                           d = static_cast<std::uint32_t>(at(i + 1, r + 1));
                b.Triangle(a, bb, d);
                b.Triangle(a, d, c);
                for (auto k : {a, c}) {
                    const Vec3 p = points[k];
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                }
            }
        sec.indexCount = static_cast<std::uint32_t>(mesh.indices.size()) - sec.firstIndex;
        sec.centre = (lo + hi) * 0.5f;
        // Half the box's diagonal reaches its corners; 40 metres are added as a margin.
        sec.radius = (hi - lo).magnitude() * 0.5f + 40;
        mesh.sectors.push_back(sec);
    }
    return mesh;
}

}  // namespace desktop
