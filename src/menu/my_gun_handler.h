#pragma once
// The armoury: keeps the player's choice of gun in the gun-selection flags (only an owned gun
// can be chosen), shows a gun's purchase popup when it is not owned yet, makes the hunt buttons
// pressable, shows the armoury's coin label and opens the mission panels of worlds 2 and 3. The
// guns are the catalogue's (six: the starting gun and guns 1 to 5). The handler names are the
// ones the menu scene binds, `CheckIFGunPurchased` and `usercoin` included: kept on purpose.
#include <cstdint>
#include <vector>

#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class MyGunHandler : public engine::Component {
public:
    // The argument of CheckIFGunPurchased that stands for the all-guns card: one past the last
    // gun (6 with the six guns).
    static constexpr std::int32_t kAllGunsCard = game::kGunCount;

    // Scene settings. gunsPopups: entries 0 to 4 the purchase popups of guns 1 to 5, entry 5 the
    // all-guns popup (with more guns, one popup per gun and the all-guns popup last).
    // HuntBtns: the hunt buttons of guns 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> gunsPopups;
    engine::Ref<engine::GameObject> Gunbuypopup1;  // the rifle's popup, hidden on its selection
    std::vector<engine::Ref<engine::Button>> HuntBtns;
    engine::Ref<engine::GameObject> redDeerLevelPanel;   // world 2
    engine::Ref<engine::GameObject> reinDeerLevelPanel;  // world 3
    engine::Ref<engine::Text> Cointext;                  // the balance, with no prefix

    // Button handlers: direct selections (an unowned gun leaves no gun selected).
    void defaultGun();
    void SelectRifle();
    void SelectDragnov();
    void SelectHawk();
    void SelectMK14();
    void SelectMiniGun();
    // Gun n (1 to 5): selects it and enables its hunt button when owned, else shows its purchase
    // popup. 6 (kAllGunsCard): hides the all-guns popup. Any n clears the selection first.
    void CheckIFGunPurchased(std::int32_t n);
    // Hides the selected gun's popup and enables its hunt button; with none selected, hides the
    // all-guns popup and enables every hunt button.
    void CloseAllPopUps();
    void usercoin();
    void UnlockSecondWorld();
    void UnlockThirdWorld();

    // Writes "false" to every gun-selection flag, in slot order.
    static void ClearSelection();

private:
    // Selects gun `slot` (1 on) when owned; logs `entry` first.
    void SelectOwned(int slot, const char* entry);
    void SetPopup(std::size_t index, bool shown);
    void EnableHunt(std::size_t index);
};
