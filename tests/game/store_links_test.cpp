// The game's store links: accepted by the link opener in any program of the game, and mapped to
// the store's web page for system opening.
#include "game/store_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"

namespace {

using engine::LinkOpener;

TEST(StoreLinks, AreAcceptedRecordedAndLoggedInAnyCase) {
    // Keeps the log off the test's output; the lines are still recorded and can be read back
    // below.
    engine::Log::SetEcho(false);
    for (const std::string url : {"market://details?id=com.deer.hunt", "Market://search?q=deer"}) {
        EXPECT_TRUE(LinkOpener::Open(url)) << url;
        EXPECT_EQ(LinkOpener::Opened().back(), url);
        EXPECT_EQ(engine::Log::Lines().back().text, "open link: " + url);
    }
    EXPECT_FALSE(LinkOpener::Open("market://")) << "nothing after the scheme";
    EXPECT_FALSE(LinkOpener::Open("market://details?id=a\nb")) << "a control character";
}

// An empty expected command means that nothing is started. The id is carried over into the web
// address only when it is the whole rest of the link: "com.deer_hunt2" passes, while a further
// "&referrer=x", a blank or a semicolon refuses the link.
TEST(StoreLinks, SystemOpeningStartsTheStoresWebPageOfADetailsLinkOnly) {
    struct Case {
        std::string name;
        std::string url;
        std::vector<std::string> command;
    };
    const std::string play = "https://play.google.com/store/apps/details?id=";
    const std::vector<Case> cases = {
        {"market details",
         "market://details?id=com.deer.hunt",
         {"xdg-open", play + "com.deer.hunt"}},
        {"market in capitals",
         "MARKET://details?id=com.deer_hunt2",
         {"xdg-open", play + "com.deer_hunt2"}},
        {"market search", "market://search?q=deer", {}},
        {"market details without id", "market://details?id=", {}},
        {"market id with more query", "market://details?id=com.deer&referrer=x", {}},
        {"market id with shell characters", "market://details?id=a;rm -rf ~", {}},
    };
    // The whole list of words is compared, so a missing or an additional argument fails as well as
    // a wrong address.
    for (const Case& c : cases) EXPECT_EQ(LinkOpener::SystemCommand(c.url), c.command) << c.name;
}

}  // namespace
