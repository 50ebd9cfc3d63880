#pragma once
// One gun the player can carry: its damage, rate of fire and scope. Each gun is its own object
// under the gun handler, which shows only the one in hand.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/game_object.h"

namespace sniper {

// The stock figures of a gun: its name, damage per bullet, seconds between shots, and the
// scope's fields of view (degrees), widest first; the first `zoomSteps` entries are used. The
// defaults are those of a Gun component that was given no preset.
struct GunPreset {
    static constexpr int kMaxZoomSteps = 6;
    const char* gunName = "starting gun";
    int damage = 50;
    float fireInterval = 1.0f;
    int zoomSteps = 4;
    std::array<float, kMaxZoomSteps> zoomFOVs{30, 20, 12, 6};
};

class Gun : public engine::Component {
public:
    // Fraction of the remaining way the camera's field of view moves each frame.
    static constexpr float kFovEase = 0.1f;

    int slot = 0;  // its place in the gun handler's list
    std::string gunName = GunPreset{}.gunName;
    int damage = GunPreset{}.damage;                // per bullet, for a body shot
    float fireInterval = GunPreset{}.fireInterval;  // seconds of scaled game time between shots
    std::vector<float> zoomFOVs{30, 20, 12, 6};
    bool isScoped = false;
    // Index into zoomFOVs, stored as given; every read goes through ClampedZoomStep().
    int zoomStep = 0;
    float normalFOV = 60;
    // The report of a shot, played once per shot through an AudioSource on the gun's object
    // (else one on the gun handler's), at `fireVolume` (0..1). Empty: the gun fires silently.
    engine::ClipRef fireClip;
    float fireVolume = 1;

    // The stock figures of `slot`, as the game gave them (KitSettings); a slot it gave none for
    // logs an error and gets slot 0's (with no slots at all, GunPreset's defaults).
    static GunPreset Preset(int slot);
    // Sets slot, name, damage, fire interval and the scope's steps from the preset of `slot`.
    void UsePreset(int slot);
    // Sets name, damage, fire interval and the scope's steps from `preset`.
    void UsePreset(const GunPreset& preset);

    // zoomStep kept inside the list (0 when the list is empty).
    int ClampedZoomStep() const;
    // The field of view the camera heads for: the scope's step while raised, else normalFOV.
    float TargetFOV() const;
    // One frame of easing from `current` towards TargetFOV().
    float StepFOV(float current) const;

    // Lowered: raise at step 0. Raised below the last step: next step. Raised at the last step:
    // lower and go back to step 0.
    void ZoomButton();
    void SetScope(bool raised);
};

}  // namespace sniper
