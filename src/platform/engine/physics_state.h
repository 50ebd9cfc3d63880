#pragma once
// Internal to the physics source files: a world's physics state (the colliders, the broad
// phase's grid, the pairs of the last step) and the step's access to collider internals.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/physics.h"
#include "platform/engine/world.h"

namespace engine {

namespace detail {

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
// The current world's; it outlives the world's colliders, which unregister from it.
inline PhysicsState& S() { return World::Current().Get<PhysicsState>(); }

// Every component of the first collider's object hears of the second in a trigger's exit or
// enter or a contact (physics_events.cpp).
void TriggerExit(const Ref<Collider>& self, const Ref<Collider>& other);
void TriggerEnter(const Ref<Collider>& self, const Ref<Collider>& other);
void ContactEnter(const Ref<Collider>& self, const Ref<Collider>& other, Vec3 point);

}  // namespace detail

// Reaches Collider internals for the physics step (physics.cpp) and the colliders' lives
// (colliders.cpp).
struct PhysicsAccess {
    // The registry without gaps, still in creation order (ids grow with creation).
    static const std::vector<Collider*>& Colliders() {
        detail::PhysicsState& s = detail::S();
        if (s.gaps) {
            std::erase(s.colliders, nullptr);
            for (std::size_t i = 0; i < s.colliders.size(); ++i) s.colliders[i]->slot_ = i;
            s.gaps = false;
        }
        return s.colliders;
    }

    // The broad phase and the pairs (physics.cpp).
    static detail::Pose PoseInStep(const Transform& t);
    static const Rigidbody* BodyOf(detail::PhysicsState& s, Collider* c);
    static void GridRemove(Collider* c);
    static void GridInsert(Collider* c);
    static void LeaveStep(Collider* c);
    static void Scan();
    static const Collider* Inside(const Collider& a, const Collider& b);
    static void Test(Collider* c, Collider* o);
    static void FindPairs();
    static std::int32_t Cell(float v);
    static std::uint64_t Key(std::int32_t x, std::int32_t z);
    static bool MayPair(const Collider& a, const Collider& b);
    static detail::PairKind KindOf(const Collider& a, const Collider& b);

    // The colliders' lives (colliders.cpp).
    static void Forget(Collider* c, std::vector<detail::PairRecord>* gone);
    static void Register(Collider* c);
    static void Unregister(Collider* c);
};

}  // namespace engine
