#include "platform/sniper_kit/gun.h"

#include <algorithm>
#include <array>

#include "platform/engine/log.h"

namespace sniper {

namespace {
constexpr std::array<GunPreset, Gun::kSlots> kPresets{{
    {"starting gun", 50, 1.0f, 4, {30, 20, 12, 6}},
    {"rifle", 60, 1.0f, 4, {30, 20, 12, 6}},
    {"dragnov", 70, 0.8f, 4, {30, 20, 12, 6}},
    {"hawk", 80, 1.0f, 4, {30, 20, 12, 6}},
    {"mk14", 100, 0.5f, 4, {30, 20, 12, 6}},
    {"mini gun", 100, 0.2f, 4, {30, 20, 12, 6}},
}};
}  // namespace

GunPreset Gun::Preset(int slot) {
    if (slot < 0 || slot >= kSlots) {
        engine::Log::Error("gun: no preset for slot " + std::to_string(slot) +
                           ", using the starting gun");
        return kPresets[0];
    }
    return kPresets[static_cast<std::size_t>(slot)];
}

void Gun::UsePreset(int s) {
    GunPreset p = Preset(s);
    slot = (s >= 0 && s < kSlots) ? s : 0;
    gunName = p.gunName;
    damage = p.damage;
    fireInterval = p.fireInterval;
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
        zoomStep = ClampedZoomStep() + 1;
    } else {
        isScoped = false;
        zoomStep = 0;
    }
}

void Gun::SetScope(bool raised) { isScoped = raised; }

}  // namespace sniper
