#include "platform/sniper_kit/bullet.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/sniper_kit/hit_receiver.h"

namespace sniper {

int Bullet::NextId() {
    static int last = 0;
    return ++last;
}

ShotTrace TraceShot(const Bullet& bullet) {
    ShotTrace trace;
    trace.endDistance = bullet.maxDistance;
    const int most = std::max(bullet.penetration, 0);
    if (most == 0) return trace;
    for (const engine::RaycastHit& hit :
         engine::Physics::RaycastAll(bullet.origin, bullet.direction, bullet.maxDistance, false)) {
        if (!hit.collider) {  // terrain
            trace.stopped = true;
            trace.endDistance = hit.distance;
            break;
        }
        engine::GameObject& object = hit.collider->gameObject();
        if (auto* receiver = object.GetComponent<HitReceiver>()) {
            trace.targets.push_back({hit, receiver});
            if (static_cast<int>(trace.targets.size()) >= most) {
                trace.endDistance = hit.distance;
                break;
            }
            continue;
        }
        if (object.CompareTag("Enemy")) continue;
        trace.stopped = true;
        trace.endDistance = hit.distance;
        break;
    }
    return trace;
}

ShotResult DeliverShot(Bullet bullet) {
    ShotTrace trace = TraceShot(bullet);
    ShotResult result;
    // Receivers may destroy things as they take their hits; keep weak references to all first.
    std::vector<engine::Ref<HitReceiver>> refs;
    for (auto& t : trace.targets) refs.emplace_back(t.receiver);
    for (std::size_t i = 0; i < trace.targets.size(); ++i) {
        HitReceiver* receiver = refs[i].get();
        if (!receiver) continue;
        bullet.distance = trace.targets[i].hit.distance;
        receiver->OnHit(trace.targets[i].hit, bullet);
        result.receivers.push_back(refs[i]);
        result.hitPoints.push_back(trace.targets[i].hit.point);
    }
    result.bullet = bullet;
    result.stopped = trace.stopped;
    result.endDistance = trace.endDistance;
    result.delivered = true;
    return result;
}

}  // namespace sniper
