#pragma once
// The main menu's controller: the hunt action that shows the chosen mission's loading panel, the
// coin purchases (five guns, all guns, ad removal, slow-motion charges), the rating and
// more-games links, the rate-us prompt and the volume slider with its open and close animation.
// Its name, its handlers' names and its fields' names are the ones the menu scene binds and the
// saved games and scenarios know, misspellings included (`ButtonControll`, `OnVolumeChnage`,
// `closedlider`): they are kept as they are on purpose.
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu_settings.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

class ButtonControll : public engine::Component {
public:
    // The prices are the catalogue's (game/catalogue.h). Every menu visit while the game is not
    // rated raises the reminder count; at this count the rate-us prompt is shown and the count
    // starts again.
    static constexpr int kRateUsReminderEvery = 3;

    // Scene settings.
    engine::Ref<engine::GameObject> Loading_Panel1;  // world 1, missions 1 to 10
    engine::Ref<engine::GameObject> Loading_Panel2;  // world 2, missions 11 to 20
    engine::Ref<engine::GameObject> Loading_Panel3;  // world 3, missions 21 to 30
    // The loading panels of the catalogue's worlds after the third, in order.
    std::vector<engine::Ref<engine::GameObject>> laterLoadingPanels;
    engine::Ref<engine::GameObject> YouDontHaveCoins;
    engine::Ref<engine::GameObject> MainMenuRateUsPanel;
    // Opened by the two rate handlers: the game's store page.
    std::string RateUSURL = menu::Settings{}.gamePageUrl;
    // Opened by MenuRateUs (the game's store page) and OnMoreGames (the maker's games).
    std::string storePageURL = menu::Settings{}.gamePageUrl;
    std::string moreGamesURL = menu::Settings{}.developerPageUrl;
    engine::Ref<engine::Animation> playbtnanimation;
    std::string openslider = "openslider";
    std::string closedlider = "closedlider";
    std::vector<engine::Ref<engine::AudioSource>> speakers;

    // State: true while the volume slider is open.
    bool openanimation = false;

    // Logs the balance and shows the rate-us prompt when its reminder is due.
    void Start() override;

    // Button handlers.
    void OnPlay();
    void PurchaseGun1ByCoinsPackOne();
    void PurchaseGun2ByCoinsPackTwo();
    void PurchaseGun3ByCoinsPackThree();
    void PurchaseGun4ByCoinsPackFour();
    void PurchaseGun5ByCoinsPackFive();
    // The coin purchase of the catalogue's gun `slot` (1 on) at its price; the five handlers
    // above are these for guns 1 to 5.
    void PurchaseGun(int slot);
    // Sets "allgun" and owns all five guns.
    void PurchaseAllGunsByCoins();
    void RemoveadsByCoins();
    void BuySlowMo();
    void SetRateUs();
    void RateUs();
    void MenuRateUs();
    void OnMoreGames();
    void OnLeaderBoard();
    void playvolumeanimation();
    void OnVolumeChnage(float value);

    // The loading panel of world `number` (1 on): Loading_Panel1..3, then laterLoadingPanels
    // (grown to reach it).
    engine::Ref<engine::GameObject>& LoadingPanel(int number);

    // A coin purchase of the flag `key` at `price`: when the flag is not set yet and the balance
    // is at least the price, sets the flag and takes the price. Already owned: nothing changes.
    // Returns whether it bought.
    static bool BuyWithCoins(std::string_view key, int price);

private:
    // BuyWithCoins, and when the balance is short of the price (and the flag not set yet) the
    // too-few-coins panel, as the slow-motion purchase shows it.
    void Purchase(std::string_view key, int price);
    void TooFewCoins();
    void ShowRateUsPromptWhenDue();
};
