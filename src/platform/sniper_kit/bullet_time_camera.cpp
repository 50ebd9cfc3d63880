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
    if (!(engine::Time::timeScale() > 0)) return false;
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
    previousScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(slowTimeScale);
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
    StartCoroutine(Fly(bullet, std::move(trace), std::move(delivered)));
    return true;
}

engine::Routine BulletTimeCamera::Fly(Bullet bullet, ShotTrace trace,
                                      std::function<void(const ShotResult&)> delivered) {
    // The hit was decided when the shot was fired; the flight only shows it. The visible bullet
    // heads for the point it was aimed at on the target, which moves with the target, so a deer
    // running on still meets the bullet and a kill stays a kill.
    float travelled = 0;
    for (;;) {
        const engine::Vec3 path = trace.targets.front().PointNow() - bullet.origin;
        const float distance = path.magnitude();
        if (travelled >= distance) break;
        if (auto* b = bulletObject_.get())
            b->transform().SetPosition(bullet.origin + path * (travelled / distance));
        co_await engine::NextFrame();
        travelled += bulletSpeed * engine::Time::deltaTime();
    }
    following_ = false;
    engine::Destroy(bulletObject_.get());
    bulletObject_.reset();
    RestoreTimeScale();
    ShotResult result = DeliverTrace(bullet, trace);
    result.followed = true;
    if (delivered) delivered(result);
}

void BulletTimeCamera::RestoreTimeScale() {
    // A pause (or anything else) that changed the scale meanwhile keeps its own.
    if (engine::Time::timeScale() == slowTimeScale) engine::Time::SetTimeScale(previousScale_);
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
