/*
 * Button presses become changes to stored preferences and panels shown or hidden; purchases keep
 * nothing in the component, and the balance is read from the preferences each time. Gun and
 * ad-removal purchases go through BuyWithCoins, which pairs an ownership flag with the payment,
 * while slow-motion charges are a count that can be bought again and so take their own path.
 * OnPlay relies on the mission number stored by the level select to pick its loading panel. The
 * slider's open state is the one value the code here changes in memory.
 */
#include "menu/button_controll.h"

#include <algorithm>
#include <string>

#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

using engine::Log;
using progress::Prefs;

namespace {
constexpr std::string_view kName = "ButtonControll";
}  // namespace

void ButtonControll::Start() {
    Log::Debug(std::to_string(Prefs::GetInt(keys::kDeerTotalCoin, 0)));
    ShowRateUsPromptWhenDue();
}

void ButtonControll::ShowRateUsPromptWhenDue() {
    // Once the game is rated the count is no longer read or written.
    if (keys::IsFlagSet(keys::kRateUs)) return;
    // A damaged count (negative or huge) starts again rather than overflowing or never firing.
    int count = std::clamp(Prefs::GetInt(keys::kMainMenuCount, 0), 0, kRateUsReminderEvery);
    // From a stored 0, two visits save 1 and 2, and the third reaches 3, shows the panel and saves
    // 0. A stored 50 is clamped to 3, skips the increment and prompts at once.
    if (count < kRateUsReminderEvery) ++count;
    if (count >= kRateUsReminderEvery) {
        count = 0;
        Prefs::SetString(keys::kIsRateUsShowing, keys::kTrue);
        menu::SetShown(MainMenuRateUsPanel, kName, "MainMenuRateUsPanel", true);
    }
    Prefs::SetInt(keys::kMainMenuCount, count);
}

// Hands back the member itself, not a copy. For later worlds it refers into laterLoadingPanels, so
// use it before that vector changes size.
engine::Ref<engine::GameObject>& ButtonControll::LoadingPanel(int number) {
    return game::WorldSetting(number, Loading_Panel1, Loading_Panel2, Loading_Panel3,
                              laterLoadingPanels);
}

void ButtonControll::OnPlay() {
    const int world = game::WorldNumberOfMission(Prefs::GetInt(keys::kNextMissionNum, 0));
    // Only the other worlds' panels are hidden: hiding the chosen one would stop a loader that an
    // earlier press already started, and a loader does not start again when shown.
    for (int w = 1; w <= game::kWorldCount; ++w)
        if (w != world) menu::SetShown(LoadingPanel(w), kName, game::LoadingPanelName(w), false);
    menu::SetShown(LoadingPanel(world), kName, game::LoadingPanelName(world), true);
}

// Both refusals come before the first write, so a refused purchase leaves flag and balance as they
// were. A balance equal to the price is enough: 700 coins buy a 700-coin item and leave 0.
bool ButtonControll::BuyWithCoins(std::string_view key, int price) {
    if (keys::IsFlagSet(key)) return false;
    const int balance = Prefs::GetInt(keys::kDeerTotalCoin, 0);
    if (balance < price) return false;
    Prefs::SetString(key, keys::kTrue);
    Prefs::SetInt(keys::kDeerTotalCoin, std::max(0, balance - price));
    return true;
}

// BuyWithCoins returns false both for an owned item and for a short balance. The second flag test
// tells them apart, so pressing an owned item stays silent and only a short balance opens the
// panel.
void ButtonControll::Purchase(std::string_view key, int price) {
    if (BuyWithCoins(key, price) || keys::IsFlagSet(key)) return;
    TooFewCoins();
}

void ButtonControll::TooFewCoins() {
    menu::SetShown(YouDontHaveCoins, kName, "YouDontHaveCoins", true);
    Log::Debug("you dont have enough coins");
}

