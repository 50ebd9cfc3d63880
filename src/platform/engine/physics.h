#pragma once
// Colliders, kinematic rigid bodies, trigger and contact events, and raycasts.
//
// Shapes live in the object's local space and follow its position and scale. Boxes turn with the
// object's yaw only (pitch and roll are ignored, so a box stays upright); spheres and capsules
// follow the full rotation. Nothing is simulated: bodies move only when game code moves them.
//
// Once a frame (phase 3 of Engine::Step) the physics step finds every overlapping pair of
// enabled colliders on shown objects, using a uniform x/z grid as the broad phase, then raises
// the events of that frame, after all pairs are known. Each collider's shape, bounds and grid
// cells are kept from one step to the next: only colliders that moved, turned, changed size,
// body or trigger flag, or came or went, are worked out again and looked up in the grid, and
// only their pairs can change; the pairs of everything else stay as they were. The events:
//   - a pair with a trigger in it: OnTriggerExit when the overlap ends (one of the two moved
//     away, was hidden or disabled), then OnTriggerEnter when a new overlap starts;
//   - a solid pair (no trigger) where at least one side has a Rigidbody: OnCollisionEnter when
//     the contact starts.
// Every component of both objects (hidden ones too, for the exit) gets the event with the other
// side's collider. An object whose destruction is queued is out of physics at once: the next
// step treats it as gone. A collider destroyed before a step noticed (destroyed later in the
// frame, or on its own) makes the other side's components get OnTriggerExit during the
// destruction; an object that is itself being destroyed hears nothing. Colliders of one object
// never pair with each other, nor do colliders sharing one Rigidbody. The step does nothing while
// the time scale is 0, like a paused fixed-step simulation.
//
// Raycasts test every collider (a test against its bounds first) rather than walking the grid,
// which is only rebuilt by the step: shots are few, and objects may have moved since.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 size;

    constexpr Bounds() = default;
    constexpr Bounds(Vec3 c, Vec3 s) : center(c), size(s) {}
    static Bounds FromMinMax(Vec3 min, Vec3 max);

    constexpr Vec3 extents() const { return size * 0.5f; }
    constexpr Vec3 min() const { return center - extents(); }
    constexpr Vec3 max() const { return center + extents(); }
    // Points on the faces count as inside.
    bool Contains(Vec3 point) const;
    // Boxes that touch count as intersecting.
    bool Intersects(const Bounds& other) const;
    // Grows the box to take in `point`.
    void Encapsulate(Vec3 point);
    // Distance along the ray (direction of unit length) to the box, 0 when the origin is inside.
    bool IntersectRay(Vec3 origin, Vec3 direction, float& distance) const;
};

namespace detail {
// A collider's shape placed in the world, as the narrow phase sees it.
struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 center;       // box and sphere
    Vec3 half;         // box half sizes along its own right, up and forward axes
    float cosYaw = 1;  // box heading
    float sinYaw = 0;
    float radius = 0;  // sphere and capsule
    Vec3 a, b;         // capsule segment ends
};

// An object's placement in the world: what a collider's shape is built from.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
};

// The world placement of a transform, computed the same way Transform computes it.
Pose PoseOf(const Transform& t);
// The placement of `t` under a parent placed at `parent`.
Pose ChildPose(const Pose& parent, const Transform& t);
}  // namespace detail

class Rigidbody;
class Terrain;

// The base of every collider. `enabled` (from Component) switches it off for physics too.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // A trigger reports overlaps and is never a solid contact.
    bool isTrigger = false;
    // Hit by raycasts only: takes part in no trigger or contact pair (a bullet's hit zone, say).
    bool queriesOnly = false;

    // World-space box around the shape.
    Bounds bounds() const;
    // The Rigidbody this collider moves with (on its object or a parent), if any.
    Rigidbody* attachedRigidbody() const;
    // True when the collider counts for physics now: alive, enabled, on a shown object that
    // is not about to be destroyed.
    bool participating() const;

    detail::WorldShape worldShape() const { return shapeAt(detail::PoseOf(transform())); }
    // The shape placed by `pose`, the world placement of this collider's object.
    virtual detail::WorldShape shapeAt(const detail::Pose& pose) const = 0;
    // The shape's own settings (centre, size, radius...) as numbers, so that the step can tell
    // whether they changed since it last worked the shape out.
    static constexpr std::size_t kShapeParams = 8;
    virtual void shapeParams(float (&out)[kShapeParams]) const = 0;

    void Awake() override;
    // Lets a trigger this collider was inside hear that it left (see the file comment).
    void OnDestroy() override;

    std::uint64_t id() const { return id_; }

