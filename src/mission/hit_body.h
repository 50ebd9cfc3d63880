#pragma once
// The game's hit receiver on each hit zone of a deer: a zone tagged "hit_head" takes a head shot
// (100 damage), one tagged "hit_body" the bullet's own damage. The kit's impact effect follows.
#include "mission/damage_manager.h"
#include "platform/sniper_kit/hit_receiver.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `Hit_Body`, `damageManage`.
class Hit_Body : public sniper::HitReceiver {
public:
    // Damage of a head shot.
    static constexpr int kHeadShotDamage = 100;

    // The deer's damage receiver; when empty at the first frame, taken from the kit's root object.
    engine::Ref<DamageManager> damageManage;

    void Start() override;
    void OnHit(const engine::RaycastHit& hit, const sniper::Bullet& bullet) override;
    // True when this bullet would bring the deer to 0 hp or below and has not damaged it yet.
    bool WouldKill(const sniper::Bullet& bullet, bool headZone) const override;

private:
    DamageManager* Receiver();
};
