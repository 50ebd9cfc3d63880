#include "platform/engine/physics.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics_shapes.h"
#include "platform/engine/physics_state.h"

namespace engine {

using Shape = detail::WorldShape;
using Kind = detail::WorldShape::Kind;
using namespace detail;  // the physics state and the shapes' geometry

namespace {

// Asks for the cache lines of an object (its first two) before they are read.
template <class T>
void Prefetch(const T* object) {
    const char* at = reinterpret_cast<const char*>(object);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
}

bool Same(const void* a, const void* b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

}  // namespace

// The world placement of `t`; parents are worked out once per step and shared by their
// children (a deer's zones hang under its root). The arithmetic is Transform's own.
detail::Pose PhysicsAccess::PoseInStep(const Transform& t) {
    const Transform* parent = t.parent();
    if (!parent) return {t.localPosition, t.localRotation, t.localScale};
    detail::PhysicsState& s = S();
    const auto bits = reinterpret_cast<std::uintptr_t>(parent);
    PoseSlot& slot = s.poses[((bits >> 4) ^ (bits >> 12)) % detail::PhysicsState::kPoseSlots];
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
const Rigidbody* PhysicsAccess::BodyOf(detail::PhysicsState& s, Collider* c) {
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

// Takes `c` out of the step: out of the grid, and its pairs end.
void PhysicsAccess::LeaveStep(Collider* c) {
    GridRemove(c);
    c->inStep_ = false;
    c->changed_ = true;
    S().gone.push_back(c);
}

// Looks at every collider: one that moved or changed is worked out again (its shape, bounds
// and grid cells) and listed in `changed`; one that no longer takes part leaves the step.
void PhysicsAccess::Scan() {
    detail::PhysicsState& s = S();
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
                            std::fabs(shape.center.x) < 1e9f && std::fabs(shape.center.z) < 1e9f;
        if (!usable) {
            if (!c->warned_) {
                c->warned_ = true;
                Log::Error("physics: collider on " + c->gameObject().Path() +
                           " has an invalid position or size; left out");
            }
            if (c->inStep_) LeaveStep(c);
            continue;
        }
        const Bounds b = shape.kind == Kind::Capsule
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

}  // namespace engine
