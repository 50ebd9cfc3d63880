#pragma once
// The player's guns: which one is in hand, firing it through the camera, and the scope's field
// of view. When the mission scene starts it picks the carried gun from the saved gun flags.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/gun.h"

namespace sniper {

class GunHandler : public engine::Component {
public:
    std::vector<engine::Ref<Gun>> guns;  // index = slot
    int currentGun = 0;
    // The player's camera: shots start at it and go along its forward axis. Left empty, it is
    // the camera under this object, else the main camera.
    engine::Ref<engine::Camera> camera;
    int bulletsFired = 0;

    // The slot the saved flags choose (KitSettings): the first slot from 1 on whose flag is set;
    // none gives slot 0, whose own flag is never consulted.
    static int CarriedSlotFromFlags();

    // Picks the carried gun and finds the camera.
    void Awake() override;
    // Eases the camera's field of view towards the gun in hand's scope.
    void Update() override;

    // The gun in hand, or nullptr when that slot has none.
    Gun* CurrentGun() const;
    // Shows only the gun of `slot`; the gun put away lowers its scope. A slot with no gun logs
    // an error and changes nothing.
    void SwitchGun(int slot);
    // Fires the gun in hand when its fire interval has passed. True when a shot went out.
    bool Fire();
    // Turns the camera to look at `worldPoint`.
    void AimAt(engine::Vec3 worldPoint);
    // The zoom button of the gun in hand.
    void ZoomButton();

    // The last shot fired; `delivered` stays false while bullet time carries it.
    const ShotResult& lastShot() const { return lastShot_; }

    // Shots that have landed, in the order they landed (a bullet flown in bullet time lands
    // after shots fired later that resolved at once). The last kLandedKept are kept; the count
    // goes on, so a reader that remembers the count it saw last knows which ones are new.
    static constexpr std::size_t kLandedKept = 16;
    const std::deque<ShotResult>& landedShots() const { return landed_; }
    std::int64_t shotsLanded() const { return landedCount_; }

private:
    engine::Camera* Cam();
    void Landed(const ShotResult& result);
    void PlayReport(Gun& gun);

    ShotResult lastShot_;
    std::deque<ShotResult> landed_;
    std::int64_t landedCount_ = 0;
    bool hasFired_ = false;
    double lastFireTime_ = 0;
};

}  // namespace sniper
