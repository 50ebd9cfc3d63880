#pragma once
// The one-screen card of the mouse-and-keyboard controls. It lies over whatever the screen
// shows, takes no clicks (everything under it works as before) and goes at the first shot
// fired or, in the window, at the first key or mouse button. F1 or H brings it up at any time;
// it comes up by itself at the start of the first mission played with the mouse and keyboard
// on a fresh save, which "ControlsCardSeen" then remembers.
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace hud {

// Progress store flag: "true" once the card has come up by itself.
inline constexpr std::string_view kControlsCardSeen = "ControlsCardSeen";

// One row of the card: the keys, and what they do.
struct ControlLine {
    const char* keys;
    const char* does;
};
const std::vector<ControlLine>& ControlLines();

// Shows the card in the active scene (built there the first time it is wanted).
void ShowControlsCard();
void HideControlsCard();
void ToggleControlsCard();
bool ControlsCardShown();

}  // namespace hud

// On the card's root: puts the card away at the first shot fired after it came up.
class ControlsCard : public engine::Component {
public:
    void OnEnable() override;
    void Update() override;

private:
    int ShotsFired() const;
    int firedWhenShown_ = 0;
};

// In a mission's HUD: on the mission's first frame, brings the card up by itself when the mouse
// and keyboard are in use and the save has not shown it yet.
class ControlsCardAtStart : public engine::Component {
public:
    void Start() override;
};
