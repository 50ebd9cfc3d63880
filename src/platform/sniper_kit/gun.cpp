/*
 * Holds a gun's figures and scope state and derives from them the field of view the camera should
 * head for. Presets come from the kit settings and replace the list of scope steps; the zoom
 * button and SetScope change the state, and TargetFOV and StepFOV turn it into degrees. A new
 * preset leaves zoomStep alone, so the index is clamped whenever it is read.
 */
#include "platform/sniper_kit/gun.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/sniper_kit/kit_settings.h"

namespace sniper {

GunPreset Gun::Preset(int slot) {
    const std::vector<KitSettings::Slot>& slots = KitSettings::Current().slots;
    if (slot < 0 || slot >= static_cast<int>(slots.size())) {
        engine::Log::Error("gun: no preset for slot " + std::to_string(slot) +
                           ", using the starting gun");
        return slots.empty() ? GunPreset{} : slots.front().preset;
    }
    return slots[static_cast<std::size_t>(slot)].preset;
}

void Gun::UsePreset(int s) {
    const int count = static_cast<int>(KitSettings::Current().slots.size());
    UsePreset(Preset(s));
    // Preset falls back to slot 0 for an unknown slot, so the recorded slot has to fall back with
    // it.
    slot = (s >= 0 && s < count) ? s : 0;
}

void Gun::UsePreset(const GunPreset& p) {
    gunName = p.gunName;
    damage = p.damage;
    fireInterval = p.fireInterval;
    // The clamp keeps the copy inside the fixed array whatever count the preset gives; 0 or less
    // leaves a gun without scope steps.
    const int steps = std::clamp(p.zoomSteps, 0, GunPreset::kMaxZoomSteps);
    zoomFOVs.assign(p.zoomFOVs.begin(), p.zoomFOVs.begin() + steps);
}

int Gun::ClampedZoomStep() const {
    if (zoomFOVs.empty()) return 0;
    return std::clamp(zoomStep, 0, static_cast<int>(zoomFOVs.size()) - 1);
}

float Gun::TargetFOV() const {
    if (!isScoped || zoomFOVs.empty()) return normalFOV;
    return zoomFOVs[static_cast<std::size_t>(ClampedZoomStep())];
}

// Closes a tenth of the gap per call: from 60 towards 30 it gives 57, then 54.3.
float Gun::StepFOV(float current) const { return current + (TargetFOV() - current) * kFovEase; }

void Gun::ZoomButton() {
    if (zoomFOVs.empty()) {
        engine::Log::Error("gun " + gunName + ": no scope steps, the scope stays lowered");
        isScoped = false;
        zoomStep = 0;
        return;
    }
    if (!isScoped) {
        isScoped = true;
        zoomStep = 0;
    } else if (ClampedZoomStep() < static_cast<int>(zoomFOVs.size()) - 1) {
        // Counts from the clamped step, so an index left over from a longer list cannot run past
        // the end.
        zoomStep = ClampedZoomStep() + 1;
    } else {
        isScoped = false;
        zoomStep = 0;
    }
}

// Leaves zoomStep as it is; ZoomButton is what starts again at step 0 when it raises the scope.
void Gun::SetScope(bool raised) { isScoped = raised; }

}  // namespace sniper
