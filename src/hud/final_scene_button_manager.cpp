/*
 * Everything shown and decided here comes from stored preferences, not from the mission's objects,
 * so those values must be written before this screen opens. Awake puts the clock back to normal,
 * then Start fills the labels, picks one outcome panel and moves the rate-us count on. The play-on
 * and menu buttons load no scene themselves: they switch on a loading panel and leave the rest to
 * it. A reference the scene left empty is logged and skipped, so the other steps still run.
 */
#include "hud/final_scene_button_manager.h"

#include <algorithm>
#include <string>

#include "ads/ad_manager.h"
#include "game/progress_keys.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/progress_store/prefs.h"

using engine::Log;
using progress::Prefs;

namespace {

// A key that was never stored reads as 0, so the label then shows "0" instead of the text set in
// the scene.
void SetFigure(engine::Ref<engine::Text>& label, const char* name, std::string_view key) {
    if (!label) {
        Log::Error(std::string("results: label ") + name + " is not set, figure skipped");
        return;
    }
    label->text = std::to_string(Prefs::GetInt(key, 0));
}

void Show(engine::Ref<engine::GameObject>& object, const char* name, bool shown) {
    if (object)
        object->SetActive(shown);
    else
        Log::Error(std::string("results: ") + name + " is not set");
}

}  // namespace

void FinalSceneButtonManager::Awake() { engine::Time::SetTimeScale(1); }

void FinalSceneButtonManager::Start() {
    ShowInterstitial();
    SetFigure(headshot_text, "headshot_text", keys::kCheckHeadShot);
    SetFigure(totalhunt_text, "totalhunt_text", keys::kTotalTargetHunt);
    SetFigure(missiontarget_text, "missiontarget_text", keys::kMissionTargetHunt);
    SetFigure(totalcoins_text, "totalcoins_text", keys::kDeerTotalCoin);
    Log::Debug("totaltargethunt kitny______" +
               std::to_string(Prefs::GetInt(keys::kTotalTargetHunt, 0)));
    // ResultsOutcomeLook reads the same key with the same test, so change both together. A missing
    // key counts as a loss. The other panel is not hidden here, so the scene has to start with
    // both switched off.
    if (Prefs::GetInt(keys::kDidUserWin, 0) >= 1) {
        Log::Debug("did you won?------  ==?" +
                   std::to_string(Prefs::GetInt(keys::kDeerTotalCoin, 0)));
        Show(WinPanel, "WinPanel", true);
    } else {
        Show(LosePanel, "LosePanel", true);
    }
    CountRateUsReminder();
}

void FinalSceneButtonManager::CountRateUsReminder() {
    if (keys::IsFlagSet(keys::kRateUs)) return;
    // A damaged count (negative or huge) starts again rather than overflowing or never firing.
    int count = std::clamp(Prefs::GetInt(keys::kGameOverCounter, 0), 0, kRateUsReminderEvery);
    // A stored 3 becomes 4 and is saved; a stored 4 becomes 5, which shows the panel and saves 0.
    // A damaged 900 is clamped to 5, skips this step and shows the panel at once.
    if (count < kRateUsReminderEvery) ++count;
    if (count >= kRateUsReminderEvery) {
        count = 0;
        Prefs::SetString(keys::kIsRateUsShowing, keys::kTrue);
        Show(RateUS, "RateUS", true);
    }
    Prefs::SetInt(keys::kGameOverCounter, count);
}

void FinalSceneButtonManager::RestartGame() {
    ShowInterstitial();
    // If the stored mission is 14, it belongs to world 2, so every other world's panel is hidden
    // and Loading_Panel2 is shown.
    const int world = game::WorldNumberOfMission(Prefs::GetInt(keys::kNextMissionNum, 0));
    // Only the panels of the other worlds are hidden: hiding the chosen one would stop a loader
    // that an earlier press already started, and it would not start again when shown.
    for (int w = 1; w <= game::kWorldCount; ++w)
        if (w != world) Show(LoadingPanel(w), game::LoadingPanelName(w).c_str(), false);
    Show(LoadingPanel(world), game::LoadingPanelName(world).c_str(), true);
}

// Returns a reference that may point into laterLoadingPanels. A call for a higher world can grow
// that vector and move its elements, so finish with one reference before asking for the next.
engine::Ref<engine::GameObject>& FinalSceneButtonManager::LoadingPanel(int number) {
    return game::WorldSetting(number, Loading_Panel1, Loading_Panel2, Loading_Panel3,
                              laterLoadingPanels);
}

void FinalSceneButtonManager::BackToMainMenu() {
    ShowInterstitial();
    Show(LoadMenupanel, "LoadMenupanel", true);
}

void FinalSceneButtonManager::RateUs() {
    // The press itself counts as the rating: CountRateUsReminder stops counting from then on,
    // whatever the player does on the store page.
    Prefs::SetString(keys::kRateUs, keys::kTrue);
    Prefs::SetString(keys::kIsRateUsShowing, keys::kFalse);
    engine::LinkOpener::Open(RateUSURL);
    Show(RateUS, "RateUS", false);
}

void FinalSceneButtonManager::UnlockFreeGun() { engine::LinkOpener::Open(freeGunURL); }

void FinalSceneButtonManager::facebookLink() { engine::LinkOpener::Open(facebookURL); }

// The ad controller is looked up on each call, so no pointer to it is kept between calls, and a
// scene without one carries on.
void FinalSceneButtonManager::ShowInterstitial() {
    if (AdManager* ads = engine::FindObjectOfType<AdManager>())
        ads->show_interstitial();
    else
        Log::Debug("results: no ad controller, advert skipped");
}
