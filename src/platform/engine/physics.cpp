#include "platform/engine/physics.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/terrain.h"

namespace engine {

namespace {

using Shape = detail::WorldShape;
using Kind = detail::WorldShape::Kind;

enum class PairKind { Plain, Trigger, Contact };

struct PairRecord {
    std::uint64_t idA;  // idA < idB
    std::uint64_t idB;
    // Both stay valid while the record exists: a collider takes its pairs out of the list when it
    // is destroyed. One may be switched off for good (see alive()) until then.
    Collider* a;
    Collider* b;
    PairKind kind;
    Vec3 point;
};

// A world placement worked out during one step, so that children reuse their parent's.
struct PoseSlot {
    const Transform* transform = nullptr;
    std::uint64_t stamp = 0;
    detail::Pose pose;
};

// The grid's cells: a list of colliders for each cell key, found through an open-addressing
// table. A cell once used keeps its (possibly empty) list, so lists never move between keys.
class CellTable {
public:
    // The list of `key`, or nullptr when the cell was never used.
    std::vector<Collider*>* Find(std::uint64_t key) {
        if (slots_.empty()) return nullptr;
        for (std::size_t h = Home(key);; h = (h + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[h];
            if (slot.key == key) return &lists_[slot.list];
            if (slot.key == kEmpty) return nullptr;
        }
    }
    // The list of `key`, made when it is new.
    std::vector<Collider*>& At(std::uint64_t key) {
        if (std::vector<Collider*>* list = Find(key)) return *list;
        if ((lists_.size() + 1) * 2 > slots_.size()) Grow();
        std::size_t h = Home(key);
        while (slots_[h].key != kEmpty) h = (h + 1) & (slots_.size() - 1);
        slots_[h] = {key, static_cast<std::uint32_t>(lists_.size())};
        keys_.push_back(key);
        return lists_.emplace_back();
    }
    // Forgets every cell (when no collider is left in any).
    void Clear() {
        slots_.clear();
        keys_.clear();
        lists_.clear();
    }
    bool empty() const { return lists_.empty(); }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t key = kEmpty;
        std::uint32_t list = 0;
    };
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Grow() {
        const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
        slots_.assign(size, Slot{});
        shift_ = 64 - std::countr_zero(size);
        for (std::uint32_t i = 0; i < keys_.size(); ++i) {
            std::size_t h = Home(keys_[i]);
            while (slots_[h].key != kEmpty) h = (h + 1) & (size - 1);
            slots_[h] = {keys_[i], i};
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::uint64_t> keys_;  // the key of each list
    std::vector<std::vector<Collider*>> lists_;
    int shift_ = 58;
};

struct PhysicsState {
    // Every collider alive, in creation order; a destroyed one leaves a null until Colliders()
    // closes the gaps.
    std::vector<Collider*> colliders;
    bool gaps = false;
    std::vector<Rigidbody*> bodies;  // every rigid body alive, in creation order
    std::uint64_t nextId = 1;
    bool installed = false;
    bool stepping = false;
    std::vector<PairRecord> pairs;  // overlapping after the last step, sorted by ids

    // Grows whenever a Rigidbody is made or destroyed; colliders keep the body they found until
    // it changes.
    std::uint64_t bodyGeneration = 1;
    // Objects that carry a body, sorted by object (the older body first), for bodyTableGeneration.
    std::vector<std::pair<const GameObject*, const Rigidbody*>> bodyTable;
    std::uint64_t bodyTableGeneration = 0;

    // Placements of parents worked out by the running step (slots of older steps are stale).
    static constexpr std::size_t kPoseSlots = 256;
    PoseSlot poses[kPoseSlots];
    std::uint64_t poseStamp = 0;

    // The broad-phase grid, kept from step to step: the colliders in the last step listed in
    // each x/z cell they reach (in no order), and those too large for it.
    CellTable grid;
    std::vector<Collider*> large;

    // Working lists of the step, kept between steps so that their memory is reused.
    std::vector<Collider*> changed;  // in the step, and new or changed since the last
    std::vector<Collider*> gone;     // in the last step but not in this one
    std::vector<PairRecord> found;   // the pairs of changed colliders
    std::vector<PairRecord> next;    // every pair after this step
};

// The current world's; it outlives the world's colliders, which unregister from it.
PhysicsState& S() { return World::Current().Get<PhysicsState>(); }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

Vec3 Min(Vec3 a, Vec3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
Vec3 Clamp(Vec3 v, Vec3 lo, Vec3 hi) { return Max(lo, Min(v, hi)); }

float Axis(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
void SetAxis(Vec3& v, int i, float value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }

// ---- box frame: a box turns about y only ----

Vec3 BoxToLocalDir(const Shape& s, Vec3 v) {
    return {s.cosYaw * v.x - s.sinYaw * v.z, v.y, s.sinYaw * v.x + s.cosYaw * v.z};
}
Vec3 BoxToLocal(const Shape& s, Vec3 p) { return BoxToLocalDir(s, p - s.center); }
Vec3 BoxToWorldDir(const Shape& s, Vec3 v) {
    return {s.cosYaw * v.x + s.sinYaw * v.z, v.y, -s.sinYaw * v.x + s.cosYaw * v.z};
}
Vec3 BoxToWorld(const Shape& s, Vec3 local) { return s.center + BoxToWorldDir(s, local); }

// Closest point of the box to `p`, in world space.
Vec3 ClosestOnBox(const Shape& box, Vec3 p) {
    Vec3 local = Clamp(BoxToLocal(box, p), -box.half, box.half);
    return BoxToWorld(box, local);
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    if (len2 < 1e-12f) return a;
    float t = std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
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

Bounds ShapeBounds(const Shape& s) {
    switch (s.kind) {
        case Kind::Box: {
            float c = std::fabs(s.cosYaw);
            float n = std::fabs(s.sinYaw);
            Vec3 ext{c * s.half.x + n * s.half.z, s.half.y, n * s.half.x + c * s.half.z};
            return {s.center, ext * 2};
        }
        case Kind::Sphere:
            return {s.center, Vec3::one() * (2 * s.radius)};
        case Kind::Capsule: {
            Vec3 r = Vec3::one() * s.radius;
            return Bounds::FromMinMax(Min(s.a, s.b) - r, Max(s.a, s.b) + r);
        }
    }
    return {};
}

// Separating-axis test of two upright boxes: their heights overlap and their footprints
// (rectangles on x/z) overlap on each of the four edge directions.
bool BoxBox(const Shape& p, const Shape& q) {
    if (std::fabs(p.center.y - q.center.y) > p.half.y + q.half.y) return false;
    const float axes[4][2] = {
        {p.cosYaw, -p.sinYaw}, {p.sinYaw, p.cosYaw}, {q.cosYaw, -q.sinYaw}, {q.sinYaw, q.cosYaw}};
    float dx = q.center.x - p.center.x;
    float dz = q.center.z - p.center.z;
    auto radius = [](const Shape& s, const float* l) {
        return s.half.x * std::fabs(s.cosYaw * l[0] - s.sinYaw * l[1]) +
               s.half.z * std::fabs(s.sinYaw * l[0] + s.cosYaw * l[1]);
    };
    for (const auto& l : axes) {
        float gap = std::fabs(dx * l[0] + dz * l[1]);
        if (gap > radius(p, l) + radius(q, l)) return false;
    }
    return true;
}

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

// ---- rays (direction of unit length) ----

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
    if (enterAxis < 0 || enter < 0) return false;
    t = enter;
    Vec3 ln;
    SetAxis(ln, enterAxis, Axis(ld, enterAxis) > 0 ? -1.0f : 1.0f);
    normal = BoxToWorldDir(s, ln);
    return true;
}

bool RayCapsule(const Shape& s, Vec3 o, Vec3 d, float& t, Vec3& normal) {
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
        Vec3 dp = d - u * Vec3::Dot(d, u);
        Vec3 op = oc - u * Vec3::Dot(oc, u);
        float qa = dp.sqrMagnitude();
        float qb = 2 * Vec3::Dot(op, dp);
        float qc = op.sqrMagnitude() - s.radius * s.radius;
        float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-12f && disc >= 0) {
            float tt = (-qb - std::sqrt(disc)) / (2 * qa);
            float along = Vec3::Dot(oc + d * tt, u);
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

// ---- terrain ----

// A terrain covers [position, position + size] on x and z.
bool OnTerrain(const Terrain& t, Vec3 p) {
    Vec3 at = t.position();
    return p.x >= at.x && p.x <= at.x + t.size.x && p.z >= at.z && p.z <= at.z + t.size.z;
}

// World height of the ground (the terrain samples from its own position).
float GroundAt(const Terrain& t, Vec3 p) { return t.position().y + t.SampleHeight(p); }

Vec3 TerrainNormal(const Terrain& t, Vec3 p) {
    constexpr float kStep = 0.1f;
    float hx0 = GroundAt(t, p - Vec3{kStep, 0, 0});
    float hx1 = GroundAt(t, p + Vec3{kStep, 0, 0});
    float hz0 = GroundAt(t, p - Vec3{0, 0, kStep});
    float hz1 = GroundAt(t, p + Vec3{0, 0, kStep});
    return Vec3{(hx0 - hx1) / (2 * kStep), 1, (hz0 - hz1) / (2 * kStep)}.normalized();
}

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

// Physics only sees colliders with a finite, sane shape; a broken one is reported once.
bool UsableShape(const Shape& s) {
    // Each number times 0 is 0 when it is finite and NaN when it is not: one test for all.
    const float zero = s.center.x * 0 + s.center.y * 0 + s.center.z * 0 + s.half.x * 0 +
                       s.half.y * 0 + s.half.z * 0 + s.radius * 0 + s.a.x * 0 + s.a.y * 0 +
                       s.a.z * 0 + s.b.x * 0 + s.b.y * 0 + s.b.z * 0 + s.cosYaw * 0 + s.sinYaw * 0;
    return zero == 0 && std::fabs(s.center.x) < 1e9f && std::fabs(s.center.z) < 1e9f;
}

bool Normalize(Vec3 direction, Vec3& unit, const char* what) {
    if (!Finite(direction) || direction.sqrMagnitude() < 1e-12f) {
        Log::Error(std::string("physics: ") + what + " with a zero or invalid direction ignored");
        return false;
    }
    unit = direction.normalized();
    return true;
}

}  // namespace

// Reaches Collider internals for the physics step and the destruction path.
struct PhysicsAccess {
    // The registry without gaps, still in creation order (ids grow with creation).
    static const std::vector<Collider*>& Colliders() {
        PhysicsState& s = S();
        if (s.gaps) {
            std::erase(s.colliders, nullptr);
            for (std::size_t i = 0; i < s.colliders.size(); ++i) s.colliders[i]->slot_ = i;
            s.gaps = false;
        }
        return s.colliders;
    }

    // The world placement of `t`; parents are worked out once per step and shared by their
    // children (a deer's zones hang under its root). The arithmetic is Transform's own.
    static detail::Pose PoseInStep(const Transform& t) {
        const Transform* parent = t.parent();
        if (!parent) return {t.localPosition, t.localRotation, t.localScale};
        PhysicsState& s = S();
        const auto bits = reinterpret_cast<std::uintptr_t>(parent);
        PoseSlot& slot = s.poses[((bits >> 4) ^ (bits >> 12)) % PhysicsState::kPoseSlots];
        if (slot.transform != parent || slot.stamp != s.poseStamp) {
            detail::Pose up = PoseInStep(*parent);  // may reuse this slot for a grandparent
            slot.transform = parent;
            slot.stamp = s.poseStamp;
            slot.pose = up;
        }
        return detail::ChildPose(slot.pose, t);
    }

    // The Rigidbody `c` moves with: the first body (in creation order) on its object or the
    // nearest parent that has one. Kept on the collider until a body is made or destroyed or a
    // parent changes.
    static const Rigidbody* BodyOf(PhysicsState& s, Collider* c) {
        const GameObject* object = &c->gameObject();
        if (c->bodyGeneration_ == s.bodyGeneration && c->chainLength_ <= Collider::kChainCached) {
            const GameObject* p = object->parent();
            bool same = true;
            for (std::size_t n = 0; n < c->chainLength_; ++n) {
                if (p != c->chain_[n]) {
                    same = false;
                    break;
                }
                p = p->parent();
            }
            if (same && !p && (!c->body_ || c->body_->alive())) return c->body_;
        }
        if (s.bodyTableGeneration != s.bodyGeneration) {
            s.bodyTable.clear();
            for (const Rigidbody* b : s.bodies)
                if (b->alive()) s.bodyTable.emplace_back(&b->gameObject(), b);
            std::stable_sort(s.bodyTable.begin(), s.bodyTable.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            s.bodyTableGeneration = s.bodyGeneration;
        }
        const Rigidbody* found = nullptr;
        for (const GameObject* g = object; g && !found; g = g->parent()) {
            auto it = std::lower_bound(
                s.bodyTable.begin(), s.bodyTable.end(), g,
                [](const auto& entry, const GameObject* key) { return entry.first < key; });
            for (; it != s.bodyTable.end() && it->first == g; ++it)
                if (it->second->alive()) {
                    found = it->second;
                    break;
                }
        }
        std::size_t n = 0;
        for (const GameObject* p = object->parent(); p; p = p->parent(), ++n)
            if (n < Collider::kChainCached) c->chain_[n] = p;
        c->chainLength_ = static_cast<std::uint8_t>(std::min(n, Collider::kChainCached + 1));
        c->body_ = found;
        c->bodyGeneration_ = s.bodyGeneration;
        return found;
    }

    // Asks for the cache lines of an object (its first two) before they are read.
    template <class T>
    static void Prefetch(const T* object) {
        const char* at = reinterpret_cast<const char*>(object);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
    }

    static bool Same(const void* a, const void* b, std::size_t bytes) {
        return std::memcmp(a, b, bytes) == 0;
    }

    // Takes `c` out of the grid cells it is listed in.
    static void GridRemove(Collider* c) {
        PhysicsState& s = S();
        auto drop = [c](std::vector<Collider*>& list) {
            auto it = std::find(list.begin(), list.end(), c);
            if (it == list.end()) return;
            *it = list.back();
            list.pop_back();
        };
        if (c->large_) {
            drop(s.large);
            return;
        }
        for (std::int32_t x = c->cellX0_; x <= c->cellX1_; ++x)
            for (std::int32_t z = c->cellZ0_; z <= c->cellZ1_; ++z)
                if (std::vector<Collider*>* list = s.grid.Find(Key(x, z))) drop(*list);
    }

    // Lists `c` in the cells its bounds reach, or with the large ones.
    static void GridInsert(Collider* c) {
        PhysicsState& s = S();
        if (c->large_) {
            s.large.push_back(c);
            return;
        }
        c->alone_ = true;
        for (std::int32_t x = c->cellX0_; x <= c->cellX1_; ++x)
            for (std::int32_t z = c->cellZ0_; z <= c->cellZ1_; ++z) {
                std::vector<Collider*>& list = s.grid.At(Key(x, z));
                for (Collider* o : list) o->alone_ = false;
                if (!list.empty()) c->alone_ = false;
                list.push_back(c);
            }
    }

    // Takes `c` out of the step: out of the grid, and its pairs end.
    static void LeaveStep(Collider* c) {
        GridRemove(c);
        c->inStep_ = false;
        c->changed_ = true;
        S().gone.push_back(c);
    }

    // Looks at every collider: one that moved or changed is worked out again (its shape, bounds
    // and grid cells) and listed in `changed`; one that no longer takes part leaves the step.
    static void Scan() {
        PhysicsState& s = S();
        s.changed.clear();
        s.gone.clear();
        ++s.poseStamp;
        const auto& all = Colliders();
        const std::size_t count = all.size();
        if (count == 0 && !s.grid.empty()) s.grid.Clear();  // the cells of scenes gone
        // Colliders and their objects lie all over the heap: asking for them a few colliders
        // ahead lets the memory fetches overlap instead of waiting for each in turn.
        constexpr std::size_t kAhead = 8;
        constexpr std::int64_t kMaxCells = 64;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * kAhead < count) Prefetch(all[i + 2 * kAhead]);
            if (i + kAhead < count) {
                const Collider* next = all[i + kAhead];
                if (!next->queriesOnly) {
                    // The step reads and writes much of a taking-part collider: all of it.
                    const char* at = reinterpret_cast<const char*>(next);
                    for (std::size_t line = 2; line * 64 < sizeof(BoxCollider); ++line)
                        __builtin_prefetch(at + line * 64);
                    Prefetch(next->life().get());
                    Prefetch(&next->gameObject());
                }
            }
            Collider* c = all[i];
            c->changed_ = false;
            if (c->queriesOnly || !c->participating()) {
                if (c->inStep_) LeaveStep(c);
                continue;
            }
            const detail::Pose pose = PoseInStep(c->transform());
            float params[Collider::kShapeParams];
            c->shapeParams(params);
            const Rigidbody* body = BodyOf(s, c);
            if (c->inStep_ && Same(&pose, &c->pose_, sizeof pose) &&
                Same(params, c->params_, sizeof params) && body == c->stepBody_ &&
                c->isTrigger == c->trigger_)
                continue;  // as it was: shape, bounds, cells and pairs stay
            // The shape as placed at the origin is kept while only the position changes (a
            // walker going straight on); the shape is then that one moved to the position.
            if (!c->inStep_ || !Same(&pose.rotation, &c->pose_.rotation, sizeof(Quat)) ||
                !Same(&pose.scale, &c->pose_.scale, sizeof(Vec3)) ||
                !Same(params, c->params_, sizeof params)) {
                c->local_ = c->shapeAt({Vec3{}, pose.rotation, pose.scale});
                c->localBounds_ = ShapeBounds(c->local_);
                c->localUsable_ = UsableShape(c->local_);
            }
            Shape shape = c->local_;
            shape.center += pose.position;
            shape.a += pose.position;
            shape.b += pose.position;
            const bool usable = c->localUsable_ && Finite(pose.position) &&
                                std::fabs(shape.center.x) < 1e9f &&
                                std::fabs(shape.center.z) < 1e9f;
            if (!usable) {
                if (!c->warned_) {
                    c->warned_ = true;
                    Log::Error("physics: collider on " + c->gameObject().Path() +
                               " has an invalid position or size; left out");
                }
                if (c->inStep_) LeaveStep(c);
                continue;
            }
            const Bounds b =
                shape.kind == Kind::Capsule
                    ? ShapeBounds(shape)
                    : Bounds{c->localBounds_.center + pose.position, c->localBounds_.size};
            const Vec3 lo = b.min();
            const Vec3 hi = b.max();
            const std::int32_t x0 = Cell(lo.x), x1 = Cell(hi.x), z0 = Cell(lo.z), z1 = Cell(hi.z);
            const bool large = std::int64_t{x1 - x0 + 1} * (z1 - z0 + 1) > kMaxCells;
            const bool sameCells = c->inStep_ && large == c->large_ &&
                                   (large || (x0 == c->cellX0_ && x1 == c->cellX1_ &&
                                              z0 == c->cellZ0_ && z1 == c->cellZ1_));
            if (!sameCells) {
                if (c->inStep_) GridRemove(c);
                c->large_ = large;
                c->cellX0_ = x0;
                c->cellX1_ = x1;
                c->cellZ0_ = z0;
                c->cellZ1_ = z1;
                GridInsert(c);
            }
            c->pose_ = pose;
            std::memcpy(c->params_, params, sizeof params);
            c->stepBody_ = body;
            c->trigger_ = c->isTrigger;
            c->shape_ = shape;
            c->bounds_ = b;
            c->inStep_ = true;
            c->changed_ = true;
            s.changed.push_back(c);
        }
    }

    // The one of the two whose bounds lie wholly inside the other, when that other is a box
    // turned by a whole number of quarter turns (so its bounds are its shape); else nullptr.
    static const Collider* Inside(const Collider& a, const Collider& b) {
        auto squared = [](const Shape& s) {
            return s.kind == Kind::Box && (s.sinYaw == 0 || s.cosYaw == 0);
        };
        auto holds = [](const Bounds& outer, const Bounds& inner) {
            const Vec3 lo = outer.min(), hi = outer.max(), ilo = inner.min(), ihi = inner.max();
            return ilo.x >= lo.x && ilo.y >= lo.y && ilo.z >= lo.z && ihi.x <= hi.x &&
                   ihi.y <= hi.y && ihi.z <= hi.z;
        };
        // A capsule's meeting point is worked out along its segment; only boxes and spheres
        // meet at their middle.
        auto centred = [](const Shape& s) { return s.kind != Kind::Capsule; };
        if (squared(a.shape_) && centred(b.shape_) && holds(a.bounds_, b.bounds_)) return &b;
        if (squared(b.shape_) && centred(a.shape_) && holds(b.bounds_, a.bounds_)) return &a;
        return nullptr;
    }

    // The pair of `c` and `o` when they overlap, into `found`, the older collider first.
    static void Test(Collider* c, Collider* o) {
        if (!c->bounds_.Intersects(o->bounds_) || !MayPair(*c, *o)) return;
        Vec3 point;
        if (const Collider* inner = Inside(*c, *o)) {
            // Wholly inside a box that is its own bounds (a play-area trigger): they overlap,
            // and the middle of their shared region is the middle of the inner one's bounds.
            point = inner->bounds_.center;
        } else if (c->shape_.kind == Kind::Box && o->shape_.kind == Kind::Box) {
            // The bounds are at hand: the meeting point is the middle of their overlap.
            if (!BoxBox(c->shape_, o->shape_)) return;
            point = (Max(c->bounds_.min(), o->bounds_.min()) +
                     Min(c->bounds_.max(), o->bounds_.max())) *
                    0.5f;
        } else if (!ShapesOverlap(c->shape_, o->shape_, &point)) {
            return;
        }
        Collider* a = c->id_ < o->id_ ? c : o;
        Collider* b = a == c ? o : c;
        S().found.push_back({a->id_, b->id_, a, b, KindOf(*a, *b), point});
    }

    // The pairs of every changed collider, into `found`, sorted. A pair of two changed ones is
    // found by the older; a pair in several shared cells only in the cell holding the low
    // corner of the two boxes' shared region.
    static void FindPairs() {
        PhysicsState& s = S();
        s.found.clear();
        auto skip = [](const Collider* c, const Collider* o) {
            return o == c || (o->changed_ && o->id_ < c->id_);
        };
        const std::size_t count = s.changed.size();
        for (std::size_t i = 0; i < count; ++i) {
            // The colliders were last read in the scan: ask for the fields used here again.
            if (i + 8 < count) {
                const Collider* next = s.changed[i + 8];
                __builtin_prefetch(&next->large_);
                __builtin_prefetch(&next->bounds_);
                __builtin_prefetch(&next->shape_);
                __builtin_prefetch(&next->id_);
                __builtin_prefetch(&next->gameObject());
            }
            Collider* c = s.changed[i];
            if (c->large_) {
                for (Collider* o : Colliders())
                    if (o->inStep_ && !skip(c, o)) Test(c, o);
                continue;
            }
            // Alone in its cells (as when it last looked, and nobody came since): no pair there.
            bool alone = true;
            for (std::int32_t x = c->cellX0_; x <= c->cellX1_ && !c->alone_; ++x)
                for (std::int32_t z = c->cellZ0_; z <= c->cellZ1_; ++z) {
                    const std::uint64_t key = Key(x, z);
                    const std::vector<Collider*>* list = s.grid.Find(key);
                    if (!list) continue;
                    if (list->size() > 1) alone = false;
                    for (Collider* o : *list) {
                        if (skip(c, o) || !c->bounds_.Intersects(o->bounds_)) continue;
                        const Vec3 corner = Max(c->bounds_.min(), o->bounds_.min());
                        if (Key(Cell(corner.x), Cell(corner.z)) != key) continue;
                        Test(c, o);
                    }
                }
            c->alone_ = alone;
            for (Collider* o : s.large)
                if (!skip(c, o)) Test(c, o);
        }
        std::sort(s.found.begin(), s.found.end(), [](const PairRecord& x, const PairRecord& y) {
            return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
        });
    }

    // Grid cell of a coordinate, kept within 2^19 cells either side of the origin (thousands of
    // kilometres); clamping keeps overlapping ranges overlapping, so no pair is lost.
    static std::int32_t Cell(float v) {
        constexpr float kLimit = 1 << 19;
        return static_cast<std::int32_t>(
            std::clamp(std::floor(v / Physics::kCellSize), -kLimit, kLimit - 1));
    }

    // 20 bits for each axis.
    static std::uint64_t Key(std::int32_t x, std::int32_t z) {
        constexpr std::int64_t kOffset = 1 << 19;
        return static_cast<std::uint64_t>(x + kOffset) << 20 |
               static_cast<std::uint64_t>(z + kOffset);
    }

    static bool MayPair(const Collider& a, const Collider& b) {
        if (&a.gameObject() == &b.gameObject()) return false;
        return !(a.stepBody_ && a.stepBody_ == b.stepBody_);
    }

    static PairKind KindOf(const Collider& a, const Collider& b) {
        if (a.trigger_ || b.trigger_) return PairKind::Trigger;
        if (a.stepBody_ || b.stepBody_) return PairKind::Contact;
        return PairKind::Plain;
    }

    // Takes every pair of `c` out of the pair list; the trigger pairs taken out go to `gone`.
    static void Forget(Collider* c, std::vector<PairRecord>* gone) {
        if (c->pairs_ == 0) return;
        auto& pairs = S().pairs;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const PairRecord& p = pairs[i];
            if (p.a != c && p.b != c) {
                pairs[kept++] = p;
                continue;
            }
            Collider* other = p.a == c ? p.b : p.a;
            --other->pairs_;
            if (p.kind == PairKind::Trigger && gone) gone->push_back(p);
        }
        pairs.resize(kept);
        c->pairs_ = 0;
    }

    static void Register(Collider* c) {
        PhysicsState& s = S();
        c->id_ = s.nextId++;
        c->slot_ = s.colliders.size();
        s.colliders.push_back(c);
    }

    static void Unregister(Collider* c) {
        PhysicsState& s = S();
        Forget(c, nullptr);
        if (c->inStep_) {
            GridRemove(c);
            c->inStep_ = false;
        }
        std::erase(s.changed, c);
        std::erase(s.gone, c);
        if (c->slot_ < s.colliders.size() && s.colliders[c->slot_] == c) {
            s.colliders[c->slot_] = nullptr;
            s.gaps = true;
        }
    }
};

namespace {

// Every component of `self`'s object that has had its creation step hears about `other`. The
// components are taken as Refs first, so callbacks may add, hide or destroy anything.
template <class Fn>
void Notify(const Ref<Collider>& self, const Ref<Collider>& other, Fn&& fn) {
    if (!self || !other) return;
    GameObject& object = self->gameObject();
    if (object.destroying()) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(object.components().size());
    for (const auto& c : object.components()) targets.emplace_back(c.get());
    for (const Ref<Component>& t : targets) {
        if (!t || !t->awoken()) continue;
        if (!other) return;
        fn(*t, *other);
    }
}

void TriggerExit(const Ref<Collider>& self, const Ref<Collider>& other) {
    Notify(self, other, [](Component& c, Collider& o) { c.OnTriggerExit(o); });
}

void TriggerEnter(const Ref<Collider>& self, const Ref<Collider>& other) {
    Notify(self, other, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
}

void ContactEnter(const Ref<Collider>& self, const Ref<Collider>& other, Vec3 point) {
    Notify(self, other, [point](Component& c, Collider& o) {
        Collision contact{&o, point};
        c.OnCollisionEnter(contact);
    });
}

}  // namespace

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

// ---- colliders ----

Collider::Collider() {
    PhysicsAccess::Register(this);
    Physics::Install();
}

Collider::~Collider() { PhysicsAccess::Unregister(this); }

Rigidbody::Rigidbody() {
    S().bodies.push_back(this);
    ++S().bodyGeneration;
}

Rigidbody::~Rigidbody() {
    std::erase(S().bodies, this);
    ++S().bodyGeneration;
}

Bounds Collider::bounds() const { return ShapeBounds(worldShape()); }

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>();
}

bool Collider::participating() const {
    const GameObject& g = gameObject();
    return alive() && enabled && g.activeInHierarchy() && !g.destroyQueued() && !g.destroying();
}

void Collider::Awake() { Physics::Install(); }

void Collider::OnDestroy() {
    // Both sides hear it, except an object that is itself being destroyed.
    std::vector<PairRecord> gone;
    PhysicsAccess::Forget(this, &gone);
    for (const PairRecord& p : gone) {
        const Ref<Collider> a(p.a);
        const Ref<Collider> b(p.b);
        TriggerExit(a, b);
        TriggerExit(b, a);
    }
}

namespace detail {

Pose ChildPose(const Pose& parent, const Transform& t) {
    return {parent.position + parent.rotation * Vec3::Scale(parent.scale, t.localPosition),
            parent.rotation * t.localRotation, Vec3::Scale(parent.scale, t.localScale)};
}

Pose PoseOf(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) return {t.localPosition, t.localRotation, t.localScale};
    return ChildPose(PoseOf(*parent), t);
}

}  // namespace detail

namespace {

// The yaw of a rotation, from its forward axis (or its right axis when looking straight up).
void Yaw(Quat q, float& c, float& s) {
    // The turned forward axis (q * (0, 0, 1)) on the ground, written out.
    const Vec3 f{2 * (q.x * q.z + q.w * q.y), 0, 1 - 2 * (q.x * q.x + q.y * q.y)};
    float len = std::sqrt(f.x * f.x + f.z * f.z);
    if (len > 1e-4f) {
        s = f.x / len;
        c = f.z / len;
        return;
    }
    Vec3 r = q * Vec3::right();
    len = std::sqrt(r.x * r.x + r.z * r.z);
    if (len < 1e-6f) {
        c = 1;
        s = 0;
        return;
    }
    c = r.x / len;
    s = -r.z / len;
}

float MaxAxis(Vec3 v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

}  // namespace

detail::WorldShape BoxCollider::shapeAt(const detail::Pose& t) const {
    Shape s;
    s.kind = Kind::Box;
    s.center = t.position + t.rotation * Vec3::Scale(t.scale, center);
    s.half = Abs(Vec3::Scale(size, t.scale)) * 0.5f;
    Yaw(t.rotation, s.cosYaw, s.sinYaw);
    return s;
}

void BoxCollider::shapeParams(float (&out)[kShapeParams]) const {
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = size.x, out[4] = size.y, out[5] = size.z;
    out[6] = out[7] = 0;
}

void SphereCollider::shapeParams(float (&out)[kShapeParams]) const {
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = radius;
    out[4] = out[5] = out[6] = out[7] = 0;
}

void CapsuleCollider::shapeParams(float (&out)[kShapeParams]) const {
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = radius, out[4] = height, out[5] = static_cast<float>(direction);
    out[6] = out[7] = 0;
}

detail::WorldShape SphereCollider::shapeAt(const detail::Pose& t) const {
    Shape s;
    s.kind = Kind::Sphere;
    s.center = t.position + t.rotation * Vec3::Scale(t.scale, center);
    s.radius = std::fabs(radius) * MaxAxis(t.scale);
    return s;
}

detail::WorldShape CapsuleCollider::shapeAt(const detail::Pose& t) const {
    Shape s;
    s.kind = Kind::Capsule;
    int axis = std::clamp(direction, 0, 2);
    Vec3 scale = Abs(t.scale);
    float along = Axis(scale, axis);
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::fmax(across, Axis(scale, i));
    s.radius = std::fabs(radius) * across;
    float half = std::fmax(0.0f, std::fabs(height) * along * 0.5f - s.radius);
    Vec3 unit;
    SetAxis(unit, axis, 1);
    Vec3 mid = t.position + t.rotation * Vec3::Scale(t.scale, center);
    Vec3 dir = t.rotation * unit;
    s.center = mid;
    s.a = mid - dir * half;
    s.b = mid + dir * half;
    return s;
}

// ---- Physics ----

void Physics::Install() {
    PhysicsState& s = S();
    if (s.installed) return;
    s.installed = true;
    Engine::SetPhysicsStep([](float dt) { Physics::Step(dt); });
}

void Physics::Step(float dt) {
    PhysicsState& s = S();
    if (!(dt > 0)) return;
    if (s.stepping) {
        Log::Error("physics: step called from inside a physics event; ignored");
        return;
    }
    s.stepping = true;
    struct Done {
        ~Done() { S().stepping = false; }
    } done;

    PhysicsAccess::Scan();
    if (s.changed.empty() && s.gone.empty()) return;  // nothing moved: every pair stays
    PhysicsAccess::FindPairs();
    // The pairs of colliders that stayed as they were, then those just found: sorted by ids.
    auto& now = s.next;
    now.clear();
    auto kept = [](const PairRecord& p) { return !p.a->changed_ && !p.b->changed_; };
    auto byIds = [](const PairRecord& x, const PairRecord& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    };
    {
        std::size_t f = 0;
        for (const PairRecord& p : s.pairs) {
            if (!kept(p)) continue;
            while (f < s.found.size() && byIds(s.found[f], p)) now.push_back(s.found[f++]);
            now.push_back(p);
        }
        now.insert(now.end(), s.found.begin() + static_cast<std::ptrdiff_t>(f), s.found.end());
    }
    for (Collider* c : s.gone) c->changed_ = false;

    struct Event {
        Ref<Collider> a, b;
        Vec3 point;
    };
    std::vector<Event> exits, enters, contacts;
    // Pair counts follow the list as it changes: one pass, no recount.
    auto ended = [&](const PairRecord& p) {
        --p.a->pairs_;
        --p.b->pairs_;
        if (p.kind == PairKind::Trigger) exits.push_back({p.a, p.b, p.point});
    };
    auto started = [&](const PairRecord& p) {
        ++p.a->pairs_;
        ++p.b->pairs_;
        if (p.kind == PairKind::Trigger) enters.push_back({p.a, p.b, p.point});
        if (p.kind == PairKind::Contact) contacts.push_back({p.a, p.b, p.point});
    };
    const auto& old = s.pairs;
    std::size_t o = 0, n = 0;
    auto less = [](const PairRecord& x, const PairRecord& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    };
    while (o < old.size() || n < now.size()) {
        if (n == now.size() || (o < old.size() && less(old[o], now[n]))) {
            ended(old[o++]);
        } else if (o == old.size() || less(now[n], old[o])) {
            started(now[n++]);
        } else {
            if (old[o].kind != now[n].kind) {
                ended(old[o]);
                started(now[n]);
            }
            ++o;
            ++n;
        }
    }
    s.pairs.swap(now);  // the old list's memory serves the next step

    // The pair list is final for this step; callbacks can no longer disturb the comparison.
    for (const Event& e : exits) {
        TriggerExit(e.a, e.b);
        TriggerExit(e.b, e.a);
    }
    for (const Event& e : enters) {
        TriggerEnter(e.a, e.b);
        TriggerEnter(e.b, e.a);
    }
    for (const Event& e : contacts) {
        ContactEnter(e.a, e.b, e.point);
        ContactEnter(e.b, e.a, e.point);
    }
}

std::size_t Physics::pairCount() { return S().pairs.size(); }

std::vector<std::pair<Collider*, Collider*>> Physics::OverlappingPairs() {
    std::vector<std::pair<Collider*, Collider*>> out;
    for (const PairRecord& p : S().pairs)
        if (p.a->alive() && p.b->alive()) out.emplace_back(p.a, p.b);
    return out;
}

bool Physics::Overlaps(const Collider& a, const Collider& b) {
    Shape p = a.worldShape();
    Shape q = b.worldShape();
    return ShapeBounds(p).Intersects(ShapeBounds(q)) && ShapesOverlap(p, q, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            bool hitTriggers) {
    std::vector<RaycastHit> hits;
    Vec3 d;
    if (!Finite(origin) || std::isnan(maxDistance)) {
        Log::Error("physics: raycast from an invalid origin ignored");
        return hits;
    }
    if (!Normalize(direction, d, "raycast")) return hits;
    if (maxDistance < 0) return hits;

    // Every collider is tested (a box test on its bounds first): shots are few per frame, and
    // the grid is only rebuilt by the step, so it could be stale for objects moved since.
    for (Collider* c : PhysicsAccess::Colliders()) {
        if (!c->participating() || (c->isTrigger && !hitTriggers)) continue;
        Shape shape = c->worldShape();
        if (!UsableShape(shape)) continue;
        float near;
        if (!ShapeBounds(shape).IntersectRay(origin, d, near) || near > maxDistance) continue;
        float t;
        Vec3 normal;
        if (!RayShape(shape, origin, d, t, normal) || t > maxDistance) continue;
        RaycastHit h;
        h.point = origin + d * t;
        h.distance = t;
        h.normal = normal;
        h.collider = c;
        h.hitTransform = &c->transform();
        hits.push_back(h);
    }
    for (Terrain* t : Terrain::activeTerrains()) {
        RaycastHit h;
        if (RayTerrain(*t, origin, d, maxDistance, h)) hits.push_back(h);
    }
    // Nearest first; at equal distance older colliders first and terrain last.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        auto rank = [](const RaycastHit& h) {
            return h.collider ? h.collider->id() : std::numeric_limits<std::uint64_t>::max();
        };
        return rank(a) < rank(b);
    });
    return hits;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      bool hitTriggers) {
    auto hits = RaycastAll(origin, direction, maxDistance, hitTriggers);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, bool hitTriggers) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("physics: sphere overlap with an invalid centre or radius ignored");
        return out;
    }
    Shape probe;
    probe.kind = Kind::Sphere;
    probe.center = center;
    probe.radius = radius;
    Bounds box = ShapeBounds(probe);
    for (Collider* c : PhysicsAccess::Colliders()) {
        if (!c->participating() || (c->isTrigger && !hitTriggers)) continue;
        Shape shape = c->worldShape();
        if (!UsableShape(shape) || !ShapeBounds(shape).Intersects(box)) continue;
        if (ShapesOverlap(shape, probe, nullptr)) out.push_back(c);
    }
    return out;
}

Terrain* Physics::TerrainAt(Vec3 worldPos, Terrain* hint) {
    if (hint && hint->shown() && OnTerrain(*hint, worldPos)) return hint;
    for (Terrain* t : Terrain::activeTerrains())
        if (OnTerrain(*t, worldPos)) return t;
    return nullptr;
}

bool Physics::TerrainHeight(Vec3 worldPos, float& height) {
    Terrain* t = TerrainAt(worldPos);
    if (!t) return false;
    height = GroundAt(*t, worldPos);
    return true;
}

}  // namespace engine