void ButtonControll::PurchaseGun(int slot) {
    const std::string_view key = game::GunOwnedKey(slot);
    // An empty key means the slot has no gun; stopping here keeps the purchase from writing a flag
    // under an empty name.
    if (key.empty()) {
        Log::Error("ButtonControll: no gun to buy in slot " + std::to_string(slot));
        return;
    }
    Purchase(key, game::GunPrice(slot));
}

void ButtonControll::PurchaseGun1ByCoinsPackOne() { PurchaseGun(1); }

void ButtonControll::PurchaseGun2ByCoinsPackTwo() { PurchaseGun(2); }

void ButtonControll::PurchaseGun3ByCoinsPackThree() {
    Log::Debug("Gun 3 Purchased by coins 700");
    PurchaseGun(3);
}

void ButtonControll::PurchaseGun4ByCoinsPackFour() { PurchaseGun(4); }

void ButtonControll::PurchaseGun5ByCoinsPackFive() { PurchaseGun(5); }

void ButtonControll::PurchaseAllGunsByCoins() {
    // A short balance or a bundle already owned ends here without a panel. Guns bought singly
    // before do not lower the price; their flags are just set again.
    if (!BuyWithCoins(keys::kAllGun, game::kAllGunsPrice)) return;
    for (int slot = 1; slot < game::kGunCount; ++slot)
        Prefs::SetString(game::GunOwnedKey(slot), keys::kTrue);
}

// The result is dropped, so a refused purchase gives the player no message.
void ButtonControll::RemoveadsByCoins() { BuyWithCoins(keys::kNoAds, game::kNoAdsPrice); }

void ButtonControll::BuySlowMo() {
    // There is no owned flag to test, so the balance alone decides and each further press buys
    // another set of charges.
    if (Prefs::GetInt(keys::kDeerTotalCoin, 0) < game::kSlowMotionPrice) {
        TooFewCoins();
        return;
    }
    Prefs::SetInt(keys::kSlowSpeed, Prefs::GetInt(keys::kSlowSpeed, 0) + game::kSlowMotionCharges);
    Prefs::SetInt(keys::kDeerTotalCoin,
                  Prefs::GetInt(keys::kDeerTotalCoin, 0) - game::kSlowMotionPrice);
    Log::Debug(std::to_string(Prefs::GetInt(keys::kDeerTotalCoin, 0)));
}

void ButtonControll::SetRateUs() {
    // This flag is what makes ShowRateUsPromptWhenDue return early on later menu visits.
    Prefs::SetString(keys::kRateUs, keys::kTrue);
    Prefs::SetString(keys::kIsRateUsShowing, keys::kFalse);
    engine::LinkOpener::Open(RateUSURL);
    menu::SetShown(MainMenuRateUsPanel, kName, "MainMenuRateUsPanel", false);
}

void ButtonControll::RateUs() {
    Prefs::SetString(keys::kRateUs, keys::kTrue);
    Prefs::SetString(keys::kIsRateUsShowing, keys::kFalse);
    engine::LinkOpener::Open(RateUSURL);
    Prefs::SetString(keys::kRateUs, keys::kFalse);
}

void ButtonControll::MenuRateUs() { engine::LinkOpener::Open(storePageURL); }

void ButtonControll::OnMoreGames() { engine::LinkOpener::Open(moreGamesURL); }

void ButtonControll::OnLeaderBoard() { Log::Debug("OnLeaderBoard"); }

void ButtonControll::playvolumeanimation() {
    // The clip is chosen from the state before the press: closed (false) plays openslider, and the
    // flip below then records it as open.
    const std::string& clip = openanimation ? closedlider : openslider;
    if (playbtnanimation)
        playbtnanimation->CrossFade(clip);
    else
        Log::Error("ButtonControll: playbtnanimation is not set, slider not animated");
    // Flips even when no animation is set, so the state still follows the number of presses.
    openanimation = !openanimation;
}

void ButtonControll::OnVolumeChnage(float value) {
    // Unset entries are skipped silently, and the value is passed on without clamping or storing
    // it.
    for (auto& speaker : speakers)
        if (speaker) speaker->volume = value;
}
