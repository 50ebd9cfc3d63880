#include "menu/button_controll.h"

#include <algorithm>
#include <array>

#include "menu/menu_common.h"
#include "mission/progress_keys.h"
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
    if (keys::IsFlagSet(keys::kRateUs)) return;
    // A damaged count (negative or huge) starts again rather than overflowing or never firing.
    int count = std::clamp(Prefs::GetInt(keys::kMainMenuCount, 0), 0, kRateUsReminderEvery);
    if (count < kRateUsReminderEvery) ++count;
    if (count >= kRateUsReminderEvery) {
        count = 0;
        Prefs::SetString(keys::kIsRateUsShowing, keys::kTrue);
        menu::SetShown(MainMenuRateUsPanel, kName, "MainMenuRateUsPanel", true);
    }
    Prefs::SetInt(keys::kMainMenuCount, count);
}

void ButtonControll::OnPlay() {
    const int world = keys::WorldOfMission(Prefs::GetInt(keys::kNextMissionNum, 0));
    // Only the other worlds' panels are hidden: hiding the chosen one would stop a loader that an
    // earlier press already started, and a loader does not start again when shown.
    const std::array<engine::Ref<engine::GameObject>*, 3> panels = {
        &Loading_Panel1, &Loading_Panel2, &Loading_Panel3};
    constexpr std::array<std::string_view, 3> names = {"Loading_Panel1", "Loading_Panel2",
                                                       "Loading_Panel3"};
    for (int i = 0; i < 3; ++i)
        if (i + 1 != world) menu::SetShown(*panels[i], kName, names[i], false);
    menu::SetShown(*panels[world - 1], kName, names[world - 1], true);
}

bool ButtonControll::BuyWithCoins(std::string_view key, int price) {
    if (keys::IsFlagSet(key)) return false;
    const int balance = Prefs::GetInt(keys::kDeerTotalCoin, 0);
    if (balance < price) return false;
    Prefs::SetString(key, keys::kTrue);
    Prefs::SetInt(keys::kDeerTotalCoin, std::max(0, balance - price));
    return true;
}

void ButtonControll::Purchase(std::string_view key, int price) {
    if (BuyWithCoins(key, price) || keys::IsFlagSet(key)) return;
    TooFewCoins();
}

void ButtonControll::TooFewCoins() {
    menu::SetShown(YouDontHaveCoins, kName, "YouDontHaveCoins", true);
    Log::Debug("you dont have enough coins");
}

void ButtonControll::PurchaseGun1ByCoinsPackOne() { Purchase(keys::kGunOneBuyed, kRiflePrice); }

void ButtonControll::PurchaseGun2ByCoinsPackTwo() { Purchase(keys::kGunTwoBuyed, kDragnovPrice); }

void ButtonControll::PurchaseGun3ByCoinsPackThree() {
    Log::Debug("Gun 3 Purchased by coins 700");
    Purchase(keys::kGunThreeBuyed, kHawkPrice);
}

void ButtonControll::PurchaseGun4ByCoinsPackFour() { Purchase(keys::kGunFourBuyed, kMk14Price); }

void ButtonControll::PurchaseGun5ByCoinsPackFive() { Purchase(keys::kGunFiveBuyed, kMiniGunPrice); }

void ButtonControll::PurchaseAllGunsByCoins() {
    if (!BuyWithCoins(keys::kAllGun, kAllGunsPrice)) return;
    for (std::string_view owned : keys::kGunBuyedKeys) Prefs::SetString(owned, keys::kTrue);
}

void ButtonControll::RemoveadsByCoins() { BuyWithCoins(keys::kNoAds, kRemoveAdsPrice); }

void ButtonControll::BuySlowMo() {
    if (Prefs::GetInt(keys::kDeerTotalCoin, 0) < kSlowMoPrice) {
        TooFewCoins();
        return;
    }
    Prefs::SetInt(keys::kSlowSpeed, Prefs::GetInt(keys::kSlowSpeed, 0) + kSlowMoCharges);
    Prefs::SetInt(keys::kDeerTotalCoin, Prefs::GetInt(keys::kDeerTotalCoin, 0) - kSlowMoPrice);
    Log::Debug(std::to_string(Prefs::GetInt(keys::kDeerTotalCoin, 0)));
}

void ButtonControll::SetRateUs() {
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
    const std::string& clip = openanimation ? closedlider : openslider;
    if (playbtnanimation)
        playbtnanimation->CrossFade(clip);
    else
        Log::Error("ButtonControll: playbtnanimation is not set, slider not animated");
    openanimation = !openanimation;
}

void ButtonControll::OnVolumeChnage(float value) {
    for (auto& speaker : speakers)
        if (speaker) speaker->volume = value;
}
