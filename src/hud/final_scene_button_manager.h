#pragma once
// The results screen's controller: on entry it shows the outcome panel and the figures of the
// mission that just ended, and its buttons lead on to the next mission's world or the main menu,
// rate the game, or open the game's store page or the maker's social page.
#include <string>
#include <vector>

#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class FinalSceneButtonManager : public engine::Component {
public:
    // Every results screen while the game is not rated raises the reminder count; at this count
    // the rate-us panel is shown and the count starts again.
    static constexpr int kRateUsReminderEvery = 5;

    // Scene settings.
    engine::Ref<engine::GameObject> RateUS;
    engine::Ref<engine::GameObject> WinPanel;
    engine::Ref<engine::GameObject> LosePanel;
    engine::Ref<engine::Text> headshot_text;
    engine::Ref<engine::Text> totalhunt_text;
    engine::Ref<engine::Text> missiontarget_text;
    engine::Ref<engine::Text> totalcoins_text;
    engine::Ref<engine::GameObject> Loading_Panel1;  // world 1, missions 1 to 10
    engine::Ref<engine::GameObject> Loading_Panel2;  // world 2, missions 11 to 20
    engine::Ref<engine::GameObject> Loading_Panel3;  // world 3, missions 21 to 30
    // The loading panels of the catalogue's worlds after the third, in order.
    std::vector<engine::Ref<engine::GameObject>> laterLoadingPanels;
    engine::Ref<engine::GameObject> LoadMenupanel;
    // The game's store page, opened by the rate action.
    std::string RateUSURL = game::kStoreAppLink;
    // The game's store page opened by the free-gun action, and the maker's social page.
    std::string freeGunURL = game::kStoreAppLink;
    std::string facebookURL = game::kSocialPage;

    // A mission can end frozen or in bullet time: the screen always runs at normal speed.
    void Awake() override;
    // Advert, figures, outcome panel and the rate-us reminder.
    void Start() override;

    // Button handlers.
    // Play on: advert, then the loading panel of the world that holds "NextMissionNum".
    void RestartGame();
    // Advert, then the menu's loading panel.
    void BackToMainMenu();
    // Records the rating, opens the store page and hides the rate-us panel.
    void RateUs();
    // Opens the game's store page; grants nothing.
    void UnlockFreeGun();
    // Opens the maker's social page.
    void facebookLink();

    // The loading panel of world `number` (1 on): Loading_Panel1..3, then laterLoadingPanels
    // (grown to reach it).
    engine::Ref<engine::GameObject>& LoadingPanel(int number);

private:
    static void ShowInterstitial();
    void CountRateUsReminder();
};
