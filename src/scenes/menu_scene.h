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
#include "game/catalogue.h"
#include "platform/engine/ui.h"

namespace scenes {

inline constexpr int kMenuIndex = game::kMenuScene;
inline constexpr const char* kMenuName = game::kMenuSceneName;

// Where the main screen's and the panels' buttons are drawn (scenario clicks use them too).
// The main screen's entry of world `number` (1 on) of `count`: side by side across the screen,
// 320 wide while three fit, narrower when more have to.
engine::Rect WorldEntryRect(int number, int count = game::kWorldCount);
// Mission button k (0..9) of a world panel.
engine::Rect MissionButtonRect(int k);
// Gun card `slot` of `count` on the gun panel, and its hunt button below it: the cards stand in
// one row across the panel, as wide as six cards are and narrower when more have to fit, so
// that every card lies on the screen. Without a count, the catalogue's guns.
engine::Rect GunCardRect(int slot, int count = game::kGunCount);
engine::Rect HuntButtonRect(int slot, int count = game::kGunCount);
// Buttons of a purchase popup.
inline constexpr engine::Rect kPopupBuyRect{440, 400, 180, 70};
inline constexpr engine::Rect kPopupCloseRect{660, 400, 180, 70};

void BuildMenuScene();

}  // namespace scenes
