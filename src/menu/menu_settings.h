#pragma once
// Run-wide settings of the menu side: the two addresses of the remote rating switch, the time
// limit of their requests and the store and social links the menu opens. The command line sets
// them once at start-up (the headless runner, the scenario runner and the window all start
// through it); the menu and bridge builders copy them into their components.
#include <string>

#include "game/catalogue.h"
#include "platform/engine/world.h"
#include "platform/web/web_request.h"

namespace menu {

struct Settings {
    // Address whose body is the bare word "true" or "false" (the bridge's switch); empty: the
    // check counts as a failed request at once.
    std::string rateSwitchUrl;
    // Plain-text document that contains "true" while the reward offer is on (the reward panel's
    // switch); empty: a failed request at once.
    std::string rateDocUrl;
    // Whole-transfer time limit of both requests, in seconds of real time (the engine's limit).
    double requestTimeoutSeconds = engine::WebRequestOptions{}.timeoutSeconds;

    // The game's own pages (the catalogue's): its store page on the web and in the store
    // application's link scheme, the maker's page of games, another of the maker's games and the
    // social page.
    std::string gamePageUrl = game::kStoreWebPage;
    std::string gameStoreAppUrl = game::kStoreAppLink;
    std::string developerPageUrl = game::kDeveloperPage;
    std::string otherGamePageUrl = game::kOtherGamePage;
    std::string socialPageUrl = game::kSocialPage;
};

// The settings of this run (the current world's; each world starts on the defaults).
inline Settings& CurrentSettings() { return engine::World::Current().Get<Settings>(); }

}  // namespace menu
