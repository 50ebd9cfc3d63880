#pragma once
// The rate-us reward panel: keeps the screen awake, asks the reward switch document once per run
// whether the offer is on, and shows or hides the reward panel and the rate-for-a-gun panel by the
// answer (by the stored flag and the rating until then). Its rewards grant the rifle.
#include <memory>
#include <string>

#include "menu/menu_settings.h"
#include "platform/engine/engine.h"
#include "platform/web/web_request.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `rateUsToGetRidAds`.
class rateUsToGetRidAds : public engine::Component {
public:
    // True until a fetch of any reward panel has finished in this run (this world).
    static bool& canDownload();

    // Scene settings.
    engine::Ref<engine::GameObject> RateUsPanel;
    engine::Ref<engine::GameObject> RateUsForGun;
    // Opened by GetFreeGunForRateUs: another of the maker's games.
    std::string RateUSURL = menu::Settings{}.otherGamePageUrl;
    // Opened by RemoveAds: the game's page in the store application's link scheme.
    std::string storeAppURL = menu::Settings{}.gameStoreAppUrl;
    // The switch document ("" counts as a failed request) and the request's time limit in
    // seconds of real time.
    std::string documentUrl;
    double requestTimeoutSeconds = menu::Settings{}.requestTimeoutSeconds;

    // Screen awake, the fetch while none has finished, then the panel by the stored flag.
    void Start() override;
    // Cancels a fetch still running when the scene goes away (the next panel fetches again).
    void OnDestroy() override;
    engine::Routine FetchSwitch();

    // Button handlers.
    // Marks the game rated, grants the rifle, opens RateUSURL.
    void GetFreeGunForRateUs();
    // Grants the rifle and opens the store application's page (adverts are not touched).
    void RemoveAds();

private:
    std::shared_ptr<engine::WebRequest> request_;
};
