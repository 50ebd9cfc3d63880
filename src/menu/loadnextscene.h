#pragma once
// The rating-check bridge between the title sequence and the main menu: shows its loading screen,
// asks the remote rating switch whether the rate-us offers are on, stores the answer in
// "canShowRateUs" and loads the menu 10 s of game time after the answer. Its RateUs button opens
// the game's store page and grants the dragnov.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/catalogue.h"
#include "menu/menu_settings.h"
#include "platform/engine/engine.h"
#include "platform/web/web_request.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `loadnextscene`,
// `loadingSceen`.
class loadnextscene : public engine::Component {
public:
    // Seconds of game time between the answer and the menu's load.
    static constexpr float kMenuDelay = 10;
    static constexpr int kMenuIndex = game::kMenuScene;

    // Scene settings.
    engine::Ref<engine::GameObject> loadingSceen;
    // The switch's address ("" counts as a failed request) and the request's time limit in
    // seconds of real time: a server that never answers counts as a failed request once it is up.
    std::string switchUrl;
    double requestTimeoutSeconds = menu::Settings{}.requestTimeoutSeconds;
    // The game's store page, opened by RateUs.
    std::string storePageURL = menu::Settings{}.gamePageUrl;

    // Normal speed, the loading screen, then the check.
    void Start() override;
    // Cancels a request still running when the scene goes away.
    void OnDestroy() override;
    engine::Routine CheckRateSwitch();

    // Button handler: grants the dragnov and opens the store page.
    void RateUs();
    // After the answer: shows the loading screen and loads the menu (the end of the wait, or
    // quick start's click); once only.
    void EndWait();

    // The flag the answer `body` writes: "true" for exactly "true", "false" for exactly "false"
    // or an empty body (a failed request); nothing for any other text, which leaves the stored
    // flag as it was.
    static std::optional<std::string_view> FlagFor(std::string_view body);

private:
    std::shared_ptr<engine::WebRequest> request_;
    bool leaving_ = false;
};
