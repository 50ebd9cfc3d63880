// The test banner network: initialisation, fill rules, load timing, failures, interstitial
// show/close, banner view state and the safety of dropped handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace ads {
namespace {

using engine::Log;
using engine::LogStream;

// Looks through the whole log, not just the latest lines, for an error line containing the text. A
// message left by an earlier case would match too, which is why tests that check errors in a loop
// call Log::Clear() first.
bool HasError(const std::string& text) {
    for (const auto& line : Log::Lines())
        if (line.stream == LogStream::Error && line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Steps a network through `seconds` in frames of `frame` seconds, the last frame shorter if
// needed; zero seconds is one frame of 0.
template <typename Network>
void Advance(Network& network, double seconds, double frame = 0.1) {
    // Without this branch zero seconds would give no Tick at all, and events that are due at once,
    // such as a load with no delay, would stay undelivered.
    if (seconds <= 0) {
        network.Tick(0);
        return;
    }
    // Repeated subtraction of 0.1 can leave rounding crumbs, so the loop stops at 1e-12 rather
    // than at 0; otherwise 0.5 seconds could cost a sixth, nearly empty frame. With uneven lengths
    // the last step is shorter: 0.25 is stepped as 0.1, 0.1 and 0.05.
    while (seconds > 1e-12) {
        const double step = std::min(frame, seconds);
        network.Tick(step);
        seconds -= step;
    }
}

// Appends "loaded" / "failed: <error>" / "closed" to a shared list, so tests can read what a
// handle reported and in which order.
struct Events {
    // Shared ownership lets the callbacks hold the list themselves, so a handle may still report
    // after the Events object has gone.
    std::shared_ptr<std::vector<std::string>> list = std::make_shared<std::vector<std::string>>();

    void Watch(BannerView& view) const {
        view.OnAdLoaded = [list = list] { list->push_back("loaded"); };
        view.OnAdFailedToLoad = [list = list](const std::string& e) {
            list->push_back("failed: " + e);
        };
    }
    void Watch(Interstitial& interstitial) const {
        interstitial.OnAdLoaded = [list = list] { list->push_back("loaded"); };
        interstitial.OnAdFailedToLoad = [list = list](const std::string& e) {
            list->push_back("failed: " + e);
        };
        interstitial.OnAdClosed = [list = list] { list->push_back("closed"); };
    }
    const std::vector<std::string>& operator*() const { return *list; }
};

// The fixture gives each test a fresh engine world and leaves the network to the test, since
// scripts differ. The usual pattern is to create handles, attach callbacks, ask for something,
// check that nothing was reported from inside the call, then move the network's clock by Tick and
// check what arrived.
class BannerNetworkTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }

    // A network with the given script whose initialisation has completed.
    static std::unique_ptr<TestBannerNetwork> Started(TestBannerScript script = {}) {
        auto network = std::make_unique<TestBannerNetwork>(std::move(script));
        network->Initialize(nullptr);
        // One zero-length Tick completes the start-up and leaves the clock at 0, so times in the
        // tests count from here. This holds for scripts without an initDelay; tests that set one
        // build the network by hand.
        network->Tick(0);
        return network;
    }
};

TEST_F(BannerNetworkTest, InitialisationCompletesFromTickAfterTheDelay) {
    struct Case {
        const char* name;
        double initDelay;
        bool never;
    };
    const std::vector<Case> cases = {
        {"no delay", 0, false},
        {"one second", 1.0, false},
        {"three and a half seconds", 3.5, false},
        {"never", 0, true},
    };
    for (const Case& c : cases) {
        TestBannerScript script;
        script.initDelay = c.initDelay;
        script.neverInitialize = c.never;
        TestBannerNetwork network(script);
        int completed = 0;
        network.Initialize([&] { ++completed; });
        EXPECT_EQ(completed, 0) << c.name << ": completion must not come from the call";
        EXPECT_FALSE(network.initialized()) << c.name;

        if (c.never) {
            Advance(network, 100);
            EXPECT_EQ(completed, 0) << c.name;
            EXPECT_FALSE(network.initialized()) << c.name;
            continue;
        }
        if (c.initDelay > 0) {
            // Stops one 0.1 second frame before the delay, for example at 3.4 of 3.5 seconds, so
            // the next frame is the one that must complete it.
            Advance(network, c.initDelay - 0.1);
            EXPECT_EQ(completed, 0) << c.name << ": completed early";
            EXPECT_FALSE(network.initialized()) << c.name;
        }
        Advance(network, c.initDelay > 0 ? 0.1 : 0);
        EXPECT_EQ(completed, 1) << c.name;
        EXPECT_TRUE(network.initialized()) << c.name;
        Advance(network, 10);
        EXPECT_EQ(completed, 1) << c.name << ": completion called more than once";
    }
}

TEST_F(BannerNetworkTest, EveryInitialiseCallGetsItsCompletionFromATick) {
    TestBannerScript script;
    script.initDelay = 1;
    TestBannerNetwork network(script);
    std::vector<std::string> done;
    network.Initialize([&] { done.push_back("first"); });
    // This call is made while the first is still waiting. It must not replace the first callback,
    // and one second is enough to complete both, in call order.
    network.Initialize([&] { done.push_back("second"); });
    Advance(network, 1);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));

    network.Initialize([&] { done.push_back("late"); });
    EXPECT_EQ(done.size(), 2u) << "a call after initialisation must still complete from Tick";
    network.Tick(0);
    EXPECT_EQ(done.back(), "late");
}

