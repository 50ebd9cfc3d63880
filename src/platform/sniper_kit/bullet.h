#pragma once
// Bullets and the walk of a shot along its ray.
//
// A shot walks the hits of Physics::RaycastAll (triggers skipped) nearest first. A collider whose
// object has a HitReceiver takes the hit; the bullet then ends in that target (the receiver's
// root, a deer): it goes on only through the target's own zones (at most `penetration`
// receivers) and stops at the first thing beyond, so it never reaches a second deer. Before it
// enters a target it passes through colliders on objects tagged "Enemy" without a receiver (a
// deer's body hull) and "Foliage"; anything else, terrain included, stops it.
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/physics.h"
#include "platform/engine/ref.h"

namespace sniper {

class HitReceiver;

// Objects with this tag (leaves, bushes) never stop a bullet.
inline constexpr const char* kFoliageTag = "Foliage";

struct Bullet {
    int id = 0;      // distinct per bullet fired in this process, from 1 upwards
    int damage = 0;  // from the gun that fired it
    engine::Vec3 origin;
    engine::Vec3 direction{0, 0, 1};
    // Distance from the origin to the hit being delivered (0 before any hit).
    float distance = 0;
    float maxDistance = 1000;
    int penetration = 3;  // most receivers one bullet reaches
    std::string gunName;

    // The next bullet identity: 1, 2, 3, ... over the current world.
    static int NextId();
};

// One receiver the ray reaches, with the hit that reaches it.
struct ShotTarget {
    engine::RaycastHit hit;
    engine::Ref<HitReceiver> receiver;  // empty once the receiver is destroyed
    engine::Vec3 receiverAt;            // where the receiver's object was when traced

    // The hit point carried along with the receiver since the trace (the traced point once the
    // receiver is gone).
    engine::Vec3 PointNow() const;
};

// Where a bullet that reached no target came down: on the ground or on something solid.
struct Impact {
    bool struck = false;  // false when the bullet reached a target or flew on into nothing
    engine::Vec3 point;
    engine::Vec3 normal;
    bool terrain = false;  // the ground; otherwise a collider...
    std::string tag;       // ...whose object carries this tag ("" for the ground)
};

// Where the ray goes, worked out without delivering anything.
struct ShotTrace {
    std::vector<ShotTarget> targets;  // nearest first, at most `penetration`, all of one target
    bool stopped = false;             // a target, a solid collider or terrain ended the flight
    float endDistance = 0;  // where the flight ended (maxDistance when nothing stopped it)
    Impact impact;          // a miss: where it landed
};

// What a shot did once its hits were delivered.
struct ShotResult {
    Bullet bullet;
    std::vector<engine::Ref<HitReceiver>> receivers;  // in the order they were hit
    std::vector<engine::Vec3> hitPoints;              // one per receiver
    bool stopped = false;
    float endDistance = 0;
    bool followed = false;   // flown in bullet time
    bool delivered = false;  // false while a followed bullet is still in the air
    Impact impact;           // a miss: where it landed (for its dust or chips)
};

// The receivers the bullet would reach now, in order.
ShotTrace TraceShot(const Bullet& bullet);
// Walks the ray now and hands each receiver it reaches its hit (see the file comment).
ShotResult DeliverShot(Bullet bullet);
// Hands each receiver of `trace` its hit, nearest first. The trace may have been taken earlier
// (a bullet flown in bullet time lands on what it was aimed at when fired, wherever that has
// gone since); receivers destroyed meanwhile are skipped.
ShotResult DeliverTrace(Bullet bullet, const ShotTrace& trace);

}  // namespace sniper
