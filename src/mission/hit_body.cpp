/*
 * Turns a bullet's hit on a tagged zone into a sound and damage on the deer's DamageManager, then
 * passes the hit to the kit's base class. Receiver finds and keeps that manager, while WouldKill
 * only predicts the result.
 */
#include "mission/hit_body.h"

#include "mission/sound_manager.h"

void Hit_Body::Start() { Receiver(); }

DamageManager* Hit_Body::Receiver() {
    // Searches again on each call for as long as the reference is empty.
    if (!damageManage) {
        if (engine::GameObject* root = Root()) damageManage = root->GetComponent<DamageManager>();
        if (!damageManage)
            engine::Log::Error("Hit_Body " + gameObject().Path() +
                               ": no DamageManager on the deer");
    }
    return damageManage.get();
}

void Hit_Body::OnHit(const engine::RaycastHit& hit, const sniper::Bullet& bullet) {
    const bool head = CompareTag("hit_head");
    if (head || CompareTag("hit_body")) {
        if (SoundManager* sounds = SoundManager::_instance().get()) {
            if (head)
                sounds->playHeadShot();
            else
                sounds->playBodyShot();
        } else {
            engine::Log::Error("Hit_Body: no SoundManager in the scene, shot sound skipped");
        }
        if (DamageManager* damage = Receiver())
            damage->ApplyDamage(head ? kHeadShotDamage : bullet.damage, 0, head, bullet.id);
    }
    sniper::HitReceiver::OnHit(hit, bullet);
}

bool Hit_Body::WouldKill(const sniper::Bullet& bullet, bool headZone) const {
    const DamageManager* damage = damageManage.get();
    if (!damage) {
        // A const method cannot store the manager, so it is found for this call only.
        if (engine::GameObject* root = Root()) damage = root->GetComponent<DamageManager>();
    }
    if (!damage || damage->hp < 1 || damage->id == bullet.id) return false;
    const int dealt = headZone ? kHeadShotDamage : bullet.damage;
    // With 100 hp, a body bullet of 40 leaves 60 and gives false.
    return damage->hp - dealt <= 0;
}
