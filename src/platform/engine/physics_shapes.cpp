// The geometry of collider shapes: closest points of boxes and segments, overlaps, and the
// axis-aligned Bounds.
#include "platform/engine/physics_shapes.h"

#include <cmath>

namespace engine {

namespace detail {

using Shape = WorldShape;
using Kind = WorldShape::Kind;

namespace {

// Closest point of the box to `p`, in world space.
Vec3 ClosestOnBox(const Shape& box, Vec3 p) {
    Vec3 local = Clamp(BoxToLocal(box, p), -box.half, box.half);
    return BoxToWorld(box, local);
}

// Closest points of two segments (p1-q1 and p2-q2); returns the squared distance.
float SegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    Vec3 d1 = q1 - p1;
    Vec3 d2 = q2 - p2;
    Vec3 r = p1 - p2;
    float a = d1.sqrMagnitude();
    float e = d2.sqrMagnitude();
    float f = Vec3::Dot(d2, r);
    float s = 0;
    float t = 0;
    constexpr float kEps = 1e-12f;
    if (a <= kEps && e <= kEps) {
        c1 = p1;
        c2 = p2;
        return (c1 - c2).sqrMagnitude();
    }
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vec3::Dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vec3::Dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).sqrMagnitude();
}

// Closest point of a segment to a box. The distance to a convex box is convex along the segment,
// so a ternary search on the segment parameter finds its minimum.
float SegmentBox(const Shape& box, Vec3 a, Vec3 b, Vec3& onSegment) {
    Vec3 la = BoxToLocal(box, a);
    Vec3 lb = BoxToLocal(box, b);
    auto dist2 = [&](float t) {
        Vec3 p = Vec3::Lerp(la, lb, t);
        return (p - Clamp(p, -box.half, box.half)).sqrMagnitude();
    };
    float lo = 0;
    float hi = 1;
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3;
        float m2 = hi - (hi - lo) / 3;
        if (dist2(m1) <= dist2(m2))
            hi = m2;
        else
            lo = m1;
    }
    float best = (lo + hi) / 2;
    float bestD = dist2(best);
    for (float t : {0.0f, 1.0f})
        if (float d = dist2(t); d < bestD) {
            bestD = d;
            best = t;
        }
    onSegment = Vec3::Lerp(a, b, best);
    return bestD;
}

}  // namespace

// Overlap test; on overlap `point` is a point where the shapes meet.
bool ShapesOverlap(const Shape& p, const Shape& q, Vec3* point) {
    auto overlapCenter = [&] {
        if (!point) return;
        Bounds a = ShapeBounds(p);
        Bounds b = ShapeBounds(q);
        *point = (Max(a.min(), b.min()) + Min(a.max(), b.max())) * 0.5f;
    };
    if (p.kind == Kind::Box && q.kind == Kind::Box) {
        if (!BoxBox(p, q)) return false;
        overlapCenter();
        return true;
    }
    if (p.kind == Kind::Sphere && q.kind == Kind::Sphere) {
        Vec3 d = q.center - p.center;
        float r = p.radius + q.radius;
        if (d.sqrMagnitude() > r * r) return false;
        if (point) {
            Vec3 n = d.normalized();
            *point = ((p.center + n * p.radius) + (q.center - n * q.radius)) * 0.5f;
        }
        return true;
    }
    if (q.kind == Kind::Box && p.kind != Kind::Box) return ShapesOverlap(q, p, point);
    if (p.kind == Kind::Box && q.kind == Kind::Sphere) {
        Vec3 c = ClosestOnBox(p, q.center);
        if ((c - q.center).sqrMagnitude() > q.radius * q.radius) return false;
        if (point) *point = c;
        return true;
    }
    if (p.kind == Kind::Box) {  // and a capsule
        Vec3 onSegment;
        if (SegmentBox(p, q.a, q.b, onSegment) > q.radius * q.radius) return false;
        if (point) *point = ClosestOnBox(p, onSegment);
        return true;
    }
    // A sphere or a capsule against a sphere or a capsule: both are a segment with a radius.
    Vec3 pa = p.kind == Kind::Sphere ? p.center : p.a;
    Vec3 pb = p.kind == Kind::Sphere ? p.center : p.b;
    Vec3 qa = q.kind == Kind::Sphere ? q.center : q.a;
    Vec3 qb = q.kind == Kind::Sphere ? q.center : q.b;
    Vec3 c1;
    Vec3 c2;
    float r = p.radius + q.radius;
    if (SegmentSegment(pa, pb, qa, qb, c1, c2) > r * r) return false;
    if (point) {
        Vec3 n = (c2 - c1).normalized();
        *point = ((c1 + n * p.radius) + (c2 - n * q.radius)) * 0.5f;
    }
    return true;
}

}  // namespace detail

using namespace detail;
using Shape = detail::WorldShape;

// ---- Bounds ----

Bounds Bounds::FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, hi - lo}; }

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = min();
    Vec3 hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
}

void Bounds::Encapsulate(Vec3 p) { *this = FromMinMax(Min(min(), p), Max(max(), p)); }

bool Bounds::IntersectRay(Vec3 origin, Vec3 direction, float& distance) const {
    if (Contains(origin)) {
        distance = 0;
        return true;
    }
    Shape box;
    box.center = center;
    box.half = Abs(extents());
    Vec3 normal;
    return RayBox(box, origin, direction.normalized(), distance, normal);
}

}  // namespace engine