TEST_F(BannerNetworkTest, FillRulesDecideWhichRequestsLoad) {
    struct Case {
        const char* name;
        // Where the other kind's rule is given, it differs from the tested one, so a request
        // judged by the wrong rule shows up in the letters. EveryNth(3) loads the third, the sixth
        // and so on: FFLFFL.
        FillRule bannerFill;
        FillRule interstitialFill;
        bool interstitials;    // request interstitials instead of banners
        std::string expected;  // one letter per request: L loaded, F failed with "no fill"
    };
    const std::vector<Case> cases = {
        {"banners always", FillRule::Always(), FillRule::Never(), false, "LLLLLL"},
        {"banners never", FillRule::Never(), FillRule::Always(), false, "FFFFFF"},
        {"banners every third", FillRule::EveryNth(3), FillRule::Never(), false, "FFLFFL"},
        {"banners every first", FillRule::EveryNth(1), FillRule::Never(), false, "LLLLLL"},
        {"every zeroth counts as every first", FillRule::EveryNth(0), {}, false, "LLLLLL"},
        {"interstitials always", FillRule::Never(), FillRule::Always(), true, "LLLLLL"},
        {"interstitials never", FillRule::Always(), FillRule::Never(), true, "FFFFFF"},
        {"interstitials every second", FillRule::Never(), FillRule::EveryNth(2), true, "FLFLFL"},
    };
    for (const Case& c : cases) {
        TestBannerScript script;
        script.bannerFill = c.bannerFill;
        script.interstitialFill = c.interstitialFill;
        auto network = Started(script);
        auto banner = network->CreateBanner("banner-unit", AdSize::Banner(), AdPosition::Bottom);
        std::string got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            Events events;
            std::shared_ptr<Interstitial> interstitial;
            if (c.interstitials) {
                // A loaded interstitial ignores LoadAd, so each request gets a new one, while the
                // one banner can be asked again and again. EveryNth(2) still gives FLFLFL over six
                // separate handles, which shows that the network does the counting, not the
                // handle.
                interstitial = network->CreateInterstitial("inter-unit");
                events.Watch(*interstitial);
                interstitial->LoadAd();
            } else {
                events.Watch(*banner);
                banner->LoadAd();
            }
            Advance(*network, 0.5);
            // An ASSERT, because the next line reads the first element; it also catches a request
            // reported twice. Any error other than "no fill" becomes "?" and breaks the match.
            ASSERT_EQ((*events).size(), 1u) << c.name << ", request " << i + 1;
            got += (*events)[0] == "loaded" ? "L" : (*events)[0] == "failed: no fill" ? "F" : "?";
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(BannerNetworkTest, LoadsReportOnlyFromTickOnceTheDelayHasPassed) {
    struct Case {
        const char* name;
        double loadDelay;
        double frame;
    };
    const std::vector<Case> cases = {
        {"no delay", 0, 0.1},
        {"default half second", 0.5, 0.1},
        {"two seconds in long frames", 2.0, 0.25},
        {"a quarter second in small frames", 0.25, 0.01},
    };
    for (const Case& c : cases) {
        TestBannerScript script;
        script.loadDelay = c.loadDelay;
        auto network = Started(script);
        auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
        auto interstitial = network->CreateInterstitial("i");
        Events events;
        events.Watch(*banner);
        events.Watch(*interstitial);
        banner->LoadAd();
        interstitial->LoadAd();
        EXPECT_TRUE((*events).empty()) << c.name << ": reported from inside LoadAd";
        EXPECT_EQ(network->pendingEvents(), 2u) << c.name;
        EXPECT_EQ(interstitial->state(), InterstitialState::Loading) << c.name;

        if (c.loadDelay > 0) {
            // Goes to one frame before the delay: with 2.0 seconds and frames of 0.25 that is
            // 1.75, where nothing may be reported, and the next frame reaches 2.0 and delivers
            // both.
            Advance(*network, c.loadDelay - c.frame, c.frame);
            EXPECT_TRUE((*events).empty()) << c.name << ": reported one frame early";
            EXPECT_FALSE(banner->loaded()) << c.name;
            EXPECT_FALSE(interstitial->IsLoaded()) << c.name;
        }
        Advance(*network, c.loadDelay > 0 ? c.frame : 0, c.frame);
        EXPECT_EQ(*events, (std::vector<std::string>{"loaded", "loaded"})) << c.name;
        EXPECT_TRUE(banner->loaded()) << c.name;
        EXPECT_TRUE(interstitial->IsLoaded()) << c.name;
    }
}

TEST_F(BannerNetworkTest, ScriptedFailuresHitTheNextLoadsOfEitherKind) {
    auto network = Started();
    // The scripted failures are one shared count for both kinds of advert. The banner and the
    // interstitial use up one each in the first round, so none is left for the loads of the second
    // round.
    network->FailNextLoads(2, "timeout");
    auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitial("i");
    Events events;
    events.Watch(*banner);
    events.Watch(*interstitial);

    banner->LoadAd();
    interstitial->LoadAd();
    Advance(*network, 0.5);
    EXPECT_EQ(*events, (std::vector<std::string>{"failed: timeout", "failed: timeout"}));
    // A failed load takes the interstitial back to Empty rather than leaving it Loading, so it can
    // be asked again, as the second round does.
    EXPECT_EQ(interstitial->state(), InterstitialState::Empty);
    EXPECT_FALSE(banner->loaded());

    banner->LoadAd();
    interstitial->LoadAd();
    Advance(*network, 0.5);
    EXPECT_EQ((*events).size(), 4u);
    EXPECT_TRUE(banner->loaded());
    EXPECT_TRUE(interstitial->IsLoaded());
}

TEST_F(BannerNetworkTest, BadRequestsFailFromTickWithAClearError) {
    struct Case {
        const char* name;
        std::string unitId;
        AdSize size;
        bool initialise;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"empty unit id", "", AdSize::Banner(), true, "empty unit id"},
        {"zero width", "b", {0, 50}, true, "invalid banner size 0x50"},
        {"negative height", "b", {300, -1}, true, "invalid banner size 300x-1"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        TestBannerNetwork network;
        if (c.initialise) {
            network.Initialize(nullptr);
            network.Tick(0);
        }
        auto banner = network.CreateBanner(c.unitId, c.size, AdPosition::Bottom);
        Events events;
        events.Watch(*banner);
        banner->LoadAd();
        // A bad request is reported twice, at different times: the error is in the log when LoadAd
        // returns, but the callback waits for a Tick, as it does for a normal load.
        EXPECT_TRUE((*events).empty()) << c.name;
        EXPECT_TRUE(HasError(c.unitId.empty() ? "empty unit id" : "banner b")) << c.name;
        Advance(network, 0.5);
        EXPECT_EQ(*events, (std::vector<std::string>{"failed: " + c.error})) << c.name;
        EXPECT_FALSE(banner->loaded()) << c.name;
    }
}

TEST_F(BannerNetworkTest, LoadsAskedForBeforeInitialisationWaitForIt) {
    TestBannerScript script;
    script.initDelay = 1;
    TestBannerNetwork network(script);
    auto banner = network.CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto interstitial = network.CreateInterstitial("i");
    Events events;
    events.Watch(*banner);
    banner->LoadAd();
    interstitial->LoadAd();
    // Ticks before Initialize move no load along, so four times the default delay passes and the
    // interstitial is still Loading.
    Advance(network, 2);
    EXPECT_TRUE((*events).empty()) << "nothing happens while the network is not started";
    EXPECT_EQ(interstitial->state(), InterstitialState::Loading);

    network.Initialize(nullptr);
    Advance(network, 1.2);  // initialised at 1 s; the loads take their 0.5 s from then
    EXPECT_TRUE((*events).empty());
    // The loads are due 1 + 0.5 = 1.5 seconds after Initialize. The step above stopped at 1.2 and
    // this one reaches 1.6. Only the banner is watched, so the list holds one "loaded" though both
    // handles have loaded.
    Advance(network, 0.4);
    EXPECT_EQ(*events, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(interstitial->IsLoaded());
}

TEST_F(BannerNetworkTest, ReloadingFromTheFailureCallbackTakesOneTickPerAttempt) {
    TestBannerScript script;
    script.loadDelay = 0;
    script.bannerFill = FillRule::Never();
    auto network = Started(script);
    auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    // The callback holds a plain pointer: a shared one stored inside the view's own callback would
    // keep the view alive for ever. The test's own handle outlives the Ticks, so the pointer stays
    // valid.
    BannerView* view = banner.get();
    int failures = 0;
    banner->OnAdFailedToLoad = [&failures, view](const std::string&) {
        if (++failures < 10) view->LoadAd();  // bounded, so a spinning Tick shows as a count
    };
    banner->LoadAd();
    // With no load delay the retry is due at the same instant it is asked for. A Tick must leave
    // events queued during its own run for the next one; if it did not, the first Tick would go on
    // until the bound and count 10 instead of 1.
    for (int i = 0; i < 3; ++i) network->Tick(0);
    EXPECT_EQ(failures, 3);
}

TEST_F(BannerNetworkTest, ShownInterstitialClosesByItselfAndMustBeLoadedAgain) {
    auto network = Started();
    auto interstitial = network->CreateInterstitial("inter-unit");
    Events events;
    events.Watch(*interstitial);
    interstitial->LoadAd();
    Advance(*network, 0.5);
    ASSERT_TRUE(interstitial->IsLoaded());
    interstitial->LoadAd();  // already loaded: ignored
    Advance(*network, 0.5);
    EXPECT_EQ(*events, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(interstitial->IsLoaded());

    const double shownAt = network->now();
    interstitial->Show();
    EXPECT_EQ(interstitial->state(), InterstitialState::Showing);
    EXPECT_FALSE(interstitial->IsLoaded());
    EXPECT_TRUE(network->showing());
    ASSERT_TRUE(network->current().has_value());
    EXPECT_EQ(network->current()->kind, "interstitial");
    EXPECT_EQ(network->current()->name, "inter-unit");
    EXPECT_DOUBLE_EQ(network->current()->shownAt, shownAt);
    EXPECT_TRUE(Log::Contains("advert shown: interstitial inter-unit"));
    EXPECT_EQ(network->shownCount(), 1);

    Advance(*network, 4.9);
    EXPECT_TRUE(network->showing()) << "closed before the default five seconds";
    Advance(*network, 0.1);
    EXPECT_FALSE(network->showing());
    EXPECT_EQ(*events, (std::vector<std::string>{"loaded", "closed"}));
    EXPECT_EQ(interstitial->state(), InterstitialState::Empty);

    // The closed interstitial is Empty again, so this show is refused. It must leave no trace but
    // the log line: no closing within the next ten seconds and no second entry in shownAdverts().
    interstitial->Show();
    EXPECT_TRUE(HasError("interstitial inter-unit: show ignored, it is not loaded"));
    EXPECT_FALSE(network->showing());
    Advance(*network, 10);
    EXPECT_EQ((*events).size(), 2u) << "a refused show must not close";
    EXPECT_EQ(network->shownAdverts(), (std::vector<std::string>{"interstitial inter-unit"}));

    interstitial->LoadAd();
    Advance(*network, 0.5);
    EXPECT_TRUE(interstitial->IsLoaded()) << "a closed interstitial loads again";
}

TEST_F(BannerNetworkTest, ShowIsRefusedUnlessLoadedAndNothingElseIsShowing) {
    struct Case {
        const char* name;
        InterstitialState before;  // Empty, Loading, or Loaded with another advert up
        std::string error;
    };
    const std::vector<Case> cases = {
        {"never loaded", InterstitialState::Empty, "show ignored, it is not loaded"},
        {"still loading", InterstitialState::Loading, "show ignored, it is not loaded"},
        {"another advert up", InterstitialState::Loaded, "another advert is showing"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        auto network = Started();
        auto other = network->CreateInterstitial("other");
        auto interstitial = network->CreateInterstitial("i");
        Events events;
        events.Watch(*interstitial);
        // Only this row gets as far as a shown advert: both interstitials load, then the other
        // goes up and blocks this one, which is itself loaded. shownBefore is therefore 1 here and
        // 0 in the other rows.
        if (c.before == InterstitialState::Loaded) {
            other->LoadAd();
            interstitial->LoadAd();
            Advance(*network, 0.5);
            other->Show();
        } else if (c.before == InterstitialState::Loading) {
            interstitial->LoadAd();
        }
        const int shownBefore = network->shownCount();
        interstitial->Show();
        EXPECT_TRUE(HasError(c.error)) << c.name;
        EXPECT_EQ(network->shownCount(), shownBefore) << c.name;
        EXPECT_EQ(interstitial->state(), c.before) << c.name << ": state changed";
        // Ten seconds cover the pending load of the second row and the other advert's own closing
        // in the third. A "loaded" may therefore arrive, but a "closed" would mean that the
        // refused show had been scheduled to end.
        Advance(*network, 10);
        for (const auto& e : *events) EXPECT_NE(e, "closed") << c.name;
    }
}

TEST_F(BannerNetworkTest, AutoCloseTimeIsScriptable) {
    // At 0.0 the closing is due at once, yet it still has to wait for a Tick: Show() returns
    // without calling OnAdClosed, and the zero-length frame then delivers it.
    for (double after : {0.0, 1.0, 12.5}) {
        TestBannerScript script;
        script.autoCloseAfter = after;
        auto network = Started(script);
        auto interstitial = network->CreateInterstitial("i");
        interstitial->LoadAd();
        Advance(*network, 0.5);
        int closed = 0;
        interstitial->OnAdClosed = [&] { ++closed; };
        interstitial->Show();
        EXPECT_EQ(closed, 0) << after << " s: closed from inside Show";
        if (after > 0) {
            Advance(*network, after - 0.1);
            EXPECT_EQ(closed, 0) << after << " s: closed early";
        }
        Advance(*network, after > 0 ? 0.1 : 0);
        EXPECT_EQ(closed, 1) << after << " s";
    }
}

TEST_F(BannerNetworkTest, WithoutAutoCloseTheAdvertStaysUntilClosedByHand) {
    TestBannerScript script;
    script.autoClose = false;
    auto network = Started(script);
    auto interstitial = network->CreateInterstitial("i");
    interstitial->LoadAd();
    Advance(*network, 0.5);
    int closed = 0;
    interstitial->OnAdClosed = [&] { ++closed; };
    interstitial->Show();
    Advance(*network, 60, 1);
    EXPECT_TRUE(network->showing());

    // CloseShown returns true when there is an advert to close, but only queues the closing. The
    // advert counts as showing until the next Tick runs OnAdClosed, so code that shows another one
    // has to wait for that Tick.
    EXPECT_TRUE(network->CloseShown());
    EXPECT_EQ(closed, 0) << "closed from inside CloseShown";
    EXPECT_TRUE(network->showing());
    network->Tick(0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(network->showing());
    EXPECT_FALSE(network->CloseShown()) << "nothing left to close";
}

TEST_F(BannerNetworkTest, AnEarlierAdvertsAutoCloseDoesNotCloseTheNextOne) {
    auto network = Started();
    auto first = network->CreateInterstitial("first");
    auto second = network->CreateInterstitial("second");
    first->LoadAd();
    second->LoadAd();
    Advance(*network, 0.5);
    first->Show();  // would close by itself at 5.5
    Advance(*network, 1);
    ASSERT_TRUE(network->CloseShown());
    network->Tick(0);
    second->Show();  // at 1.5: closes by itself at 6.5
    // This takes the clock to 6.0, past the first advert's 5.5 and before the second's 6.5. Half a
    // second more must then close the second, which shows that its own timer still works.
    Advance(*network, 4.5);
    EXPECT_TRUE(network->showing()) << "the first advert's auto-close closed the second";
    EXPECT_EQ(second->state(), InterstitialState::Showing);
    Advance(*network, 0.5);
    EXPECT_FALSE(network->showing());
    EXPECT_EQ(network->shownCount(), 2);
}

TEST_F(BannerNetworkTest, BannerViewStateFollowsLoadHideShowAndDestroy) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // load, wait, hide, show, destroy, fail-next
        // In each row visible is true exactly when the view is loaded and not hidden. Destroy
        // clears loaded but leaves hidden as it was, so a view hidden before Destroy still reports
        // hidden afterwards.
        bool loaded, hidden, visible, destroyed;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"fresh", {}, false, false, false, false, {}},
        {"loaded", {"load", "wait"}, true, false, true, false, {"loaded"}},
        {"hidden after loading", {"load", "wait", "hide"}, true, true, false, false, {"loaded"}},
        {"hidden before loading", {"hide", "load", "wait"}, true, true, false, false, {"loaded"}},
        {"shown again", {"load", "wait", "hide", "show"}, true, false, true, false, {"loaded"}},
        {"failed reload keeps the advert",
         {"load", "wait", "fail-next", "load", "wait"},
         true,
         false,
         true,
         false,
         {"loaded", "failed: scripted failure"}},
        {"second load in flight ignored",
         {"load", "load", "wait"},
         true,
         false,
         true,
         false,
         {"loaded"}},
        {"show after destroy keeps it hidden",
         {"load", "wait", "hide", "destroy", "show"},
         false,
         true,
         false,
         true,
         {"loaded"}},
        {"destroyed with a load pending",
         {"load", "destroy", "wait"},
         false,
         false,
         false,
         true,
         {}},
        {"destroyed after loading",
         {"load", "wait", "destroy"},
         false,
         false,
         false,
         true,
         {"loaded"}},
        {"inert after destroy",
         {"load", "wait", "destroy", "show", "load", "wait"},
         false,
         false,
         false,
         true,
         {"loaded"}},
    };
    for (const Case& c : cases) {
        auto network = Started();
        auto banner = network->CreateBanner("b", AdSize{300, 50}, AdPosition::Top);
        Events events;
        events.Watch(*banner);
        // The steps are plain words, each matched by one line below. A misspelt word matches none
        // and is passed over in silence, so a new row needs its steps spelt as they are here.
        for (const std::string& step : c.steps) {
            if (step == "load") banner->LoadAd();
            if (step == "wait") Advance(*network, 0.5);
            if (step == "hide") banner->Hide();
            if (step == "show") banner->Show();
            if (step == "destroy") banner->Destroy();
            if (step == "fail-next") network->FailNextLoads(1);
        }
        EXPECT_EQ(banner->loaded(), c.loaded) << c.name;
        EXPECT_EQ(banner->hidden(), c.hidden) << c.name;
        EXPECT_EQ(banner->visible(), c.visible) << c.name;
        EXPECT_EQ(banner->destroyed(), c.destroyed) << c.name;
        EXPECT_EQ(*events, c.events) << c.name;
        EXPECT_EQ(banner->unitId(), "b") << c.name;
        EXPECT_EQ(banner->size(), (AdSize{300, 50})) << c.name;
        EXPECT_EQ(banner->position(), AdPosition::Top) << c.name;
    }
}

TEST_F(BannerNetworkTest, RecordsEveryCall) {
    TestBannerNetwork network;
    network.Initialize(nullptr);
    network.Tick(0);
    auto banner = network.CreateBanner("main-banner", AdSize::Banner(), AdPosition::Bottom);
    auto custom = network.CreateBanner("wide", AdSize{300, 50}, AdPosition::Top);
    banner->LoadAd();
    banner->Hide();
    banner->Show();
    auto interstitial = network.CreateInterstitial("between-levels");
    interstitial->LoadAd();
    Advance(network, 0.5);
    interstitial->Show();
    banner->Destroy();
    // Calls are recorded as they are made, in one list for the network and its handles, so Hide
    // and Show appear although the banner has not loaded yet. Ticks and the outcomes of loads are
    // not recorded. AdSize::Banner() appears as 320x50.
    EXPECT_EQ(network.Calls(), (std::vector<std::string>{
                                   "init banner",
                                   "create banner main-banner 320x50 bottom",
                                   "create banner wide 300x50 top",
                                   "load banner main-banner",
                                   "hide banner main-banner",
                                   "show banner main-banner",
                                   "create interstitial between-levels",
                                   "load interstitial between-levels",
                                   "show interstitial between-levels",
                                   "destroy banner main-banner",
                               }));
    network.ClearCalls();
    EXPECT_TRUE(network.Calls().empty());
}

// A long session's calls and adverts are kept as a ring, as the log keeps its lines: the latest
// kKeptCalls of them, while shownCount goes on counting.
TEST_F(BannerNetworkTest, ALongSessionKeepsOnlyTheLatestCallsAndAdverts) {
    TestBannerScript script;
    script.loadDelay = 0;
    script.autoCloseAfter = 0;
    auto network = Started(script);
    const std::size_t kept = TestBannerNetwork::kKeptCalls;
    const int shows = static_cast<int>(kept) + 200;
    for (int i = 0; i < shows; ++i) {
        // Each round makes three calls (create, load, show) and one advert, so both rings
        // overflow. With both delays at zero, the first Tick(0) loads the interstitial and the
        // second closes it; without the second, the next show would be refused.
        auto interstitial = network->CreateInterstitial("unit-" + std::to_string(i));
        interstitial->LoadAd();
        network->Tick(0);
        interstitial->Show();
        network->Tick(0);
    }
    const std::vector<std::string> calls = network->Calls();
    ASSERT_EQ(calls.size(), kept);
    EXPECT_EQ(calls.back(), "show interstitial unit-" + std::to_string(shows - 1));
    const std::vector<std::string> adverts = network->shownAdverts();
    ASSERT_EQ(adverts.size(), kept);
    // The first 200 adverts have been pushed out, so with unit numbers from 0 the oldest one kept
    // is unit-200; the total is not cut.
    EXPECT_EQ(adverts.front(), "interstitial unit-" + std::to_string(shows - kept));
    EXPECT_EQ(adverts.back(), "interstitial unit-" + std::to_string(shows - 1));
    EXPECT_EQ(network->shownCount(), shows);
}

TEST_F(BannerNetworkTest, BannersListsTheViewsStillOnTheNetwork) {
    auto network = Started();
    auto kept = network->CreateBanner("kept", AdSize::Banner(), AdPosition::Bottom);
    auto destroyed = network->CreateBanner("destroyed", AdSize::Banner(), AdPosition::Bottom);
    auto dropped = network->CreateBanner("dropped", AdSize::Banner(), AdPosition::Bottom);
    destroyed->Destroy();
    // Dropping the last handle takes the view off the network as Destroy does, so the network does
    // not keep views alive by itself.
    dropped.reset();
    auto banners = network->Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->unitId(), "kept");
}

TEST_F(BannerNetworkTest, DroppedHandlesWithPendingEventsAreSkipped) {
    auto network = Started();
    auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitial("i");
    Events events;
    events.Watch(*banner);
    events.Watch(*interstitial);
    banner->LoadAd();
    interstitial->LoadAd();
    // Both loads are still pending here. Their events must be used up without a callback when they
    // fall due, and not stay in the queue.
    banner.reset();
    interstitial.reset();
    Advance(*network, 1);
    EXPECT_TRUE((*events).empty());
    EXPECT_EQ(network->pendingEvents(), 0u);
}

TEST_F(BannerNetworkTest, InterstitialDroppedWhileShowingStillEndsTheShow) {
    auto network = Started();
    auto interstitial = network->CreateInterstitial("i");
    interstitial->LoadAd();
    Advance(*network, 0.5);
    interstitial->Show();
    // The show belongs to the network, not to the handle: with the handle gone nobody gets
    // OnAdClosed, but the screen is freed after five seconds. Otherwise the next show would be
    // refused for ever.
    interstitial.reset();
    Advance(*network, 5);
    EXPECT_FALSE(network->showing());

    auto next = network->CreateInterstitial("next");
    next->LoadAd();
    Advance(*network, 0.5);
    next->Show();
    EXPECT_EQ(network->shownCount(), 2);
}

TEST_F(BannerNetworkTest, CallbacksMayDropOrReplaceTheirOwnHandle) {
    auto network = Started();
    std::shared_ptr<BannerView> held =
        network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    std::shared_ptr<Interstitial> inter = network->CreateInterstitial("i");
    std::string seen;
    // Long enough to live on the heap, so a use after the callback died would be caught.
    const std::string tag = "callback state that outlives a short string buffer";
    // The callback destroys the view that owns it and then reads its own captured tag. That works
    // only if the callable being run is kept alive apart from the view, for example as a copy,
    // until it returns.
    held->OnAdLoaded = [&held, &seen, tag] {
        held.reset();
        seen += tag;
    };
    Interstitial* raw = inter.get();
    // The same case without losing the handle: assigning nullptr destroys the stored callback
    // while it runs, and tag is read after that.
    inter->OnAdLoaded = [raw, &seen, tag] {
        raw->OnAdLoaded = nullptr;
        seen += tag;
    };
    held->LoadAd();
    inter->LoadAd();
    Advance(*network, 0.5);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(seen, tag + tag);
}

TEST_F(BannerNetworkTest, HandlesOutlivingTheNetworkDoNothing) {
    auto network = Started();
    auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitial("i");
    interstitial->LoadAd();
    Advance(*network, 0.5);
    // The handles must notice that the network has gone instead of following a dangling pointer.
    // Requests that need it are logged and ignored, whereas Destroy still takes effect on the view
    // itself.
    network.reset();

    banner->LoadAd();
    EXPECT_TRUE(HasError("banner b: load ignored, its ad network is gone"));
    banner->Hide();
    banner->Show();
    banner->Destroy();
    EXPECT_TRUE(banner->destroyed());
    interstitial->Show();
    EXPECT_TRUE(HasError("interstitial i: show ignored, its ad network is gone"));
    EXPECT_EQ(interstitial->state(), InterstitialState::Loaded);
}

TEST_F(BannerNetworkTest, NetworkDestroyedFromItsOwnCallbackStopsDelivering) {
    auto network = Started();
    auto first = network->CreateBanner("first", AdSize::Banner(), AdPosition::Bottom);
    auto second = network->CreateBanner("second", AdSize::Banner(), AdPosition::Bottom);
    int secondLoaded = 0;
    first->OnAdLoaded = [&network] { network.reset(); };
    second->OnAdLoaded = [&] { ++secondLoaded; };
    first->LoadAd();
    second->LoadAd();
    // The first callback clears network while Tick is still running, so the call goes through a
    // plain pointer taken beforehand. After that callback returns, Tick may not touch a member any
    // more, nor deliver the second load, which was due in the same frame.
    TestBannerNetwork* raw = network.get();
    raw->Tick(0.5);
    EXPECT_EQ(network, nullptr);
    EXPECT_EQ(secondLoaded, 0);
}

TEST_F(BannerNetworkTest, TickFromInsideACallbackIsRefused) {
    TestBannerScript script;
    script.loadDelay = 0;
    auto network = Started(script);
    auto first = network->CreateBanner("first", AdSize::Banner(), AdPosition::Bottom);
    auto second = network->CreateBanner("second", AdSize::Banner(), AdPosition::Top);
    std::vector<std::string> order;
    first->OnAdLoaded = [&] {
        order.push_back("first");
        // The inner call is refused with an error and adds no time, so the clock stays at 0
        // instead of moving to 1. The outer Tick goes on and still delivers the second load.
        network->Tick(1);
    };
    second->OnAdLoaded = [&] { order.push_back("second"); };
    first->LoadAd();
    second->LoadAd();
    network->Tick(0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(HasError("Tick called from inside its own Tick"));
    EXPECT_DOUBLE_EQ(network->now(), 0);
}

TEST_F(BannerNetworkTest, BadTimesAreReportedAndCountAsZero) {
    struct Case {
        const char* name;
        double frame;
    };
    const std::vector<Case> cases = {
        {"negative", -1},
        {"not a number", std::nan("")},
        {"infinite", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        Log::Clear();
        auto network = Started();
        auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
        banner->LoadAd();
        // A bad frame counts as 0 seconds, so the clock stays where it was. Were NaN or infinity
        // added, now() could never return to an ordinary number, and the load below would not come
        // at its half second.
        network->Tick(c.frame);
        EXPECT_TRUE(HasError("bad frame time")) << c.name;
        EXPECT_DOUBLE_EQ(network->now(), 0) << c.name;
        EXPECT_FALSE(banner->loaded()) << c.name;
        Advance(*network, 0.5);
        EXPECT_TRUE(banner->loaded()) << c.name << ": later frames must still work";
    }

    Log::Clear();
    TestBannerScript script;
    // The bad delay is in the log before the Tick that delivers the load, and it is treated as 0,
    // so a single Tick(0) is enough to load.
    script.loadDelay = -2;
    auto network = Started(script);
    auto banner = network->CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd();
    EXPECT_TRUE(HasError("bad load delay"));
    network->Tick(0);
    EXPECT_TRUE(banner->loaded()) << "a negative delay counts as none";
}

}  // namespace
}  // namespace ads
