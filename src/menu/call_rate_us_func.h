#pragma once
// A lone rate-us reward: grants the rifle, opens the game's store page and records the ad removal
// earned by rating.
#include <string>

#include "menu/menu_settings.h"
#include "platform/engine/engine.h"

class CallRateUsFunc : public engine::Component {
public:
    // Opened by the reward: the game's store page.
    std::string RateUSURL = menu::Settings{}.gamePageUrl;

    // Button handler.
    void GetFreeGunForRateUs();
};
