#pragma once
// The part of a target that bullets hit. The game derives its deer hit zones from it: its OnHit
// override applies the damage and then calls this base, which plays the impact effect.
#include <cstddef>

#include "platform/engine/audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/physics.h"
#include "platform/engine/ref.h"
#include "platform/sniper_kit/bullet.h"

namespace sniper {

class HitReceiver : public engine::Component {
public:
    // The target this zone belongs to (the deer's root). Left empty, it becomes the top-most
    // parent when the receiver is created.
    engine::Ref<engine::GameObject> rootObject;
    // True for a head zone; handed to WouldKill.
    bool isHeadZone = false;
    // The impact sound, played through `impactSource` (or an AudioSource on this object).
    engine::ClipRef impactClip;
    engine::Ref<engine::AudioSource> impactSource;

    void Awake() override;

    // The target's root: rootObject when set, else the top-most parent now.
    engine::GameObject* Root() const;

    // Takes one bullet. The base plays the impact effect.
    virtual void OnHit(const engine::RaycastHit& hit, const Bullet& bullet);
    // Whether this bullet would kill the target; the bullet-time camera asks before following.
    virtual bool WouldKill(const Bullet& /*bullet*/, bool /*headZone*/) const { return false; }

    // Plays the impact sound when there is a clip and a source, and counts the impact.
    void PlayImpactEffect(const engine::RaycastHit& hit);
    std::size_t impacts() const { return impacts_; }
    engine::Vec3 lastImpactPoint() const { return lastImpactPoint_; }

private:
    std::size_t impacts_ = 0;
    engine::Vec3 lastImpactPoint_;
};

}  // namespace sniper
