// The rate-us rewards: the reward panel and its switch document fetched from a local server, the
// simple reward panel, the lone reward, and the bridge's answer rule and rate button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menu/call_rate_us_func.h"
#include "menu/get_free_gun.h"
#include "menu/loadnextscene.h"
#include "menu/menu_fixture.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "menu/switch_server.h"
#include "platform/engine/screen.h"

namespace {

using engine::GameObject;
using menu_test::MenuTest;
using menu_test::SwitchServer;
using progress::Prefs;

// A reward panel's first frame applies the stored flag "canShowRateUs" and starts a fetch of
// documentUrl; a later frame applies the answer to the flag and both panels. A test therefore sets
// the server's body, builds the panel, steps a frame, finishes the requests and steps again.
// canDownload is shared by the whole run: it turns false once a fetch has finished and stays so
// through Engine::Reset, while the new world from SetUp lets a panel ask again. The remaining
// tests press the reward buttons and compare stored flags and opened links.
class RateUsTest : public MenuTest {
protected:
    // Requests are finished while the server member still exists, as it is destroyed with the
    // fixture after this call.
    void TearDown() override { SwitchServer::FinishRequests(); }
    // A reward panel with both its panels shown (so that hiding shows), fetching `url`.
    rateUsToGetRidAds* RewardPanel(const std::string& url) {
        auto* reward = Make<rateUsToGetRidAds>("Reward");
        reward->RateUsPanel = engine::GameObject::Create("RateUsPanel");
        reward->RateUsForGun = engine::GameObject::Create("RateUsForGun");
        // The fields are filled after the creation step but before the first frame, which starts
        // the fetch, so a test can still change them on the returned panel.
        reward->documentUrl = url;
        // Lets the request to a server that never answers end by time-out without holding up the
        // tests.
        reward->requestTimeoutSeconds = SwitchServer::kShortTimeLimit;
        return reward;
    }
    // Runs the panel's first frame, lets the fetch finish and the routine see it.
    static void FirstFrameAndAnswer() {
        Frames(1);
        SwitchServer::FinishRequests();
        // The second frame is needed because the routine applies a finished answer only when it is
        // stepped.
        Frames(1);
    }
    // Outlives the repeated SetUp calls within a test, so its body stays as the last case left it
    // until it is set again.
    SwitchServer server;
};

TEST_F(RateUsTest, TheRewardPanelFollowsTheDocument) {
    // Without a listening server each fetch would fail, and the cases that expect the offer to be
    // off would pass for the wrong reason.
    ASSERT_TRUE(server.listening());
    struct Case {
        const char* name;
        std::string path;  // "" for no address
        std::string body;
        bool on;
        std::string logged;  // after the forty L
    };
    // The offer is on when the body contains "true" in lower case, even in the middle of other
    // text. Any other body turns it off, and so does a fetch that fails, which logs nothing after
    // the forty letters.
    const std::vector<Case> cases = {
        {"true", "/switch", "true", true, "true"},
        // The body's control characters reach the log escaped, so a line break, a terminal
        // escape, a bell or a carriage return cannot forge a line or drive the terminal.
        {"true inside a longer text", "/switch", "offer: {\"on\": true}\n", true,
         "offer: {\"on\": true}\\x0a"},
        {"control characters and a forged line", "/switch", "\x1b[2J\x07ok\r\n[error] forged: true",
         true, "\\x1b[2J\\x07ok\\x0d\\x0a[error] forged: true"},
        {"false", "/switch", "false", false, "false"},
        {"capitals", "/switch", "TRUE", false, "TRUE"},
        {"empty body", "/switch", "", false, ""},
        {"error status", "/broken", "", false, ""},
        {"refused connection", "refused", "", false, ""},
        {"never answers", "/hang", "", false, ""},
        {"no address", "", "", false, ""},
    };
    const std::string forty(40, 'L');
    for (const Case& c : cases) {
        SetUp();
        server.SetBody(c.body);
        // The flag starts as the opposite of the expected result, so the check below passes only
        // if the answer was written. It also makes the first frame put RateUsPanel in the opposite
        // state.
        Prefs::SetString("canShowRateUs", c.on ? "false" : "true");
        const std::string url = c.path.empty()        ? ""
                                : c.path == "refused" ? SwitchServer::ClosedUrl()
                                                      : server.Url(c.path);
        rateUsToGetRidAds* reward = RewardPanel(url);
        FirstFrameAndAnswer();
        EXPECT_EQ(Str("canShowRateUs"), c.on ? "true" : "false") << c.name;
        EXPECT_EQ(reward->RateUsPanel->activeSelf(), c.on) << c.name;
        EXPECT_EQ(reward->RateUsForGun->activeSelf(), c.on) << c.name;
        // A failed fetch or a missing address counts as finished too, and is not tried again in
        // the same run.
        EXPECT_FALSE(rateUsToGetRidAds::canDownload()) << c.name;
        EXPECT_TRUE(LoggedLine(forty + c.logged)) << c.name;
        for (const engine::LogLine& line : engine::Log::Lines())
            EXPECT_EQ(line.text.find_first_of("\x1b\x07\r\n"), std::string::npos)
                << c.name << ": " << line.text;
        EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep) << c.name;
    }
}

