/*
 * Records where bullets strike a target zone, plays the impact sound and finds the object the zone
 * belongs to.
 */
#include "platform/sniper_kit/hit_receiver.h"

namespace sniper {

namespace {
engine::GameObject* TopMost(engine::GameObject* g) {
    while (g->parent()) g = g->parent();
    return g;
}
}  // namespace

void HitReceiver::Awake() {
    // Fixes the root as it is now; a later change of parent does not alter it, and a root set
    // beforehand is kept.
    if (!rootObject) rootObject = TopMost(&gameObject());
}

engine::GameObject* HitReceiver::Root() const {
    if (auto* r = rootObject.get()) return r;
    return TopMost(&gameObject());
}

void HitReceiver::OnHit(const engine::RaycastHit& hit, const Bullet& /*bullet*/) {
    PlayImpactEffect(hit);
}

void HitReceiver::PlayImpactEffect(const engine::RaycastHit& hit) {
    // Counted and recorded before the clip is checked, so a silent receiver still reports its
    // impacts.
    ++impacts_;
    lastImpactPoint_ = hit.point;
    if (!impactClip) return;
    engine::AudioSource* source =
        impactSource ? impactSource.get() : GetComponent<engine::AudioSource>();
    if (source) source->PlayOneShot(impactClip);
}

}  // namespace sniper
