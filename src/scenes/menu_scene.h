#pragma once
// The main menu (build index 3, "MainMenu") on the 1280x720 screen.
//
// Main screen: the three world entries, the armoury, slow-motion and volume buttons, the coin
// label and a footer of links. A world entry opens that world's mission panel (ten mission
// buttons, each with its lock overlay as child index 1); an open mission leads to the gun panel
// `Storepanel` with six gun cards, their hunt buttons and the purchase popups. Popups and panels
// are drawn over what they cover and take its clicks. The three world loading panels come last,
// over everything. The scene also carries a second ad controller, which removes itself while the
// first scene's controller lives.
#include "platform/engine/ui.h"

namespace scenes {

inline constexpr int kMenuIndex = 3;
inline constexpr const char* kMenuName = "MainMenu";

// Where the main screen's and the panels' buttons are drawn (scenario clicks use them too).
inline constexpr engine::Rect kWorldEntryRects[3] = {
    {100, 170, 320, 220}, {480, 170, 320, 220}, {860, 170, 320, 220}};
// Mission button k (0..9) of a world panel.
engine::Rect MissionButtonRect(int k);
// Gun card of slot 0..5 on the gun panel, and its hunt button below it.
engine::Rect GunCardRect(int slot);
engine::Rect HuntButtonRect(int slot);
// Buttons of a purchase popup.
inline constexpr engine::Rect kPopupBuyRect{440, 400, 180, 70};
inline constexpr engine::Rect kPopupCloseRect{660, 400, 180, 70};

void BuildMenuScene();

}  // namespace scenes
