// The broad phase and the pairs: colliders listed in the cells of a grid over the ground, and
// the overlapping pairs of the colliders that changed this step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/physics.h"
#include "platform/engine/physics_shapes.h"
#include "platform/engine/physics_state.h"

namespace engine {

using Shape = detail::WorldShape;
using Kind = detail::WorldShape::Kind;
using namespace detail;  // the physics state and the shapes' geometry

// Takes `c` out of the grid cells it is listed in.
void PhysicsAccess::GridRemove(Collider* c) {
    detail::PhysicsState& s = S();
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
void PhysicsAccess::GridInsert(Collider* c) {
    detail::PhysicsState& s = S();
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
// The one of the two whose bounds lie wholly inside the other, when that other is a box
// turned by a whole number of quarter turns (so its bounds are its shape); else nullptr.
const Collider* PhysicsAccess::Inside(const Collider& a, const Collider& b) {
    auto squared = [](const Shape& s) {
        return s.kind == Kind::Box && (s.sinYaw == 0 || s.cosYaw == 0);
    };
    auto holds = [](const Bounds& outer, const Bounds& inner) {
        const Vec3 lo = outer.min(), hi = outer.max(), ilo = inner.min(), ihi = inner.max();
        return ilo.x >= lo.x && ilo.y >= lo.y && ilo.z >= lo.z && ihi.x <= hi.x && ihi.y <= hi.y &&
               ihi.z <= hi.z;
    };
    // A capsule's meeting point is worked out along its segment; only boxes and spheres
    // meet at their middle.
    auto centred = [](const Shape& s) { return s.kind != Kind::Capsule; };
    if (squared(a.shape_) && centred(b.shape_) && holds(a.bounds_, b.bounds_)) return &b;
    if (squared(b.shape_) && centred(a.shape_) && holds(b.bounds_, a.bounds_)) return &a;
    return nullptr;
}

// The pair of `c` and `o` when they overlap, into `found`, the older collider first.
void PhysicsAccess::Test(Collider* c, Collider* o) {
    if (!c->bounds_.Intersects(o->bounds_) || !MayPair(*c, *o)) return;
    Vec3 point;
    if (const Collider* inner = Inside(*c, *o)) {
        // Wholly inside a box that is its own bounds (a play-area trigger): they overlap,
        // and the middle of their shared region is the middle of the inner one's bounds.
        point = inner->bounds_.center;
    } else if (c->shape_.kind == Kind::Box && o->shape_.kind == Kind::Box) {
        // The bounds are at hand: the meeting point is the middle of their overlap.
        if (!BoxBox(c->shape_, o->shape_)) return;
        point =
            (Max(c->bounds_.min(), o->bounds_.min()) + Min(c->bounds_.max(), o->bounds_.max())) *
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
void PhysicsAccess::FindPairs() {
    detail::PhysicsState& s = S();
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
std::int32_t PhysicsAccess::Cell(float v) {
    constexpr float kLimit = 1 << 19;
    return static_cast<std::int32_t>(
        std::clamp(std::floor(v / Physics::kCellSize), -kLimit, kLimit - 1));
}

// 20 bits for each axis.
std::uint64_t PhysicsAccess::Key(std::int32_t x, std::int32_t z) {
    constexpr std::int64_t kOffset = 1 << 19;
    return static_cast<std::uint64_t>(x + kOffset) << 20 | static_cast<std::uint64_t>(z + kOffset);
}

bool PhysicsAccess::MayPair(const Collider& a, const Collider& b) {
    if (&a.gameObject() == &b.gameObject()) return false;
    return !(a.stepBody_ && a.stepBody_ == b.stepBody_);
}

detail::PairKind PhysicsAccess::KindOf(const Collider& a, const Collider& b) {
    if (a.trigger_ || b.trigger_) return PairKind::Trigger;
    if (a.stepBody_ || b.stepBody_) return PairKind::Contact;
    return PairKind::Plain;
}

}  // namespace engine
