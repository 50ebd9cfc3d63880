#pragma once
// Internal to the physics source files: the geometry of collider shapes placed in the world
// (bounds, overlaps, closest points, rays) and the terrain's ground, shared by the step, the
// queries and the colliders. The tests run in every pair check are inline here.
#include <algorithm>
#include <cmath>

#include "platform/engine/physics.h"
#include "platform/engine/terrain.h"

namespace engine::detail {

inline bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

inline Vec3 Min(Vec3 a, Vec3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vec3 Max(Vec3 a, Vec3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
inline Vec3 Clamp(Vec3 v, Vec3 lo, Vec3 hi) { return Max(lo, Min(v, hi)); }

inline float Axis(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline void SetAxis(Vec3& v, int i, float value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }

// ---- box frame: a box turns about y only ----

inline Vec3 BoxToLocalDir(const WorldShape& s, Vec3 v) {
    return {s.cosYaw * v.x - s.sinYaw * v.z, v.y, s.sinYaw * v.x + s.cosYaw * v.z};
}
inline Vec3 BoxToLocal(const WorldShape& s, Vec3 p) { return BoxToLocalDir(s, p - s.center); }
inline Vec3 BoxToWorldDir(const WorldShape& s, Vec3 v) {
    return {s.cosYaw * v.x + s.sinYaw * v.z, v.y, -s.sinYaw * v.x + s.cosYaw * v.z};
}
inline Vec3 BoxToWorld(const WorldShape& s, Vec3 local) {
    return s.center + BoxToWorldDir(s, local);
}

// The point of the segment a-b nearest to `p`.
inline Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    if (len2 < 1e-12f) return a;
    float t = std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

inline Bounds ShapeBounds(const WorldShape& s) {
    switch (s.kind) {
        case WorldShape::Kind::Box: {
            float c = std::fabs(s.cosYaw);
            float n = std::fabs(s.sinYaw);
            Vec3 ext{c * s.half.x + n * s.half.z, s.half.y, n * s.half.x + c * s.half.z};
            return {s.center, ext * 2};
        }
        case WorldShape::Kind::Sphere:
            return {s.center, Vec3::one() * (2 * s.radius)};
        case WorldShape::Kind::Capsule: {
            Vec3 r = Vec3::one() * s.radius;
            return Bounds::FromMinMax(Min(s.a, s.b) - r, Max(s.a, s.b) + r);
        }
    }
    return {};
}

// Separating-axis test of two upright boxes: their heights overlap and their footprints
// (rectangles on x/z) overlap on each of the four edge directions.
inline bool BoxBox(const WorldShape& p, const WorldShape& q) {
    if (std::fabs(p.center.y - q.center.y) > p.half.y + q.half.y) return false;
    const float axes[4][2] = {
        {p.cosYaw, -p.sinYaw}, {p.sinYaw, p.cosYaw}, {q.cosYaw, -q.sinYaw}, {q.sinYaw, q.cosYaw}};
    float dx = q.center.x - p.center.x;
    float dz = q.center.z - p.center.z;
    auto radius = [](const WorldShape& s, const float* l) {
        return s.half.x * std::fabs(s.cosYaw * l[0] - s.sinYaw * l[1]) +
               s.half.z * std::fabs(s.sinYaw * l[0] + s.cosYaw * l[1]);
    };
    for (const auto& l : axes) {
        float gap = std::fabs(dx * l[0] + dz * l[1]);
        if (gap > radius(p, l) + radius(q, l)) return false;
    }
    return true;
}

// Physics only sees colliders with a finite, sane shape; a broken one is reported once.
inline bool UsableShape(const WorldShape& s) {
    // Each number times 0 is 0 when it is finite and NaN when it is not: one test for all.
    const float zero = s.center.x * 0 + s.center.y * 0 + s.center.z * 0 + s.half.x * 0 +
                       s.half.y * 0 + s.half.z * 0 + s.radius * 0 + s.a.x * 0 + s.a.y * 0 +
                       s.a.z * 0 + s.b.x * 0 + s.b.y * 0 + s.b.z * 0 + s.cosYaw * 0 + s.sinYaw * 0;
    return zero == 0 && std::fabs(s.center.x) < 1e9f && std::fabs(s.center.z) < 1e9f;
}

// Overlap test; on overlap `point` is a point where the shapes meet.
bool ShapesOverlap(const WorldShape& p, const WorldShape& q, Vec3* point);
// The first hit of a ray (direction of unit length) on a shape from outside it: the distance
// along the ray and the surface normal there.
bool RayBox(const WorldShape& s, Vec3 o, Vec3 d, float& t, Vec3& normal);
bool RayShape(const WorldShape& s, Vec3 o, Vec3 d, float& t, Vec3& normal);

// A terrain covers [position, position + size] on x and z.
bool OnTerrain(const Terrain& t, Vec3 p);
// World height of the ground (the terrain samples from its own position).
float GroundAt(const Terrain& t, Vec3 p);
// The ray's first crossing into the ground within `maxDistance`.
bool RayTerrain(const Terrain& t, Vec3 o, Vec3 d, float maxDistance, RaycastHit& hit);

}  // namespace engine::detail
