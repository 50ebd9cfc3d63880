#include "platform/sniper_kit/bullet_time_camera.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/hit_receiver.h"

namespace sniper {

bool BulletTimeCamera::TryFollow(const Bullet& bullet,
                                 std::function<void(const ShotResult&)> delivered) {
    if (!enabled || following_ || !gameObject().activeInHierarchy()) return false;
    // A shot taken while the game is frozen must not unfreeze it.
    if (!(engine::Time::timeScale > 0)) return false;
    if (!(bulletSpeed > 0) || !std::isfinite(bulletSpeed)) {
        engine::Log::Error("bullet time: bullet speed must be above 0, shot resolved at once");
        return false;
    }
    ShotTrace trace = TraceShot(bullet);
    if (trace.targets.empty()) return false;
    const ShotTarget& first = trace.targets.front();
    Bullet probe = bullet;
    probe.distance = first.hit.distance;
    if (!first.receiver->WouldKill(probe, first.receiver->isHeadZone)) return false;

    following_ = true;
    previousScale_ = engine::Time::timeScale;
    engine::Time::timeScale = slowTimeScale;
    engine::Vec3 dir = bullet.direction.normalized();
    engine::Quat heading = engine::Quat::LookRotation(dir);
    engine::GameObject* shown = bulletTemplate.valid()
                                    ? engine::Instantiate(bulletTemplate, bullet.origin, heading)
                                    : nullptr;
    if (!shown) {
        shown = engine::GameObject::Create("Bullet");
        shown->transform().SetPosition(bullet.origin);
        shown->transform().SetRotation(heading);
    }
    bulletObject_ = shown;
    engine::Log::Debug("bullet time: following bullet " + std::to_string(bullet.id));
    StartCoroutine(Fly(bullet, first.hit.distance, std::move(delivered)));
    return true;
}

engine::Routine BulletTimeCamera::Fly(Bullet bullet, float distance,
                                      std::function<void(const ShotResult&)> delivered) {
    engine::Vec3 dir = bullet.direction.normalized();
    float travelled = 0;
    while (travelled < distance) {
        co_await engine::NextFrame();
        travelled += bulletSpeed * engine::Time::deltaTime;
        if (auto* b = bulletObject_.get())
            b->transform().SetPosition(bullet.origin + dir * std::fmin(travelled, distance));
    }
    // The bullet has arrived: walk the ray again, as things stand now.
    following_ = false;
    engine::Destroy(bulletObject_.get());
    bulletObject_.reset();
    RestoreTimeScale();
    ShotResult result = DeliverShot(bullet);
    result.followed = true;
    if (delivered) delivered(result);
}

void BulletTimeCamera::RestoreTimeScale() {
    // A pause (or anything else) that changed the scale meanwhile keeps its own.
    if (engine::Time::timeScale == slowTimeScale) engine::Time::timeScale = previousScale_;
}

void BulletTimeCamera::Abandon() {
    if (!following_) return;
    following_ = false;
    StopAllCoroutines();
    engine::Destroy(bulletObject_.get());
    bulletObject_.reset();
    RestoreTimeScale();
    engine::Log::Debug("bullet time: the bullet in flight was dropped");
}

void BulletTimeCamera::OnDisable() { Abandon(); }

void BulletTimeCamera::OnDestroy() { Abandon(); }

}  // namespace sniper
