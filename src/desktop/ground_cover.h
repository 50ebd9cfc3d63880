#pragma once
// The ground cover near the eye: tufts of grass, flowers and heather clumps, placed on a grid of
// cells fixed to the ground, each cell holding the same few tufts every frame (their places,
// turns and sizes come from the cell's number), so nothing jumps as the view moves. A cell keeps
// fewer of its tufts the further away it looks, so the cover thins out with distance; through a
// raised scope distances look shorter, and the cover round what it is aimed at grows thick.
#include <functional>
#include <vector>

#include "platform/engine/math.h"

namespace desktop {

// One tuft: where it stands and how large it is (metres), its turn (radians), a shade, what it
// is, and where it is in its sway.
struct CoverTuft {
    float x, y, z, size;
    float turn, shade, kind, phase;
};
enum class CoverKind { Grass = 0, Flower = 1, Flower2 = 2, Heather = 3 };

// What the cover grows: how thick (0 none, 1 a meadow), and the shares of flowers and heather.
struct CoverLook {
    float density = 0;
    float flowers = 0;
    float heather = 0;
};

// The part of the view the cover is gathered for.
struct CoverView {
    engine::Vec3 eye, forward;  // forward normalised
    float tanHalfY = 0.577f, aspect = 1.78f;
    // The view's planes (inside: a x + b y + c z + d >= 0), to leave out what it cannot see.
    float planes[6][4] = {};
};

// Metres along a side of a cell, and the most tufts one holds.
inline constexpr float kCoverCell = 3.0f;
inline constexpr int kCoverPerCell = 10;
// How many tufts a cell keeps at an apparent distance (metres as they look: the distance times
// the view's zoom), 0..kCoverPerCell, before the cover's density scales it.
float CoverShare(float apparentDistance);
// Apparent distance beyond which nothing grows.
inline constexpr float kCoverReach = 46;

// Gathers the tufts `view` sees into `out` (cleared first), standing on `height(x, z)` (false
// where there is no ground), at most `limit` of them, the nearest first; when more would grow,
// every cell keeps fewer, so the cover thins evenly.
void GatherCover(const CoverView& view, const CoverLook& look,
                 const std::function<bool(float, float, float&)>& height, int limit,
                 std::vector<CoverTuft>& out);

}  // namespace desktop
