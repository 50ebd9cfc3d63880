// The ground of terrains for the physics queries: where a terrain lies, its height there, and a
// ray marched into it.
#include <cmath>
#include <utility>

#include "platform/engine/physics_shapes.h"

namespace engine::detail {

bool OnTerrain(const Terrain& t, Vec3 p) {
    Vec3 at = t.position();
    return p.x >= at.x && p.x <= at.x + t.size.x && p.z >= at.z && p.z <= at.z + t.size.z;
}

float GroundAt(const Terrain& t, Vec3 p) { return t.position().y + t.SampleHeight(p); }

namespace {

Vec3 TerrainNormal(const Terrain& t, Vec3 p) {
    constexpr float kStep = 0.1f;
    float hx0 = GroundAt(t, p - Vec3{kStep, 0, 0});
    float hx1 = GroundAt(t, p + Vec3{kStep, 0, 0});
    float hz0 = GroundAt(t, p - Vec3{0, 0, kStep});
    float hz1 = GroundAt(t, p + Vec3{0, 0, kStep});
    return Vec3{(hx0 - hx1) / (2 * kStep), 1, (hz0 - hz1) / (2 * kStep)}.normalized();
}

}  // namespace

// First crossing of the ray from above the ground to below it, found by marching in short steps
// and refining the crossing by bisection. A ray that starts underground only hits after it has
// come out. Bumps narrower than the step (a quarter metre) may be missed.
bool RayTerrain(const Terrain& t, Vec3 o, Vec3 d, float maxDistance, RaycastHit& hit) {
    Vec3 at = t.position();
    // Clip the ray to the terrain's footprint on x/z and to below its highest point.
    float enter = 0;
    float exit = maxDistance;
    const float lo[2] = {at.x, at.z};
    const float hi[2] = {at.x + t.size.x, at.z + t.size.z};
    const float org[2] = {o.x, o.z};
    const float dir[2] = {d.x, d.z};
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(dir[i]) < 1e-9f) {
            if (org[i] < lo[i] || org[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - org[i]) / dir[i];
        float t2 = (hi[i] - org[i]) / dir[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::fmax(enter, t1);
        exit = std::fmin(exit, t2);
    }
    // The ground lies between the terrain's height and its top: outside that slab of heights
    // the ray cannot meet it.
    float bottom = at.y;
    float top = at.y + std::fmax(0.0f, t.size.y);
    if (d.y < 0) {
        if (o.y < bottom) return false;
        enter = std::fmax(enter, (o.y - top) / -d.y);
        exit = std::fmin(exit, (o.y - bottom) / -d.y + 0.01f);
    } else {
        if (o.y > top) return false;
        if (d.y > 0) exit = std::fmin(exit, (top - o.y) / d.y + 0.01f);
    }
    if (enter > exit || !std::isfinite(exit)) return false;

    auto above = [&](float s) {
        Vec3 p = o + d * s;
        return p.y - GroundAt(t, p);
    };
    float found = -1;
    if (d.x * d.x + d.z * d.z < 1e-12f) {
        // Straight up or down: one sample decides.
        float gap = above(enter);
        if (gap >= 0 && d.y < 0 && enter + gap / -d.y <= maxDistance) found = enter + gap / -d.y;
    } else {
        // Quarter-metre steps, at most 65536 of them per ray.
        float step = std::fmax(0.25f, (exit - enter) / 65536.0f);
        float prevS = enter;
        float prevGap = above(enter);
        for (float s = enter + step; found < 0 && prevS < exit; s += step) {
            s = std::fmin(s, exit);
            float gap = above(s);
            // Into the ground: from above to on or below, or from on it to below.
            if ((prevGap > 0 && gap <= 0) || (prevGap >= 0 && gap < 0)) {
                float a = prevS;
                float b = s;
                for (int i = 0; i < 30; ++i) {
                    float m = (a + b) / 2;
                    (above(m) > 0 ? a : b) = m;
                }
                found = b;
            }
            prevS = s;
            prevGap = gap;
        }
    }
    if (found > maxDistance) return false;
    if (found < 0) return false;
    Vec3 p = o + d * found;
    hit.point = {p.x, GroundAt(t, p), p.z};
    hit.distance = found;
    hit.normal = TerrainNormal(t, p);
    hit.collider = nullptr;
    hit.hitTransform = &t.transform();
    return true;
}

}  // namespace engine::detail
