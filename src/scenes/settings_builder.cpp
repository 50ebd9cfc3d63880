/*
 * Builds the settings panel as widgets on one full-screen shade, placed in screen coordinates. A
 * Row cursor goes through the slider and choice helpers; each call lays out one row, wires it to
 * the panel and steps the cursor, so the order of calls is the order on screen. Input reaches
 * SettingsPanel through its member functions, and each choice row also gives a ChoicePair a test
 * that reads the setting back.
 */
#include "scenes/settings_builder.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/player_settings.h"
#include "menu/choice_pair.h"
#include "scenes/menu_widgets.h"
#include "scenes/ui_builders.h"

namespace scenes {

using engine::Button;
using engine::GameObject;
using engine::Rect;
using engine::Ref;

namespace {

using namespace menu_look;

constexpr engine::Color kShade{0, 0, 0, 0.6f};
constexpr float kFirstRow = 118;
// The plate of the choice in force; the other one is dimmed.
constexpr engine::Color kChosen{0.34f, 0.6f, 0.28f, 1};
constexpr float kRowStep = 62;
constexpr float kRowHeight = 50;
// In the row rects y counts from the row's top, while x is already a screen position; InRow adds
// the row's offset.
constexpr Rect kCaption{270, 0, 310, kRowHeight};
constexpr Rect kSlider{600, 5, 290, 40};
constexpr Rect kFigure{900, 0, 110, kRowHeight};
constexpr Rect kLeftChoice{595, 0, 205, kRowHeight};
constexpr Rect kRightChoice{810, 0, 205, kRowHeight};

// Row 0 starts at y = 118 and the last one built, row 6, at 118 + 62 * 6 = 490, so it ends at 540,
// clear of the foot buttons at 570.
Rect InRow(Rect r, int row) {
    r.y += kFirstRow + kRowStep * static_cast<float>(row);
    return r;
}

// Where the next row goes, passed by reference so that each row helper can advance `index` once
// its widgets are placed.
struct Row {
    SettingsPanel* panel;
    GameObject* shade;
    int index = 0;
};

void Caption(Row& row, const std::string& name, const char* text) {
    MenuLabel(row.shade, (name + "Caption").c_str(), InRow(kCaption, row.index), text, 26);
}

// A slider row; `onChange` gets the slider's value.
engine::Slider* SliderRow(Row& row, const char* name, const char* text, float min, float max,
                          Ref<engine::Text>& figure, void (SettingsPanel::*onChange)(float)) {
    Caption(row, name, text);
    auto* slider = GameObject::Create(name, row.shade)->AddComponent<engine::Slider>();
    slider->rect = InRow(kSlider, row.index);
    slider->minValue = min;
    slider->maxValue = max;
    // The listener holds a Ref, not the bare pointer, so a change that comes after the panel is
    // gone does nothing.
    Ref<SettingsPanel> panel(row.panel);
    slider->AddListener([panel, onChange](float v) {
        if (panel) (panel.get()->*onChange)(v);
    });
    // Stored through the reference in the panel's own field, which gives the panel a handle on the
    // text; it starts blank.
    figure = MenuLabel(row.shade, (std::string(name) + "Value").c_str(), InRow(kFigure, row.index),
                       "", 26);
    ++row.index;
    return slider;
}

// A row of two choice buttons; `set` gets true for the first button, false for the second,
// and `firstChosen` says which one is in force.
void ChoiceRow(Row& row, const char* name, const char* text, const char* firstName,
               const char* firstCaption, const char* secondName, const char* secondCaption,
               void (SettingsPanel::*set)(bool), bool firstMeans,
               std::function<bool()> firstChosen) {
    Caption(row, name, text);
    Ref<SettingsPanel> panel(row.panel);
    // Fixes the value at build time and gives a click action without arguments. The first button
    // passes `firstMeans`, the second its opposite.
    auto choose = [panel, set](bool value) {
        return [panel, set, value] {
            if (panel) (panel.get()->*set)(value);
        };
    };
    Button* a = ChoiceButton(row.shade, firstName, InRow(kLeftChoice, row.index), firstCaption,
                             kChosen, {choose(firstMeans)});
    Button* b = ChoiceButton(row.shade, secondName, InRow(kRightChoice, row.index), secondCaption,
                             kChosen, {choose(!firstMeans)});
    // Each choice row adds its own ChoicePair to the shared shade, which ends up carrying four of
    // them.
    auto* pair = row.shade->AddComponent<ChoicePair>();
    pair->first = &a->gameObject();
    pair->second = &b->gameObject();
    pair->firstChosen = std::move(firstChosen);
    ++row.index;
}

}  // namespace

Button* ChoiceButton(GameObject* parent, const char* name, Rect rect, const char* caption,
                     engine::Color color, std::vector<std::function<void()>> actions) {
    Button* button = MenuButton(parent, name, rect, caption, color, std::move(actions));
    // The caption keeps to the right of the mark, so the two never meet.
    constexpr float kMark = 28;
    // This relies on MenuButton putting its Text on the button's own object. For the left choice,
    // at x 595 and 205 wide, the caption starts at 623 and is 173 wide, ending 4 pixels inside the
    // plate.
    engine::Text* text = button->gameObject().GetComponent<engine::Text>();
    text->rect = {rect.x + kMark, rect.y, rect.width - kMark - 4, rect.height};
    engine::Text* mark = MenuLabel(&button->gameObject(), "Chosen",
                                   {rect.x + 4, rect.y, kMark, rect.height}, "\u2713", 26);
    mark->gameObject().SetActive(false);
    return button;
}

SettingsPanel* BuildSettingsPanel(GameObject* parent) {
    GameObject* shade = Backdrop(parent, "SettingsPanel", kFullScreen, kShade, "shade");
    auto* panel = shade->AddComponent<SettingsPanel>();
    Backdrop(shade, "Box", kSettingsBoxRect, kPopup, "popup");
    MenuLabel(shade, "Title", {440, 45, 400, 60}, "SETTINGS", 44);

    Row row{panel, shade};
    panel->mouseSensitivity =
        SliderRow(row, "MouseSensitivity", "MOUSE SENSITIVITY", SettingsPanel::kMinSensitivity,
                  SettingsPanel::kMaxSensitivity, panel->mouseSensitivityValue,
                  &SettingsPanel::OnMouseSensitivity);
    // OFF comes first here, so `firstMeans` is false and the test negates the setting; the two
    // must agree, or the tick would sit on the side that was not picked.
    ChoiceRow(row, "InvertY", "INVERT MOUSE Y", "InvertYOff", "OFF", "InvertYOn", "ON",
              &SettingsPanel::InvertY, false, [] { return !settings::Get(settings::kInvertY); });
    panel->masterVolume = SliderRow(row, "MasterVolume", "MASTER VOLUME", 0, 1,
                                    panel->masterVolumeValue, &SettingsPanel::OnMasterVolume);
    ChoiceRow(row, "Music", "MUSIC", "MusicOn", "ON", "MusicOff", "OFF", &SettingsPanel::Music,
              true, [] { return settings::MusicOn(); });
    panel->effectsVolume = SliderRow(row, "EffectsVolume", "EFFECTS VOLUME", 0, 1,
                                     panel->effectsVolumeValue, &SettingsPanel::OnEffectsVolume);
    ChoiceRow(row, "Display", "DISPLAY", "Windowed", "WINDOW", "FullScreen", "FULL SCREEN",
              &SettingsPanel::FullScreen, false,
              [] { return !settings::Get(settings::kFullScreen); });
    ChoiceRow(row, "QuickStart", "QUICK START", "QuickStartOff", "OFF", "QuickStartOn", "ON",
              &SettingsPanel::QuickStart, false,
              [] { return !settings::Get(settings::kQuickStart); });

    MenuButton(shade, "Controls", {300, 570, 300, 70}, "CONTROLS", kWood,
               {Bind(panel, &SettingsPanel::ShowControls)});
    MenuButton(shade, "Close", {680, 570, 300, 70}, "CLOSE", kRust,
               {Bind(panel, &SettingsPanel::Close)});
    shade->SetActive(false);
    return panel;
}

}  // namespace scenes
