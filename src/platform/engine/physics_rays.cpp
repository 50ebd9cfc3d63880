// Rays against collider shapes (direction of unit length): the distance of the first hit from
// outside and the surface normal there.
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/physics_shapes.h"

namespace engine::detail {

using Shape = WorldShape;
using Kind = WorldShape::Kind;

namespace {

// Solves t² + 2bt + cc = 0, which holds only for a unit `d`, and takes the smaller root as the
// entry. From the origin along x to a sphere of radius 1 at (5, 0, 0): cc = 24, b = -5, disc = 1,
// so t = 4. A start on the surface counts as inside and gives no hit.
bool RaySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t, Vec3& normal) {
    Vec3 oc = o - c;
    float cc = oc.sqrMagnitude() - r * r;
    if (cc <= 0) return false;  // starts inside
    float b = Vec3::Dot(oc, d);
    float disc = b * b - cc;
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) return false;
    normal = (o + d * t - c).normalized();
    return true;
}

}  // namespace

// Clips the ray against the three pairs of faces in the box's own frame; turning keeps lengths, so
// `t` is also the world distance. The ray is inside the box from the last entry to the first exit.
// With half sizes of 1 and a local start of (-5, 0, 0) along x, that is from 4 to 6.
bool RayBox(const Shape& s, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    Vec3 lo = BoxToLocal(s, o);
    Vec3 ld = BoxToLocalDir(s, d);
    if (std::fabs(lo.x) <= s.half.x && std::fabs(lo.y) <= s.half.y && std::fabs(lo.z) <= s.half.z)
        return false;  // starts inside
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        float oi = Axis(lo, i);
        float di = Axis(ld, i);
        float hi = Axis(s.half, i);
        // Parallel to these faces: dividing would blow up, and the ray either misses outright or
        // is not limited by this axis.
        if (std::fabs(di) < 1e-12f) {
            if (std::fabs(oi) > hi) return false;
            continue;
        }
        float t1 = (-hi - oi) / di;
        float t2 = (hi - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
        }
        exit = std::fmin(exit, t2);
        if (enter > exit) return false;
    }
    // The start is outside, so a negative entry means the box lies behind the ray.
    if (enterAxis < 0 || enter < 0) return false;
    t = enter;
    Vec3 ln;
    SetAxis(ln, enterAxis, Axis(ld, enterAxis) > 0 ? -1.0f : 1.0f);
    normal = BoxToWorldDir(s, ln);
    return true;
}

namespace {

bool RayCapsule(const Shape& s, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    // Checked for the whole capsule first; otherwise a ray starting in one part could report the
    // surface of an end sphere buried inside the capsule.
    if ((ClosestOnSegment(s.a, s.b, o) - o).sqrMagnitude() <= s.radius * s.radius) return false;
    bool hit = false;
    float best = std::numeric_limits<float>::infinity();
    for (Vec3 end : {s.a, s.b}) {
        float tt;
        Vec3 n;
        if (RaySphere(o, d, end, s.radius, tt, n) && tt < best) {
            best = tt;
            normal = n;
            hit = true;
        }
    }
    Vec3 axis = s.b - s.a;
    float len = axis.magnitude();
    if (len > 1e-6f) {
        Vec3 u = axis / len;
        Vec3 oc = o - s.a;
        // Dropping the parts along the axis leaves a ray against a circle. `dp` is no longer of
        // unit length, hence the full quadratic with `qa`. For an upright axis and d = (0.6, 0.8,
        // 0), qa is 0.36.
        Vec3 dp = d - u * Vec3::Dot(d, u);
        Vec3 op = oc - u * Vec3::Dot(oc, u);
        float qa = dp.sqrMagnitude();
        float qb = 2 * Vec3::Dot(op, dp);
        float qc = op.sqrMagnitude() - s.radius * s.radius;
        float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-12f && disc >= 0) {
            float tt = (-qb - std::sqrt(disc)) / (2 * qa);
            float along = Vec3::Dot(oc + d * tt, u);
            // The quadratic describes an endless cylinder; hits beyond either end are dropped, as
            // the end spheres cover those parts.
            if (tt >= 0 && along >= 0 && along <= len && tt < best) {
                best = tt;
                normal = (op + dp * tt).normalized();
                hit = true;
            }
        }
    }
    if (hit) t = best;
    return hit;
}

}  // namespace

// Use `t` and `normal` only when this returns true.
bool RayShape(const Shape& s, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    switch (s.kind) {
        case Kind::Box:
            return RayBox(s, o, d, t, normal);
        case Kind::Sphere:
            return RaySphere(o, d, s.center, s.radius, t, normal);
        case Kind::Capsule:
            return RayCapsule(s, o, d, t, normal);
    }
    return false;
}

}  // namespace engine::detail
