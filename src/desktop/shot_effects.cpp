/*
 * Turns the gun handler's running counts into short effects timed on the real-time clock. Update
 * compares the counts with those it last saw, notes when a shot was fired and passes newly landed
 * shots to Landed, which records a puff or a hit. Transients only reads that state, so it shows
 * what the latest Update found.
 */
#include "desktop/shot_effects.h"

#include <algorithm>

#include "mission/damage_manager.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "scenes/mission_scene.h"

namespace desktop {

float KickCurve(double t, double peak, double end) {
    if (!(t >= 0) || t >= end) return 0;
    if (t < peak) return static_cast<float>(t / peak);
    const double fall = (end - t) / (end - peak);
    return static_cast<float>(fall * fall);
}

double ShotEffects::Age(double start) { return engine::Time::realtimeSinceStartup() - start; }

void ShotEffects::Forget() {
    // A start this far back makes every age huge, so no kick or flash plays.
    firedAt_ = hitAt_ = -1e9;
    kill_.reset();
    puffs_.clear();
}

void ShotEffects::Update() {
    auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
    if (guns != guns_.get()) {
        // Another mission (or none): its counts are where this one starts.
        guns_ = guns;
        fired_ = guns ? guns->bulletsFired : 0;
        landed_ = guns ? guns->shotsLanded() : 0;
        Forget();
    }
    std::erase_if(puffs_, [](const Puff& p) { return Age(p.start) >= kPuffSeconds; });
    if (kill_ && Age(kill_->start) >= kKillWordsSeconds) kill_.reset();
    if (!guns) return;
    if (guns->bulletsFired != fired_) {
        fired_ = guns->bulletsFired;
        firedAt_ = engine::Time::realtimeSinceStartup();
        // Scope and slot are noted at the moment of firing, so lowering the scope or changing guns
        // does not alter a kick under way.
        const sniper::Gun* gun = guns->CurrentGun();
        firedScoped_ = gun && gun->isScoped;
        firedSlot_ = gun ? gun->slot : 0;
        power_ = 0.8f + 0.04f * static_cast<float>(firedSlot_);
    }
    if (guns->shotsLanded() != landed_) {
        const std::int64_t fresh = guns->shotsLanded() - landed_;
        landed_ = guns->shotsLanded();
        const auto& shots = guns->landedShots();
        // Only the newest entries are handled: 2 fresh shots in a list of 10 start at 8. If the
        // list is shorter than the count, it starts at 0.
        const auto from = static_cast<std::int64_t>(shots.size()) -
                          std::min<std::int64_t>(fresh, static_cast<std::int64_t>(shots.size()));
        for (auto i = static_cast<std::size_t>(from); i < shots.size(); ++i) Landed(shots[i]);
    }
}

void ShotEffects::Landed(const sniper::ShotResult& shot) {
    const double now = engine::Time::realtimeSinceStartup();
    if (shot.receivers.empty()) {
        if (shot.impact.struck)
            puffs_.push_back(
                {shot.impact.point, shot.impact.normal, now, shot.impact.tag == scenes::kRockTag});
        return;
    }
    hitAt_ = now;
    hitKilled_ = false;
    // The first zone the bullet reached is the one that dealt its damage (one bullet hurts a
    // deer once), so it tells a head shot from a body shot.
    const sniper::HitReceiver* zone = shot.receivers.front().get();
    if (!zone) return;
    engine::GameObject* deer = zone->Root();
    const auto* damage = deer ? deer->GetComponent<DamageManager>() : nullptr;
    // The id must match this bullet's, so hitting a deer with no hp left is not by itself a kill.
    if (!damage || damage->hp > 0 || damage->id != shot.bullet.id) return;
    hitKilled_ = true;
    kill_ = Kill{deer->transform().position(), now, zone->gameObject().CompareTag("hit_head"),
                 damage->Score};
}

ViewTransients ShotEffects::Transients() const {
    ViewTransients t;
    t.gunSlot = firedSlot_;
    const double since = SinceShot();
    const float gun = KickCurve(since, 0.035, kGunKickSeconds) * power_;
    // A scoped shot kicks the view, any other the drawn rifle, never both.
    if (firedScoped_) {
        t.viewKickPitch = KickCurve(since, 0.05, kViewKickSeconds) * power_ * kViewKickDegrees;
    } else {
        t.gunKickBack = gun * kGunKickMetres;
        t.gunKickPitch = gun * kGunKickDegrees;
    }
    // Fades evenly from 1 at the shot to 0.
    if (since >= 0 && since < kFlashSeconds)
        t.muzzleFlash = static_cast<float>(1 - since / kFlashSeconds);
    return t;
}

std::optional<ShotEffects::Kill> ShotEffects::kill() const { return kill_; }

}  // namespace desktop
