/*
 * Ties the panel's controls to the stored settings. Slider handlers turn the slider's value into a
 * whole percentage, store it, and build the figure from the value read back, so the text shows
 * what the store kept. Opening the panel goes the other way, from stored values to sliders and
 * figures.
 */
#include "menu/settings_panel.h"

#include <cmath>
#include <cstdio>

#include "game/player_settings.h"
#include "hud/controls_card.h"

namespace {

// Rounds to the nearest percent: 1.256 becomes 126, where a plain cast would give 125.
int Percent(float fraction) { return static_cast<int>(std::lround(fraction * 100.0f)); }

void ShowFigure(engine::Ref<engine::Text>& label, std::string text) {
    // A label the scene left empty is skipped without an error line, so the setting itself still
    // works.
    if (label) label->text = std::move(text);
}

}  // namespace

void SettingsPanel::OnEnable() { ShowStored(); }

void SettingsPanel::ShowStored() {
    const int sensitivity = settings::Get(settings::kMouseSensitivity);
    const int master = settings::Get(settings::kMasterVolume);
    const int effects = settings::Get(settings::kEffectsVolume);
    // Set without the change callback, so showing a stored 250 as 2.5 does not come back through
    // OnMouseSensitivity as a new write.
    if (mouseSensitivity)
        mouseSensitivity->SetValueWithoutNotify(static_cast<float>(sensitivity) / 100.0f);
    if (masterVolume) masterVolume->SetValueWithoutNotify(static_cast<float>(master) / 100.0f);
    if (effectsVolume) effectsVolume->SetValueWithoutNotify(static_cast<float>(effects) / 100.0f);
    ShowFigure(mouseSensitivityValue, SensitivityText(sensitivity));
    ShowFigure(masterVolumeValue, VolumeText(master));
    ShowFigure(effectsVolumeValue, VolumeText(effects));
}

// Activating the object brings on OnEnable, which refreshes the sliders and figures, so nothing is
// loaded here.
void SettingsPanel::Open() { gameObject().SetActive(true); }

void SettingsPanel::Close() { gameObject().SetActive(false); }

void SettingsPanel::OnMouseSensitivity(float multiplier) {
    settings::Set(settings::kMouseSensitivity, Percent(multiplier));
    ShowFigure(mouseSensitivityValue, SensitivityText(settings::Get(settings::kMouseSensitivity)));
}

void SettingsPanel::OnMasterVolume(float volume) {
    settings::Set(settings::kMasterVolume, Percent(volume));
    ShowFigure(masterVolumeValue, VolumeText(settings::Get(settings::kMasterVolume)));
}

void SettingsPanel::OnEffectsVolume(float volume) {
    settings::Set(settings::kEffectsVolume, Percent(volume));
    ShowFigure(effectsVolumeValue, VolumeText(settings::Get(settings::kEffectsVolume)));
}

void SettingsPanel::InvertY(bool inverted) { settings::Set(settings::kInvertY, inverted); }

void SettingsPanel::Music(bool on) { settings::SetMusicOn(on); }

void SettingsPanel::FullScreen(bool whole) { settings::Set(settings::kFullScreen, whole); }

void SettingsPanel::QuickStart(bool on) { settings::Set(settings::kQuickStart, on); }

void SettingsPanel::ShowControls() { hud::ShowControlsCard(); }

std::string SettingsPanel::SensitivityText(int percent) {
    char text[16];
    // Sixteen characters hold any int: the longest result, "-21474836.48x", takes 13 and the
    // terminator.
    std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(percent) / 100.0);
    return text;
}

std::string SettingsPanel::VolumeText(int percent) { return std::to_string(percent) + "%"; }
