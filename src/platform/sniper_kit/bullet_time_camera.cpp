#include "platform/sniper_kit/bullet_time_camera.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"

namespace sniper {

bool BulletTimeCamera::AnyBusy() {
    for (const BulletTimeCamera* b : engine::FindObjectsOfType<BulletTimeCamera>())
        if (b->enabled && b->busy()) return true;
    return false;
}

bool BulletTimeCamera::TryFollow(const Bullet& bullet,
                                 std::function<void(const ShotResult&)> delivered) {
    if (!enabled || following_ || !gameObject().activeInHierarchy()) return false;
    // A new shot ends the look at the last one's target.
    EndView();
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
    StartView(bullet);
    StartCoroutine(Fly(bullet, std::move(trace), std::move(delivered)));
    return true;
}

void BulletTimeCamera::StartView(const Bullet& bullet) {
    if (!followBullet) return;
    engine::Camera* shooter = nullptr;
    if (auto* guns = GetComponent<GunHandler>()) shooter = guns->camera.get();
    if (!shooter) shooter = engine::Camera::main();
    if (!followCamera) {
        auto* object = engine::GameObject::Create("BulletTimeView", &gameObject());
        object->tag = "MainCamera";
        auto* camera = object->AddComponent<engine::Camera>();
        camera->nearClip = 0.05f;
        if (shooter) camera->farClip = shooter->farClip;
        followCamera = camera;
    }
    engine::Camera* view = followCamera.get();
    if (view == shooter) return;
    view->fieldOfView = viewFieldOfView;
    view->enabled = true;
    view->gameObject().SetActive(true);
    if (shooter) shooter->enabled = false;
    shooter_ = shooter;
    viewing_ = true;
    viewStopped_ = false;
    viewAt_ = bullet.origin;
}

void BulletTimeCamera::PlaceView(engine::Vec3 bullet, engine::Vec3 heading, engine::Vec3 target) {
    engine::Camera* view = followCamera.get();
    if (!viewing_ || !view) return;
    // Behind, above and beside the bullet, until it is about to go in: from there the view
    // holds still and watches it strike.
    if (!viewStopped_ && engine::Vec3::Distance(bullet, target) <= stopShort + viewBehind)
        viewStopped_ = true;
    if (!viewStopped_) {
        const engine::Vec3 up = engine::Vec3::up();
        engine::Vec3 right = engine::Vec3::Cross(up, heading);
        right = right.sqrMagnitude() > 1e-8f ? right.normalized() : engine::Vec3::right();
        viewAt_ = bullet - heading * viewBehind + up * viewAbove + right * viewSide;
    }
    engine::Transform& t = view->transform();
    t.SetPosition(viewAt_);
    if ((target - viewAt_).sqrMagnitude() > 1e-6f) t.LookAt(target);
}

void BulletTimeCamera::EndView() {
    if (!viewing_) return;
    viewing_ = false;
    if (engine::Camera* shooter = shooter_.get()) shooter->enabled = true;
    shooter_.reset();
    if (engine::Camera* view = followCamera.get()) view->gameObject().SetActive(false);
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
        const engine::Vec3 at = bullet.origin + path * (travelled / distance);
        if (auto* b = bulletObject_.get()) b->transform().SetPosition(at);
        PlaceView(at, path * (1 / distance), trace.targets.front().PointNow());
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
    // The view stays on the target a moment (the fall), then goes back to the shooter.
    const engine::Vec3 last = trace.targets.front().PointNow();
    const double until = engine::Time::realtimeSinceStartup() + holdSeconds;
    while (viewing_ && engine::Time::realtimeSinceStartup() < until - 1e-9) {
        if (engine::Camera* view = followCamera.get()) {
            const engine::Vec3 target =
                trace.targets.front().receiver ? trace.targets.front().PointNow() : last;
            if ((target - viewAt_).sqrMagnitude() > 1e-6f) view->transform().LookAt(target);
        }
        co_await engine::NextFrame();
    }
    EndView();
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
    EndView();
    engine::Log::Debug("bullet time: the bullet in flight was dropped");
}

void BulletTimeCamera::OnDisable() {
    Abandon();
    StopAllCoroutines();
    EndView();
}

void BulletTimeCamera::OnDestroy() {
    Abandon();
    EndView();
}

}  // namespace sniper
