#pragma once
// The passing effects of the player's shots, picked up from the gun handler after every frame:
// the muzzle flash, the rifle's kick and (scoped) the view's kick, the hit mark of a hit, the
// words of a kill ("+10", "HEAD SHOT"), and the dust, or chips of stone, where a miss lands.
// They run on the engine's real clock, so slow motion and a pause do not stretch them, and a
// test stepping frames sees the same every time. The bigger guns kick harder.
#include <cstdint>
#include <optional>
#include <vector>

#include "desktop/scene_renderer.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/sniper_kit/gun_handler.h"

namespace desktop {

class ShotEffects {
public:
    // Real seconds each effect lasts.
    static constexpr double kFlashSeconds = 0.075;
    static constexpr double kGunKickSeconds = 0.3;
    static constexpr double kViewKickSeconds = 0.45;  // a scoped view settles within half a second
    static constexpr double kHitMarkSeconds = 0.45;
    static constexpr double kKillWordsSeconds = 1.5;
    static constexpr double kPuffSeconds = 1.6;
    // At full strength (the biggest gun; the starting gun has 0.8 of it).
    static constexpr float kViewKickDegrees = 1.6f;
    static constexpr float kGunKickMetres = 0.07f;
    static constexpr float kGunKickDegrees = 7;

    // Where a miss came down.
    struct Puff {
        engine::Vec3 at;
        engine::Vec3 normal;
        double start = 0;
        bool rock = false;  // chips of stone, else dust
    };
    // A deer the last kill took.
    struct Kill {
        engine::Vec3 at;  // the deer's root when it fell
        double start = 0;
        bool head = false;
        int score = 0;
    };

    // After each frame's step: takes in the shots fired and landed since the last call. A new
    // mission (another gun handler) starts with none of the last one's effects.
    void Update();

    // The effects the view gets now.
    ViewTransients Transients() const;
    // Seconds since the effect started, on the real clock.
    static double Age(double start);

    // Seconds since the last shot went out (large when none did), and whether the scope was up.
    double SinceShot() const { return Age(firedAt_); }
    bool shotScoped() const { return firedScoped_; }
    // The hit mark: shown for kHitMarkSeconds after a hit; `hitKilled` when the hit killed.
    bool HitMarkShown() const { return Age(hitAt_) < kHitMarkSeconds; }
    double SinceHit() const { return Age(hitAt_); }
    bool hitKilled() const { return hitKilled_; }
    // The last kill, while its words show.
    std::optional<Kill> kill() const;
    const std::vector<Puff>& puffs() const { return puffs_; }

private:
    void Forget();
    void Landed(const sniper::ShotResult& shot);

    engine::Ref<sniper::GunHandler> guns_;
    int fired_ = 0;
    std::int64_t landed_ = 0;
    double firedAt_ = -1e9;
    bool firedScoped_ = false;
    float power_ = 1;
    int firedSlot_ = 0;  // the slot of the gun last fired
    double hitAt_ = -1e9;
    bool hitKilled_ = false;
    std::optional<Kill> kill_;
    std::vector<Puff> puffs_;
};

// 0 at `t` = 0, rising to 1 at `peak`, back to exactly 0 at `end` (seconds) and after.
float KickCurve(double t, double peak, double end);

}  // namespace desktop
