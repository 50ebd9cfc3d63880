#pragma once
// The HUD's zoom slider: shown only while the scope of the gun in hand is raised; moving it sets
// the scope's zoom step to the slider's value with its fraction dropped, and it follows the
// step when anything else changes it.
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/gun_handler.h"

class ScrollbarZooming : public engine::Component {
public:
    // Scene setting: the HUD object that holds the slider widget.
    engine::Ref<engine::GameObject> slider;
    // Looked up at the first frame: the widget on `slider` and the gun handler on this object.
    engine::Ref<engine::Slider> sliderScript;
    engine::Ref<sniper::GunHandler> gunHandle;

    // Finds the widget and the gun handler, then hides the slider until the scope goes up.
    void Start() override;
    // Keeps the slider shown exactly while the scope is raised, at the scope's zoom step.
    void Update() override;

    // Bound to the slider's value change: the value, truncated toward zero, becomes the current
    // gun's zoom step.
    void DoZoom();

private:
    sniper::Gun* CurrentGun() const;
};
