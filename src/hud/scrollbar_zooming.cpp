#include "hud/scrollbar_zooming.h"

#include <cmath>
#include <limits>

#include "platform/engine/log.h"

using engine::Log;

void ScrollbarZooming::Start() {
    if (auto* own = GetComponent<sniper::GunHandler>()) gunHandle = own;
    if (!gunHandle) Log::Error("zoom slider: no gun handler on " + gameObject().Path());
    if (!slider) {
        Log::Error("zoom slider: no slider object set");
        return;
    }
    if (auto* widget = slider->GetComponentInChildren<engine::Slider>(true)) sliderScript = widget;
    if (!sliderScript) Log::Error("zoom slider: no slider widget on " + slider->Path());
    slider->SetActive(false);
}

sniper::Gun* ScrollbarZooming::CurrentGun() const {
    return gunHandle ? gunHandle->CurrentGun() : nullptr;
}

void ScrollbarZooming::Update() {
    sniper::Gun* gun = CurrentGun();
    if (!gun || !slider) return;
    if (gun->isScoped && !slider->activeSelf())
        slider->SetActive(true);
    else if (!gun->isScoped && slider->activeSelf())
        slider->SetActive(false);
    // The slider follows every change of the zoom step (the wheel, the keys, the zoom button),
    // without raising its own value change.
    if (gun->isScoped && sliderScript) {
        const auto step = static_cast<float>(gun->ClampedZoomStep());
        if (std::trunc(sliderScript->value()) != step) sliderScript->SetValueWithoutNotify(step);
    }
}

void ScrollbarZooming::DoZoom() {
    sniper::Gun* gun = CurrentGun();
    if (!gun || !sliderScript) return;
    // The slider's range keeps the step within the gun's list; a range beyond what an int holds
    // is a scene fault and is cut to the int range instead of overflowing.
    constexpr float kLow = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    const float value = std::trunc(sliderScript->value());
    if (!(value >= kLow && value <= kHigh)) {
        Log::Error("zoom slider: value out of range, zoom step left as it was");
        return;
    }
    gun->zoomStep = static_cast<int>(value);
}
