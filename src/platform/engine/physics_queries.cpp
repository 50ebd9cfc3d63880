// What the game asks of physics between steps: the pairs, overlap tests, rays and sphere
// overlaps against every collider and terrain, and the ground under a point.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/physics_shapes.h"
#include "platform/engine/physics_state.h"

namespace engine {

using Shape = detail::WorldShape;
using Kind = detail::WorldShape::Kind;
using namespace detail;  // the physics state and the shapes' geometry

namespace {

// Leaves `unit` untouched when it returns false. The bound is on the squared length, so a
// direction shorter than 1e-6 is refused: (0, 0, 1e-7) has a squared length of 1e-14.
bool Normalize(Vec3 direction, Vec3& unit, const char* what) {
    if (!Finite(direction) || direction.sqrMagnitude() < 1e-12f) {
        Log::Error(std::string("physics: ") + what + " with a zero or invalid direction ignored");
        return false;
    }
    unit = direction.normalized();
    return true;
}

}  // namespace

// Counts the stored records as they are, so it can exceed the size of OverlappingPairs(), which
// leaves out pairs with a collider that is no longer alive.
std::size_t Physics::pairCount() { return S().pairs.size(); }

std::vector<std::pair<Collider*, Collider*>> Physics::OverlappingPairs() {
    std::vector<std::pair<Collider*, Collider*>> out;
    for (const PairRecord& p : S().pairs)
        if (p.a->alive() && p.b->alive()) out.emplace_back(p.a, p.b);
    return out;
}

// Works from the two shapes directly, not from the stored pairs, and applies no filter:
// participation, triggers and a shared object make no difference here. The bounds test is a cheap
// way out before the exact one.
bool Physics::Overlaps(const Collider& a, const Collider& b) {
    Shape p = a.worldShape();
    Shape q = b.worldShape();
    return ShapeBounds(p).Intersects(ShapeBounds(q)) && ShapesOverlap(p, q, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            bool hitTriggers) {
    std::vector<RaycastHit> hits;
    Vec3 d;
    // A NaN limit has to be refused here: every `> maxDistance` test below would be false for it,
    // and nothing would be cut off. Infinity passes and means no limit.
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
        // `near` is where the ray enters the bounds, or 0 when it starts inside them. The shape
        // can't be hit earlier, so this rejects safely, but the real hit may lie further on. For a
        // sphere of radius 1 at (5, 0.8, 0) and a ray from the origin along x, `near` is 4 and `t`
        // is 4.4, so a limit of 4.2 is only caught by the second check.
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
            // Hits without a collider share the highest rank, so two of them at the same distance
            // compare equal and std::sort may leave them in either order.
            return h.collider ? h.collider->id() : std::numeric_limits<std::uint64_t>::max();
        };
        return rank(a) < rank(b);
    });
    return hits;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      bool hitTriggers) {
    // Gathers and sorts every hit to take the first, so it costs as much as RaycastAll. `hit`
    // keeps its old value when nothing is struck.
    auto hits = RaycastAll(origin, direction, maxDistance, hitTriggers);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

// Terrain is not reported, and the result follows the order of the collider list, not distance. A
// radius of 0 is valid and asks which colliders hold the point.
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
    // The hint is tried first and wins where terrains overlap, which saves the search for a caller
    // that stays on one terrain. It needs its own shown() check because it need not come from the
    // active list.
    if (hint && hint->shown() && OnTerrain(*hint, worldPos)) return hint;
    for (Terrain* t : Terrain::activeTerrains())
        if (OnTerrain(*t, worldPos)) return t;
    return nullptr;
}

// `height` is written only when a terrain covers the point on x and z.
bool Physics::TerrainHeight(Vec3 worldPos, float& height) {
    Terrain* t = TerrainAt(worldPos);
    if (!t) return false;
    height = GroundAt(*t, worldPos);
    return true;
}

}  // namespace engine
