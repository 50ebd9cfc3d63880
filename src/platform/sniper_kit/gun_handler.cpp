/*
 * Keeps one gun in hand and turns a fire request into a bullet that starts at the camera and runs
 * along its forward axis. Fire offers each bullet to the bullet-time camera first and resolves it
 * at once when that declines; on both paths the result ends in Landed, which feeds the list that
 * readers poll. Update eases the camera's field of view towards what the current gun asks for.
 */
#include "platform/sniper_kit/gun_handler.h"

#include <string>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/kit_settings.h"

namespace sniper {

int GunHandler::CarriedSlotFromFlags() {
    const KitSettings& kit = KitSettings::Current();
    // The lowest set slot wins: with flags set for 2 and 3, slot 2 is carried.
    for (std::size_t slot = 1; slot < kit.slots.size(); ++slot)
        if (kit.IsSet(kit.slots[slot].selectKey)) return static_cast<int>(slot);
    return 0;
}

void GunHandler::Awake() {
    if (!camera) {
        camera = gameObject().GetComponentInChildren<engine::Camera>();
        if (!camera) camera = engine::Camera::main();
    }
    int slot = CarriedSlotFromFlags();
    // The slot comes from the settings while the guns come from this component's own list, so the
    // chosen slot may be past the end or empty here.
    bool have = slot < static_cast<int>(guns.size()) && guns[static_cast<std::size_t>(slot)];
    if (!have && slot != 0) {
        engine::Log::Error("gun handler: no gun in slot " + std::to_string(slot) +
                           ", carrying the starting gun");
        slot = 0;
    }
    SwitchGun(slot);
}

engine::Camera* GunHandler::Cam() {
    // Looks again on each call while the reference is empty, so a camera added under this object
    // after Awake is still found.
    if (!camera) camera = gameObject().GetComponentInChildren<engine::Camera>();
    return camera.get();
}

void GunHandler::Update() {
    Gun* gun = CurrentGun();
    engine::Camera* cam = Cam();
    // The camera's present value is fed back in each frame, so a gun or scope change glides on
    // from wherever the view is now.
    if (gun && cam) cam->fieldOfView = gun->StepFOV(cam->fieldOfView);
}

Gun* GunHandler::CurrentGun() const {
    if (currentGun < 0 || currentGun >= static_cast<int>(guns.size())) return nullptr;
    return guns[static_cast<std::size_t>(currentGun)].get();
}

void GunHandler::SwitchGun(int slot) {
    if (slot < 0 || slot >= static_cast<int>(guns.size()) ||
        !guns[static_cast<std::size_t>(slot)]) {
        engine::Log::Error("gun handler: no gun in slot " + std::to_string(slot));
        return;
    }
    // Must run before currentGun changes, because CurrentGun would otherwise return the new gun.
    // Choosing the slot already in hand keeps its scope raised.
    if (Gun* old = CurrentGun(); old && currentGun != slot) old->SetScope(false);
    currentGun = slot;
    for (std::size_t i = 0; i < guns.size(); ++i)
        if (Gun* g = guns[i].get()) g->gameObject().SetActive(static_cast<int>(i) == slot);
}

bool GunHandler::Fire() {
    Gun* gun = CurrentGun();
    if (!gun) {
        engine::Log::Error("gun handler: fire with no gun in hand");
        return false;
    }
    engine::Camera* cam = Cam();
    if (!cam) {
        engine::Log::Error("gun handler: fire with no camera");
        return false;
    }
    if (engine::Time::timeScale() <= 0 || engine::Engine::GameTimeHeld()) {
        // A frozen game (the pause) fires nothing, whichever button or key asked.
        engine::Log::Debug("gun handler: no shot while the game is paused");
        return false;
    }
    constexpr double kEps = 1e-5;  // frame steps add up with rounding
    // hasFired_ lets the first shot through even when the clock is near 0. With an interval of 1
    // and a last shot at 10, a time of 10.999995 already passes thanks to kEps. The last shot time
    // belongs to the handler, so switching guns does not clear the wait; it is measured against
    // the new gun's interval.
    if (hasFired_ && engine::Time::time() - lastFireTime_ + kEps < gun->fireInterval) return false;
    hasFired_ = true;
    lastFireTime_ = engine::Time::time();

    Bullet bullet;
    bullet.id = Bullet::NextId();
    bullet.damage = gun->damage;
    bullet.gunName = gun->gunName;
    bullet.origin = cam->transform().position();
    bullet.direction = cam->transform().forward();
    ++bulletsFired;
    engine::Log::Debug("shot: " + gun->gunName);
    PlayReport(*gun);

    // Recorded before the bullet is offered for following, because the callback only replaces
    // lastShot_ when the ids match. The followed mark is provisional: a shot that resolves at once
    // overwrites the whole record below.
    lastShot_ = ShotResult{};
    lastShot_.bullet = bullet;
    lastShot_.followed = true;
    auto* follow = GetComponent<BulletTimeCamera>();
    // The callback may run many frames later, so it holds a reference it can test instead of a
    // bare pointer to this handler.
    engine::Ref<GunHandler> self(this);
    const int id = bullet.id;
    auto arrived = [self, id](const ShotResult& result) {
        if (!self) return;
        // Only the latest shot is kept; an older followed bullet landing late is not it.
        if (self->lastShot_.bullet.id == id) self->lastShot_ = result;
        self->Landed(result);
    };
    if (follow && follow->TryFollow(bullet, arrived)) return true;
    lastShot_ = DeliverShot(bullet);
    Landed(lastShot_);
    return true;
}

void GunHandler::Landed(const ShotResult& result) {
    // The count keeps rising while the list is trimmed: after 20 landings it holds the last 16,
    // and a reader that last saw 17 takes the final three.
    landed_.push_back(result);
    while (landed_.size() > kLandedKept) landed_.pop_front();
    ++landedCount_;
}

void GunHandler::PlayReport(Gun& gun) {
    if (!gun.fireClip) return;
    // A source on the gun wins over the one on the handler; the shot itself goes ahead even if
    // neither exists.
    auto* source = gun.GetComponent<engine::AudioSource>();
    if (!source) source = GetComponent<engine::AudioSource>();
    if (!source) {
        engine::Log::Error("gun handler: no audio source for the report of the " + gun.gunName);
        return;
    }
    source->PlayOneShot(gun.fireClip, gun.fireVolume);
}

void GunHandler::AimAt(engine::Vec3 worldPoint) {
    engine::Camera* cam = Cam();
    if (!cam) {
        engine::Log::Error("gun handler: aim with no camera");
        return;
    }
    cam->transform().LookAt(worldPoint);
}

void GunHandler::ZoomButton() {
    if (Gun* gun = CurrentGun()) gun->ZoomButton();
}

}  // namespace sniper
