#pragma once
// Follows a killing shot in slow motion: the time scale drops, a visible bullet flies to the
// point it was aimed at, and the hits decided when it was fired land when it arrives. Shots that
// would not kill resolve at once, and so does every shot while this component is disabled, already
// following one, or the game is frozen (time scale 0).
#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/sniper_kit/bullet.h"

namespace sniper {

class BulletTimeCamera : public engine::Component {
public:
    float slowTimeScale = 0.2f;
    float bulletSpeed = 400;  // metres per second of scaled time
    // The visible bullet; a bare object named "Bullet" when empty.
    engine::Template bulletTemplate;

    // Starts following `bullet` when the first receiver on its ray says the shot would kill.
    // `delivered` gets the result once the bullet arrives. False when the shot is not followed
    // (the caller then resolves it at once).
    bool TryFollow(const Bullet& bullet, std::function<void(const ShotResult&)> delivered);

    bool following() const { return following_; }
    // The bullet in the air while following, else nullptr.
    engine::GameObject* bulletObject() const { return bulletObject_.get(); }

    // A hidden or destroyed camera drops the shot in flight and gives the time scale back.
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Fly(Bullet bullet, ShotTrace trace,
                        std::function<void(const ShotResult&)> delivered);
    void RestoreTimeScale();
    void Abandon();

    bool following_ = false;
    float previousScale_ = 1;
    engine::Ref<engine::GameObject> bulletObject_;
};

}  // namespace sniper
