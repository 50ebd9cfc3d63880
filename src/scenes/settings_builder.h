#pragma once
// The settings panel as the main menu and the mission's pause panel show it: a shade over the
// whole screen (so nothing under it takes a click) with a box of rows, one per setting, and the
// CONTROLS and CLOSE buttons along its foot.
#include <functional>
#include <vector>

#include "menu/settings_panel.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

// Where the panel's box lies on the 1280x720 screen.
inline constexpr engine::Rect kSettingsBoxRect{240, 30, 800, 630};

// Builds the panel, hidden, as the last child of `parent` (build it after everything it is to
// cover) and returns its component; `Open` shows it.
SettingsPanel* BuildSettingsPanel(engine::GameObject* parent);

// A button that sets one side of a choice: a plate, its caption and a "Chosen" mark (a tick at
// its left end) that a ChoicePair shows while this side is in force.
engine::Button* ChoiceButton(engine::GameObject* parent, const char* name, engine::Rect rect,
                             const char* caption, engine::Color color,
                             std::vector<std::function<void()>> actions);

}  // namespace scenes
