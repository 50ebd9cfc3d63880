/*
 * Builds the texts for worlds, guns and shop offers from the catalogue's numbers, and works out
 * gun ownership from the saved flags.
 */
#include "game/catalogue.h"

namespace game {

std::string LoadingPanelName(int worldNumber) {
    return "Loading_Panel" + std::to_string(worldNumber);
}

std::string MissionRangeText(int worldNumber) {
    return "missions " + std::to_string(FirstMissionOf(worldNumber)) + "-" +
           std::to_string(LastMissionOf(worldNumber));
}

std::string MissionRangeCaption(int worldNumber) {
    return "MISSIONS " + std::to_string(FirstMissionOf(worldNumber)) + " TO " +
           std::to_string(LastMissionOf(worldNumber));
}

// A slot outside the list has an empty key and counts as not owned, whatever def says.
bool GunOwned(int slot, std::string_view def) {
    if (slot == 0) return true;
    const std::string_view key = GunOwnedKey(slot);
    return !key.empty() && keys::IsFlagSet(key, def);
}

// The flag for all guns is enough by itself; otherwise one unset flag gives false. The loop starts
// at 1 because slot 0 has no key.
bool AllGunsOwned() {
    if (keys::IsFlagSet(keys::kAllGun)) return true;
    for (int slot = 1; slot < kGunCount; ++slot)
        if (!keys::IsFlagSet(GunOwnedKey(slot))) return false;
    return true;
}

std::string SlowMotionOffer() {
    return "SLOW MO: " + std::to_string(kSlowMotionCharges) + " FOR " +
           std::to_string(kSlowMotionPrice);
}

std::string AllGunsOffer() { return "ALL GUNS: " + std::to_string(kAllGunsPrice); }

std::string NoAdsOffer() { return "NO ADS: " + std::to_string(kNoAdsPrice); }

std::string PriceText(int coins) { return std::to_string(coins) + " coins"; }

std::string GunQuestion(int slot) {
    const Gun* gun = GunAt(slot);
    // An unknown slot gives an empty question; slot 1 gives "Buy the RIFLE for 300 coins?".
    if (!gun) return "";
    return std::string("Buy the ") + gun->caption + " for " + PriceText(gun->price) + "?";
}

std::string AllGunsQuestion() { return "Buy ALL GUNS for " + PriceText(kAllGunsPrice) + "?"; }

}  // namespace game
