#include "platform/sniper_kit/bullet.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/sniper_kit/hit_receiver.h"

namespace sniper {

namespace {

// The bullets of a world count from 1.
struct BulletCounter {
    int last = 0;
};

engine::GameObject* TopMost(engine::GameObject* g) {
    while (g->parent()) g = g->parent();
    return g;
}

}  // namespace

int Bullet::NextId() { return ++engine::World::Current().Get<BulletCounter>().last; }

engine::Vec3 ShotTarget::PointNow() const {
    if (const HitReceiver* r = receiver.get())
        return hit.point + (r->transform().position() - receiverAt);
    return hit.point;
}

ShotTrace TraceShot(const Bullet& bullet) {
    ShotTrace trace;
    trace.endDistance = bullet.maxDistance;
    const int most = std::max(bullet.penetration, 0);
    if (most == 0) return trace;
    const engine::GameObject* entered = nullptr;  // the target the bullet is in, once it hit one
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(bullet.origin, bullet.direction, bullet.maxDistance, false)) {
        if (!hit.collider) {  // terrain
            trace.stopped = true;
            trace.endDistance = hit.distance;
            if (!entered) trace.impact = {true, hit.point, hit.normal, true, ""};
            break;
        }
        engine::GameObject& object = hit.collider->gameObject();
        auto* receiver = object.GetComponent<HitReceiver>();
        const engine::GameObject* owner = receiver ? receiver->Root() : TopMost(&object);
        if (entered && owner != entered) break;  // past the target: the bullet ended in it
        if (receiver) {
            entered = owner;
            trace.targets.push_back(
                {hit, engine::Ref<HitReceiver>(receiver), receiver->transform().position()});
            if (static_cast<int>(trace.targets.size()) >= most) break;
            continue;
        }
        if (object.CompareTag("Enemy") || object.CompareTag(kFoliageTag)) continue;
        trace.stopped = true;
        trace.endDistance = hit.distance;
        trace.impact = {true, hit.point, hit.normal, false, object.tag};
        break;
    }
    if (entered && !trace.stopped) {
        trace.stopped = true;
        trace.endDistance = trace.targets.back().hit.distance;
    }
    return trace;
}

ShotResult DeliverShot(Bullet bullet) {
    const ShotTrace trace = TraceShot(bullet);
    return DeliverTrace(std::move(bullet), trace);
}

ShotResult DeliverTrace(Bullet bullet, const ShotTrace& trace) {
    ShotResult result;
    // Receivers may destroy things as they take their hits; each is looked at through its weak
    // reference just before its turn.
    for (const ShotTarget& target : trace.targets) {
        HitReceiver* receiver = target.receiver.get();
        if (!receiver) continue;
        engine::RaycastHit hit = target.hit;
        // An older trace's hit moves with its receiver, and its collider and transform are
        // taken afresh from the live receiver.
        hit.point = target.PointNow();
        hit.collider = receiver->GetComponent<engine::Collider>();
        hit.hitTransform = &receiver->transform();
        bullet.distance = hit.distance;
        receiver->OnHit(hit, bullet);
        result.receivers.push_back(target.receiver);
        result.hitPoints.push_back(hit.point);
    }
    result.bullet = bullet;
    result.stopped = trace.stopped;
    result.endDistance = trace.endDistance;
    result.impact = trace.impact;
    result.delivered = true;
    return result;
}

}  // namespace sniper