TEST_F(RateUsTest, TheFirstFrameFollowsTheStoredFlagUntilTheAnswer) {
    struct Case {
        const char* name;
        const char* flag;   // "" leaves it absent
        const char* rated;  // "" leaves it absent
        bool shown;
        const char* logged;
    };
    for (auto [name, flag, rated, shown, logged] :
         {Case{"fresh install", "", "", false, "============   falseeeee"},
          Case{"offer on", "true", "", true, "============   true"},
          Case{"offer on but rated", "true", "true", false, "============   true"},
          Case{"offer off", "false", "", false, "============   false"}}) {
        SetUp();
        if (*flag) Prefs::SetString("canShowRateUs", flag);
        if (*rated) Prefs::SetString("RateUs", rated);
        server.SetBody("true");
        rateUsToGetRidAds* reward = RewardPanel(server.Url("/switch"));
        // Starts in the opposite state, so the first frame has to act whether the panel should end
        // up shown or hidden.
        reward->RateUsPanel->SetActive(!shown);
        // With a single frame the answer "true" is not applied yet, and the panel follows the
        // stored flag and the rating alone.
        Frames(1);
        EXPECT_EQ(reward->RateUsPanel->activeSelf(), shown) << name;
        EXPECT_TRUE(reward->RateUsForGun->activeSelf()) << "only an answer changes it: " << name;
        EXPECT_TRUE(LoggedLine(logged)) << name;
        // The answer "true" shows both panels, a rated game included.
        SwitchServer::FinishRequests();
        Frames(1);
        EXPECT_TRUE(reward->RateUsPanel->activeSelf()) << name;
    }
}

TEST_F(RateUsTest, OnlyTheFirstFinishedFetchOfARunAsks) {
    server.SetBody("true");
    RewardPanel(server.Url("/switch"));
    FirstFrameAndAnswer();
    EXPECT_EQ(server.requests(), 1);

    // A later panel of the same run makes no request and follows the stored flag.
    engine::Engine::Reset();
    // A second request would now bring "false" and turn the flag off, so the "true" checked at the
    // end also shows that none was made.
    server.SetBody("false");
    rateUsToGetRidAds* later = RewardPanel(server.Url("/switch"));
    // Hidden beforehand, so the first frame has to show it from the flag that the earlier answer
    // stored.
    later->RateUsPanel->SetActive(false);
    FirstFrameAndAnswer();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(later->RateUsPanel->activeSelf());
    EXPECT_EQ(Str("canShowRateUs"), "true");
}

TEST_F(RateUsTest, AFetchCutShortByLeavingTheSceneIsMadeAgainByTheNextPanel) {
    rateUsToGetRidAds* first = RewardPanel(server.Url("/hang"));
    // Far longer than the test takes, so the fetch cannot end by time-out and is still open when
    // the scene goes.
    first->requestTimeoutSeconds = 60;
    Frames(1);
    engine::Engine::Reset();  // the scene goes before the server answers
    // A fetch that was cut short has not finished, so the right to ask passes to the next panel.
    EXPECT_TRUE(rateUsToGetRidAds::canDownload());
    EXPECT_EQ(engine::WebRequest::Pending(), 0u) << "the request went with its panel";

    server.SetBody("true");
    rateUsToGetRidAds* next = RewardPanel(server.Url("/switch"));
    next->RateUsPanel->SetActive(false);
    FirstFrameAndAnswer();
    // The one request is the second panel's: no flag was stored, so only its answer can have shown
    // the panel. The cut-short fetch adds nothing to the count.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(next->RateUsPanel->activeSelf());
    EXPECT_FALSE(rateUsToGetRidAds::canDownload());
}

TEST_F(RateUsTest, TheSimplePanelOnlyReadsTheFlagAndTheRating) {
    struct Case {
        const char* name;
        const char* flag;
        const char* rated;
        bool shown;
    };
    // The panel is shown only for a flag of exactly "true" on a game not yet rated; unlike the
    // server's answer, a stored flag is not searched for the word.
    for (auto [name, flag, rated, shown] :
         {Case{"fresh install", "", "", false}, Case{"offer on", "true", "", true},
          Case{"offer on, rated", "true", "true", false}, Case{"offer off", "false", "", false},
          Case{"offer in capitals", "TRUE", "", false}}) {
        SetUp();
        if (*flag) Prefs::SetString("canShowRateUs", flag);
        if (*rated) Prefs::SetString("RateUs", rated);
        auto* simple = Make<GetFreeGun>("Simple");
        simple->RateUsPanel = Hidden("Panel");
        // Overrides the hidden start so that the panel begins in the state opposite to the
        // expected one.
        simple->RateUsPanel->SetActive(!shown);
        Frames(1);
        EXPECT_EQ(simple->RateUsPanel->activeSelf(), shown) << name;
        EXPECT_TRUE(engine::Log::Contains("============   ")) << name;
        EXPECT_EQ(engine::WebRequest::Pending(), 0u) << name;
    }
}

