#pragma once
// The settings panel, the same in the main menu and in a mission's pause panel: the mouse's
// sensitivity and vertical direction, the master volume, music on or off, the effects volume,
// window or full screen, quick start, and a button that shows the controls card. Every change
// is stored at once (game/player_settings.h); the sliders and figures show the stored values
// whenever the panel opens.
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class SettingsPanel : public engine::Component {
public:
    // Scene settings: the three sliders and the figures beside them. The sensitivity slider runs
    // over the multiplier (0.25 to 4), the volume sliders over 0 to 1.
    engine::Ref<engine::Slider> mouseSensitivity;
    engine::Ref<engine::Text> mouseSensitivityValue;
    engine::Ref<engine::Slider> masterVolume;
    engine::Ref<engine::Text> masterVolumeValue;
    engine::Ref<engine::Slider> effectsVolume;
    engine::Ref<engine::Text> effectsVolumeValue;

    // The multiplier's range on its slider.
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 4.0f;

    // Shows the stored values on the sliders and figures each time the panel is shown.
    void OnEnable() override;

    // Handlers of the panel's buttons and sliders.
    void Open();
    void Close();
    void OnMouseSensitivity(float multiplier);
    void OnMasterVolume(float volume);
    void OnEffectsVolume(float volume);
    void InvertY(bool inverted);
    void Music(bool on);
    void FullScreen(bool whole);
    void QuickStart(bool on);
    void ShowControls();

    // "1.00x", "0.25x": how the sensitivity figure reads a percentage.
    static std::string SensitivityText(int percent);
    // "80%".
    static std::string VolumeText(int percent);

private:
    void ShowStored();
};