private:
    friend class Physics;
    friend struct PhysicsAccess;
    std::uint64_t id_ = 0;     // creation order, for a stable pair order
    std::size_t slot_ = 0;     // index in the physics registry
    std::uint32_t pairs_ = 0;  // pairs of the last step this collider is in
    bool warned_ = false;      // an unusable shape was reported once
    // The Rigidbody found by the last step, kept while no body was added or removed and the
    // object's parents up to the root are the same ones (deeper chains are looked up each step).
    static constexpr std::size_t kChainCached = 6;
    const Rigidbody* body_ = nullptr;
    std::uint64_t bodyGeneration_ = 0;  // 0: not looked up yet
    const GameObject* chain_[kChainCached] = {};
    std::uint8_t chainLength_ = 0;

    // What the last step saw of this collider, kept while it stays as it was.
    bool inStep_ = false;   // it took part in the last step (and sits in the grid)
    bool changed_ = false;  // moved, changed, came or went in the running step
    bool large_ = false;    // spans too many grid cells: tested against every other collider
    bool alone_ = false;    // no other collider shares its cells (set false when one comes)
    bool trigger_ = false;
    const Rigidbody* stepBody_ = nullptr;
    detail::Pose pose_;
    float params_[kShapeParams] = {};
    detail::WorldShape shape_;
    detail::WorldShape local_;  // the shape placed at the origin with the same turn and scale
    Bounds localBounds_;        // its bounds
    bool localUsable_ = false;  // its numbers are finite
    Bounds bounds_;
    std::int32_t cellX0_ = 0, cellX1_ = -1, cellZ0_ = 0, cellZ1_ = -1;  // its grid cells
};

// A box of `size` around `center`, both in the object's local space.
class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size = Vec3::one();
    detail::WorldShape shapeAt(const detail::Pose& pose) const override;
    void shapeParams(float (&out)[kShapeParams]) const override;
};

// The radius is scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    detail::WorldShape shapeAt(const detail::Pose& pose) const override;
    void shapeParams(float (&out)[kShapeParams]) const override;
};

// A capsule along the local axis `direction` (0 = x, 1 = y, 2 = z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    detail::WorldShape shapeAt(const detail::Pose& pose) const override;
    void shapeParams(float (&out)[kShapeParams]) const override;
};

// Marks an object as a moving body, so that its solid colliders raise contact events. Nothing is
// simulated: the flags are kept for game code that reads them.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    bool isKinematic = true;
    bool useGravity = false;
};

// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    Vec3 point;  // a point in the overlap of the two shapes

    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
    Rigidbody* rigidbody() const { return collider->attachedRigidbody(); }
};

// One hit of a ray. A hit on terrain has no collider; transform() is then the terrain's.
// The pointers stay valid until the objects are destroyed at the end of the frame.
struct RaycastHit {
    Vec3 point;
    float distance = 0;
    Vec3 normal;
    Collider* collider = nullptr;
    Transform* hitTransform = nullptr;

    Transform* transform() const { return hitTransform; }
};

class Physics {
public:
    // Registers the physics step with the engine; colliders call it, calling it again is harmless.
    static void Install();

    // The nearest hit along the ray within `maxDistance`. Rays that start inside a shape do not
    // hit that shape. Triggers are skipped unless `hitTriggers`. Terrain is hit as well.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                        bool hitTriggers = false);
    // Every hit along the ray (one per collider, the first crossing per terrain), nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                              float maxDistance = INFINITY,
                                              bool hitTriggers = false);
    // Participating colliders that overlap the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                                bool hitTriggers = false);
    // Narrow-phase test of two shapes as they are now (touching counts as overlapping).
    static bool Overlaps(const Collider& a, const Collider& b);
    // The first shown terrain whose footprint holds `worldPos` on x/z, or nullptr. A `hint` that
    // is still shown and holds the point is returned without a search, for callers that remember
    // the ground they walk on (finding terrains looks through every component).
    static Terrain* TerrainAt(Vec3 worldPos, Terrain* hint = nullptr);
    // World height of the ground under `worldPos`; false when no terrain is there.
    static bool TerrainHeight(Vec3 worldPos, float& height);

    // One physics step: find the pairs, then raise the events. Skipped when `dt` is 0.
    static void Step(float dt);
    // Overlapping pairs found by the last step, of any kind (triggers, contacts, plain solids).
    static std::size_t pairCount();
    // Those pairs, each with the older collider first, sorted by creation order.
    static std::vector<std::pair<Collider*, Collider*>> OverlappingPairs();

    // Edge of a broad-phase grid cell on x and z, in metres.
    static constexpr float kCellSize = 16;
};

}  // namespace engine
