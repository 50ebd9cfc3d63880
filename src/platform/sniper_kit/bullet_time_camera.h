#pragma once
// Follows a killing shot in slow motion: the time scale drops, a visible bullet flies to the
// point it was aimed at, and the hits decided when it was fired land when it arrives. Shots that
// would not kill resolve at once, and so does every shot while this component is disabled, already
// following one, or the game is frozen (time scale 0).
//
// While the bullet flies, a camera of its own follows it from the muzzle, a little behind and
// above it, and stops a few metres short of the target to watch the bullet go in; after the hit
// it stays on the target for `holdSeconds` of real time (the deer's fall), then the shooter's
// camera is the view again. The shooter's camera is the gun handler's on this object (else the
// main camera when the shot is fired); it is switched off while the follow camera shows.
#include <functional>

#include "platform/engine/camera.h"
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

    // The follow view. Off, the shooter's camera stays the view through the whole shot.
    bool followBullet = true;
    // Left empty, a camera object named "BulletTimeView" is made under this object the first
    // time it is needed.
    engine::Ref<engine::Camera> followCamera;
    float viewBehind = 1.6f;   // metres behind the bullet
    float viewAbove = 0.35f;   // metres above its line
    float viewSide = 0.45f;    // metres to its right
    float stopShort = 5;       // the view stops this many metres before the target
    float holdSeconds = 0.9f;  // real seconds the view stays on the target after the hit
    float viewFieldOfView = 40;

    // Starts following `bullet` when the first receiver on its ray says the shot would kill.
    // `delivered` gets the result once the bullet arrives. False when the shot is not followed
    // (the caller then resolves it at once).
    bool TryFollow(const Bullet& bullet, std::function<void(const ShotResult&)> delivered);

    bool following() const { return following_; }
    // The follow camera is the view (during the flight and the hold after the hit).
    bool viewing() const { return viewing_; }
    // A followed shot is not over yet: its bullet flies or the view still holds on the target.
    bool busy() const { return following_ || viewing_; }
    // Any shown bullet-time camera of the loaded scenes is busy.
    static bool AnyBusy();
    // The bullet in the air while following, else nullptr.
    engine::GameObject* bulletObject() const { return bulletObject_.get(); }
    // The camera the shot is seen from while viewing (nullptr otherwise).
    engine::Camera* viewCamera() const { return viewing_ ? followCamera.get() : nullptr; }

    // A hidden or destroyed camera drops the shot in flight and gives the time scale back.
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Fly(Bullet bullet, ShotTrace trace,
                        std::function<void(const ShotResult&)> delivered);
    void RestoreTimeScale();
    void Abandon();
    // The follow view takes over from the shooter's camera, and gives the view back.
    void StartView(const Bullet& bullet);
    void PlaceView(engine::Vec3 bullet, engine::Vec3 heading, engine::Vec3 target);
    void EndView();

    bool following_ = false;
    bool viewing_ = false;
    float previousScale_ = 1;
    engine::Ref<engine::GameObject> bulletObject_;
    engine::Ref<engine::Camera> shooter_;  // switched off while the follow view shows
    engine::Vec3 viewAt_;                  // where the view stopped short of the target
    bool viewStopped_ = false;
};

}  // namespace sniper
