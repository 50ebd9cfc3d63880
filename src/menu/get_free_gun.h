#pragma once
// A simpler rate-us reward panel: shown by the stored switch flag alone (never fetched), hidden
// once the game is rated. Its reward opens a store page and grants the hawk.
#include <string>

#include "menu/menu_settings.h"
#include "platform/engine/engine.h"

class GetFreeGun : public engine::Component {
public:
    // Scene settings.
    engine::Ref<engine::GameObject> RateUsPanel;
    // Opened by the reward: another of the maker's games.
    std::string RateUSURL = menu::Settings{}.otherGamePageUrl;

    void Start() override;
    // Button handler: opens RateUSURL, then grants the hawk.
    void GetFreeGunForRateUs();
};