TEST_F(RateUsTest, RatingForTheRifleHidesBothPanelsOnTheNextVisit) {
    rateUsToGetRidAds* reward = RewardPanel("");
    reward->RateUSURL = "https://deerhunt.example/other";
    Prefs::SetString("canShowRateUs", "true");
    reward->GetFreeGunForRateUs();
    EXPECT_EQ(Str("RateUs"), "true");
    EXPECT_EQ(Str("GunOneBuyed"), "true");
    // Stops the next visit from asking. The empty address would otherwise count as an answer of
    // "off" and could hide the panel by itself, and the test would prove nothing about the rating.
    rateUsToGetRidAds::canDownload() = false;

    // The reset drops the scene but keeps the store, so the new panels find the offer on and the
    // game rated.
    engine::Engine::Reset();
    rateUsToGetRidAds* again = RewardPanel("");
    auto* simple = Make<GetFreeGun>("Simple");
    simple->RateUsPanel = engine::GameObject::Create("SimplePanel");
    Frames(1);
    EXPECT_FALSE(again->RateUsPanel->activeSelf());
    EXPECT_FALSE(simple->RateUsPanel->activeSelf());
}

TEST_F(RateUsTest, EachRewardGrantsItsGunAndOpensItsLink) {
    struct Case {
        const char* name;
        std::function<void()> press;
        std::vector<std::pair<const char*, const char*>> after;  // key and value
        const char* link;
    };
    auto* reward = RewardPanel("");
    reward->RateUSURL = "https://deerhunt.example/other";
    reward->storeAppURL = "market://details?id=example.deerhunt.sniper";
    auto* simple = Make<GetFreeGun>("Simple");
    simple->RateUSURL = "https://deerhunt.example/other";
    auto* lone = Make<CallRateUsFunc>("Lone");
    lone->RateUSURL = "https://deerhunt.example/game";
    auto* bridge = Make<loadnextscene>("Bridge");
    bridge->storePageURL = "https://deerhunt.example/game";
    const std::vector<Case> cases = {
        {"reward panel, rifle",
         [&] { reward->GetFreeGunForRateUs(); },
         {{"RateUs", "true"}, {"GunOneBuyed", "true"}},
         "https://deerhunt.example/other"},
        {"reward panel, store app",
         [&] { reward->RemoveAds(); },
         {{"GunOneBuyed", "true"}, {"RateUs", "<none>"}},
         "market://details?id=example.deerhunt.sniper"},
        {"simple panel, hawk",
         [&] { simple->GetFreeGunForRateUs(); },
         {{"GunThreeBuyed", "true"}, {"RateUs", "<none>"}},
         "https://deerhunt.example/other"},
        {"lone reward",
         [&] { lone->GetFreeGunForRateUs(); },
         {{"GunOneBuyed", "true"}, {"RateUsRemoveAds", "true"}, {"RateUs", "<none>"}},
         "https://deerhunt.example/game"},
        {"bridge, dragnov",
         [&] { bridge->RateUs(); },
         {{"GunTwoBuyed", "true"}, {"RateUs", "<none>"}},
         "https://deerhunt.example/game"},
    };
    for (const Case& c : cases) {
        // Only the store is replaced here. Calling SetUp would rebuild the world, and the panels
        // and bridge that the cases hold pointers to would go with it.
        progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
        engine::LinkOpener::ClearOpened();
        c.press();
        // Compares the whole list, so a second link opened by the same press would fail as well.
        EXPECT_EQ(engine::LinkOpener::Opened(), std::vector<std::string>{c.link}) << c.name;
        for (auto [key, value] : c.after) EXPECT_EQ(Str(key), value) << c.name << " " << key;
    }
}

TEST_F(RateUsTest, TheBridgeWritesOnlyTheAnswersItKnows) {
    struct Case {
        const char* body;
        const char* flag;  // nullptr: left alone
    };
    // The bridge wants the entire body to match: a trailing line break, a leading space or
    // surrounding markup gives no result, although the reward panel accepts "true" inside a longer
    // text. An empty body still counts as "false".
    for (auto [body, flag] :
         {Case{"true", "true"}, Case{"false", "false"}, Case{"", "false"}, Case{"true\n", nullptr},
          Case{" true", nullptr}, Case{"TRUE", nullptr}, Case{"yes", nullptr},
          Case{"<html>true</html>", nullptr}}) {
        auto result = loadnextscene::FlagFor(body);
        if (flag)
            EXPECT_EQ(result.value_or("<none>"), flag) << '"' << body << '"';
        else
            EXPECT_FALSE(result.has_value()) << '"' << body << '"';
    }
}

}  // namespace
