// The colliders and rigid bodies: their lives in the physics registry and their shapes placed in
// the world.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/physics.h"
#include "platform/engine/physics_shapes.h"
#include "platform/engine/physics_state.h"

namespace engine {

using Shape = detail::WorldShape;
using Kind = detail::WorldShape::Kind;
using namespace detail;  // the physics state and the shapes' geometry

// Takes every pair of `c` out of the pair list; the trigger pairs taken out go to `gone`.
void PhysicsAccess::Forget(Collider* c, std::vector<detail::PairRecord>* gone) {
    // pairs_ counts the list entries that name this collider, so a collider touching nothing skips
    // the scan.
    if (c->pairs_ == 0) return;
    auto& pairs = S().pairs;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PairRecord& p = pairs[i];
        if (p.a != c && p.b != c) {
            // Surviving pairs slide down over the removed ones, which keeps their order and needs
            // no second list.
            pairs[kept++] = p;
            continue;
        }
        Collider* other = p.a == c ? p.b : p.a;
        // The partner's count must fall with the entry, or its own early return above would no
        // longer match the list.
        --other->pairs_;
        if (p.kind == PairKind::Trigger && gone) gone->push_back(p);
    }
    pairs.resize(kept);
    c->pairs_ = 0;
}

void PhysicsAccess::Register(Collider* c) {
    detail::PhysicsState& s = S();
    c->id_ = s.nextId++;
    // The slot is the collider's index in the list, which lets Unregister find it without a
    // search.
    c->slot_ = s.colliders.size();
    s.colliders.push_back(c);
}

void PhysicsAccess::Unregister(Collider* c) {
    detail::PhysicsState& s = S();
    // With no list to fill, the trigger pairs vanish silently here; exit events are raised from
    // OnDestroy, which runs the same removal first.
    Forget(c, nullptr);
    if (c->inStep_) {
        GridRemove(c);
        c->inStep_ = false;
    }
    std::erase(s.changed, c);
    std::erase(s.gone, c);
    if (c->slot_ < s.colliders.size() && s.colliders[c->slot_] == c) {
        // The entry is nulled, not erased, so the slots of later colliders stay right. Loops over
        // the list have to expect null while gaps is set.
        s.colliders[c->slot_] = nullptr;
        s.gaps = true;
    }
}

Collider::Collider() {
    PhysicsAccess::Register(this);
    Physics::Install();
}

Collider::~Collider() { PhysicsAccess::Unregister(this); }

Rigidbody::Rigidbody() {
    S().bodies.push_back(this);
    // Raised on both adding and removing a body, so a remembered number that differs shows that
    // the list has changed.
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
    // The pairs leave the shared list before a handler runs, and the loop walks its own copy, so
    // changes to the shared list during a handler do not disturb it.
    PhysicsAccess::Forget(this, &gone);
    for (const PairRecord& p : gone) {
        const Ref<Collider> a(p.a);
        const Ref<Collider> b(p.b);
        TriggerExit(a, b);
        TriggerExit(b, a);
    }
}

namespace detail {

// The local position is scaled, then turned, then shifted: an unrotated parent at x 10 with scale
// 2 puts a child at local x 3 at 16. Scales multiply axis by axis, so skew from a turned child
// under an uneven scale is not represented.
Pose ChildPose(const Pose& parent, const Transform& t) {
    return {parent.position + parent.rotation * Vec3::Scale(parent.scale, t.localPosition),
            parent.rotation * t.localRotation, Vec3::Scale(parent.scale, t.localScale)};
}

// Climbs to the root and combines poses on the way back down; nothing is cached, so the cost grows
// with depth.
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
    // With neither axis usable on the ground, the yaw falls back to 0.
    if (len < 1e-6f) {
        c = 1;
        s = 0;
        return;
    }
    c = r.x / len;
    // Yaw takes the right axis to (cos, 0, -sin), hence the minus: at 90 degrees r is (0, 0, -1),
    // giving s = 1 and c = 0.
    s = -r.z / len;
}

float MaxAxis(Vec3 v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

}  // namespace

// The full rotation places the centre, but the box itself keeps only the yaw, so tilt does not
// reach its sides. Abs keeps the half size positive under a mirrored scale: size 2 at scale -3
// gives 3.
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
    // The direction is passed as set, while shapeAt clamps it to 0..2.
    out[3] = radius, out[4] = height, out[5] = static_cast<float>(direction);
    out[6] = out[7] = 0;
}

detail::WorldShape SphereCollider::shapeAt(const detail::Pose& t) const {
    Shape s;
    s.kind = Kind::Sphere;
    s.center = t.position + t.rotation * Vec3::Scale(t.scale, center);
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // -2, 1) gives 1.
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
    // The height includes both round ends, so the radius comes off each half: height 2 and radius
    // 0.5 at scale 1 leave 0.5. A height below the diameter gives 0, and both end points meet at
    // the centre as a sphere.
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

}  // namespace engine
