/*
 * Keeps the chosen gun as a single "true" among the stored selection flags. The selecting methods
 * clear all the flags first and then set at most one, and CloseAllPopUps reads them back to decide
 * which popup to hide and which hunt button to enable. Slot 0, the starting gun, has neither popup
 * nor hunt button, so gun n uses index n - 1 in both lists.
 */
#include "menu/my_gun_handler.h"

#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

using engine::Log;
using progress::Prefs;

namespace {
constexpr std::string_view kName = "MyGunHandler";
// Every gun but the starting gun has a popup and a hunt button; the all-guns popup comes last.
constexpr std::size_t kAllGunsPopup = game::kGunCount - 1;
// With six guns this is 5: the buttons take indices 0 to 4, while index 5 exists only among the
// popups.
constexpr std::size_t kHuntButtons = game::kGunCount - 1;
}  // namespace

void MyGunHandler::ClearSelection() {
    for (const game::Gun& gun : game::kGuns) Prefs::SetString(gun.selectKey, keys::kFalse);
}

void MyGunHandler::SetPopup(std::size_t index, bool shown) {
    // A list the scene left too short and an entry it left empty end the same way, in an error
    // line instead of an invalid access.
    if (index < gunsPopups.size() && gunsPopups[index]) {
        gunsPopups[index]->SetActive(shown);
        return;
    }
    Log::Error("MyGunHandler: gunsPopups entry " + std::to_string(index) + " is not set");
}

void MyGunHandler::EnableHunt(std::size_t index) {
    if (index < HuntBtns.size() && HuntBtns[index]) {
        // Nothing in this class turns a hunt button off again, so one enabled for an earlier
        // choice stays pressable.
        HuntBtns[index]->interactable = true;
        return;
    }
    Log::Error("MyGunHandler: HuntBtns entry " + std::to_string(index) + " is not set");
}

void MyGunHandler::defaultGun() {
    Log::Debug("default gun ");
    ClearSelection();
    Prefs::SetString(game::GunSelectKey(0), keys::kTrue);
}

void MyGunHandler::SelectOwned(int slot, const char* entry) {
    Log::Debug(entry);
    // Clearing comes before the ownership check, so pressing an unowned gun also drops the choice
    // made before it.
    ClearSelection();
    if (!game::GunOwned(slot)) return;
    if (slot == 1) Log::Debug("rifle");
    Prefs::SetString(game::GunSelectKey(slot), keys::kTrue);
}

void MyGunHandler::SelectRifle() { SelectOwned(1, "rifle vich aya  "); }
void MyGunHandler::SelectDragnov() { SelectOwned(2, "dragnov"); }
void MyGunHandler::SelectHawk() { SelectOwned(3, "haawk"); }
void MyGunHandler::SelectMK14() { SelectOwned(4, "mk14"); }
void MyGunHandler::SelectMiniGun() { SelectOwned(5, "mini gun"); }

void MyGunHandler::CheckIFGunPurchased(std::int32_t n) {
    ClearSelection();
    // With six guns, n = 3 works on popup and hunt button 2, and n = 6 falls through to the
    // all-guns card. Other values, 0 included, change nothing beyond the cleared selection.
    if (n >= 1 && n < game::kGunCount) {
        const auto index = static_cast<std::size_t>(n - 1);
        // The rifle's ownership is read with the default "fasle": any text but "true" is unowned.
        const std::string_view def = n == 1 ? "fasle" : keys::kFalse;
        if (game::GunOwned(n, def)) {
            // The rifle's popup is hidden through its own field but shown below through entry 0 of
            // gunsPopups, so hiding undoes showing only when the scene sets both to the same
            // object.
            if (n == 1)
                menu::SetShown(Gunbuypopup1, kName, "Gunbuypopup1", false);
            else
                SetPopup(index, false);
            Prefs::SetString(game::GunSelectKey(n), keys::kTrue);
            EnableHunt(index);
        } else {
            SetPopup(index, true);
            if (n == 1) Log::Debug("interet HowTo gya");
        }
    } else if (n == kAllGunsCard) {
        SetPopup(kAllGunsPopup, false);
    }
}

void MyGunHandler::CloseAllPopUps() {
    // The search starts at slot 1, so a selected starting gun counts as no selection and leads to
    // the code after the loop. The first flag found ends the search.
    for (int slot = 1; slot < game::kGunCount; ++slot) {
        if (keys::IsFlagSet(game::GunSelectKey(slot))) {
            SetPopup(static_cast<std::size_t>(slot - 1), false);
            EnableHunt(static_cast<std::size_t>(slot - 1));
            return;
        }
    }
    SetPopup(kAllGunsPopup, false);
    for (std::size_t i = 0; i < kHuntButtons; ++i) EnableHunt(i);
}

void MyGunHandler::usercoin() {
    if (!Cointext) {
        Log::Error("MyGunHandler: Cointext is not set");
        return;
    }
    Cointext->text = std::to_string(Prefs::GetInt(keys::kDeerTotalCoin, 0));
}

void MyGunHandler::UnlockSecondWorld() {
    menu::SetShown(redDeerLevelPanel, kName, "redDeerLevelPanel", true);
}

void MyGunHandler::UnlockThirdWorld() {
    Log::Debug("third world di value______");
    menu::SetShown(reinDeerLevelPanel, kName, "reinDeerLevelPanel", true);
}
