// The test video network: initialisation, placements becoming ready, shows and their results,
// refills, listener handling and the network's own banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace ads {
namespace {

using engine::Log;
using engine::LogStream;
using Lines = std::vector<std::string>;

// Looks for a substring in the error stream only, so the same text logged to another stream does
// not count. It searches everything logged since the last Log::Clear, which is why tests that loop
// over cases clear the log at the start of each round.
bool HasError(const std::string& text) {
    for (const auto& line : Log::Lines())
        if (line.stream == LogStream::Error && line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Moves the network's clock in frames of at most `frame` seconds, the last one taking what
// remains: 0.25 gives ticks of 0.1, 0.1 and 0.05. Zero or less still gives one tick of zero
// length, which delivers queued events without letting time pass.
void Advance(TestVideoNetwork& network, double seconds, double frame = 0.1) {
    if (seconds <= 0) {
        network.Tick(0);
        return;
    }
    // Repeated subtraction of 0.1 can leave a tiny residue instead of zero; the tolerance keeps
    // that from causing an extra tick.
    while (seconds > 1e-12) {
        const double step = std::min(frame, seconds);
        network.Tick(step);
        seconds -= step;
    }
}

// Writes every event as one line: "ready <p>", "start <p>", "error <message>",
// "finish <p> <result>".
class Recorder : public VideoListener {
public:
    void OnVideoReady(const std::string& placement) override {
        events.push_back("ready " + placement);
    }
    void OnVideoStart(const std::string& placement) override {
        events.push_back("start " + placement);
    }
    void OnVideoError(const std::string& message) override { events.push_back("error " + message); }
    void OnVideoFinish(const std::string& placement, ShowResult result) override {
        events.push_back("finish " + placement + " " + ToString(result));
    }
    // Events since the last call.
    Lines Take() { return std::exchange(events, {}); }

    // Kept in order of arrival, so comparing with a Lines value checks the sequence as well as the
    // content.
    Lines events;
};

class VideoNetworkTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }

    // A network with one placement, "video", initialised and ready to show.
    std::unique_ptr<TestVideoNetwork> Ready(TestVideoScript script = OnePlacement()) {
        auto network = std::make_unique<TestVideoNetwork>(std::move(script));
        // The network keeps the address of a fixture member, which outlives the networks held by
        // test bodies.
        network->AddListener(&recorder);
        network->Initialize("1234", false);
        // Half a second covers the initialisation and the load delay of the default script.
        Advance(*network, 0.5);
        // EXPECT rather than ASSERT, because the ASSERT macros need a function returning void.
        EXPECT_TRUE(network->IsReady("video"));
        // Drops the "ready video" event so that each test starts from an empty record.
        recorder.Take();
        return network;
    }

    // The default script lists two placements, "rewardedVideo" and "video"; with one, the expected
    // event lists stay short.
    static TestVideoScript OnePlacement() {
        TestVideoScript script;
        script.placements = {"video"};
        return script;
    }

    Recorder recorder;
};

// Walks each case along the same timeline: nothing inside the call, initialised once the delay has
// passed, then ready after a further load delay of 0.5 seconds.
TEST_F(VideoNetworkTest, InitialisesAfterTheDelayThenPlacementsBecomeReady) {
    struct Case {
        const char* name;
        double initDelay;
        bool never;
    };
    const std::vector<Case> cases = {
        {"no delay", 0, false},
        {"two seconds", 2, false},
        {"never", 0, true},
    };
    for (const Case& c : cases) {
        TestVideoScript script;
        script.initDelay = c.initDelay;
        script.neverInitialize = c.never;
        TestVideoNetwork network(script);
        Recorder events;
        network.AddListener(&events);
        network.Initialize("1234", true);
        EXPECT_FALSE(network.IsInitialized()) << c.name << ": initialised inside the call";

        if (c.never) {
            // One hundred seconds in frames of one second, far beyond the other delays used here.
            Advance(network, 100, 1);
            EXPECT_FALSE(network.IsInitialized()) << c.name;
            EXPECT_FALSE(network.IsReady("video")) << c.name;
            EXPECT_TRUE(events.Take().empty()) << c.name;
            continue;
        }
        if (c.initDelay > 0) {
            // Stops one frame short of the delay: 1.9 of 2 seconds.
            Advance(network, c.initDelay - 0.1);
            EXPECT_FALSE(network.IsInitialized()) << c.name << ": initialised early";
        }
        // Plays the missing 0.1 second; with no delay, a zero tick does the same job.
        Advance(network, c.initDelay > 0 ? 0.1 : 0);
        EXPECT_TRUE(network.IsInitialized()) << c.name;
        EXPECT_FALSE(network.IsReady("video")) << c.name << ": ready before the load delay";

        // The load delay counts from initialisation, so 0.4 seconds must stay silent and the next
        // 0.1 brings the placements.
        Advance(network, 0.4);
        EXPECT_TRUE(events.Take().empty()) << c.name;
        Advance(network, 0.1);
        EXPECT_TRUE(network.IsReady("video")) << c.name;
        EXPECT_TRUE(network.IsReady("rewardedVideo")) << c.name;
        // Both placements load in the same tick and are reported in the order the script lists
        // them.
        EXPECT_EQ(events.Take(), (Lines{"ready rewardedVideo", "ready video"})) << c.name;
        EXPECT_EQ(network.gameId(), "1234") << c.name;
        EXPECT_TRUE(network.testMode()) << c.name;
    }
}

TEST_F(VideoNetworkTest, EmptyGameIdFailsAndALaterValidOneInitialises) {
    TestVideoNetwork network;
    network.AddListener(&recorder);
    network.Initialize("", false);
    // The log gets the error at once, while listeners hear of it only from a later tick.
    EXPECT_TRUE(HasError("cannot initialise with an empty game id"));
    EXPECT_TRUE(recorder.Take().empty()) << "error reported from inside the call";
    Advance(network, 5);
    EXPECT_FALSE(network.IsInitialized());
    EXPECT_EQ(recorder.Take(), (Lines{"error initialisation failed: empty game id"}));

    // A failed attempt does not use up initialisation, unlike a successful one, after which a
    // second call changes nothing.
    network.Initialize("5678", false);
    Advance(network, 0);
    EXPECT_TRUE(network.IsInitialized());
    EXPECT_EQ(network.gameId(), "5678");
}

TEST_F(VideoNetworkTest, ShownVideoStartsThenFinishesWithTheScriptedResult) {
    for (ShowResult result : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        const std::string name = ToString(result);
        // Without this, the "advert shown" line of an earlier round would satisfy the check below.
        Log::Clear();
        TestVideoScript script = OnePlacement();
        script.showResult = result;
        auto network = Ready(script);

        // Show changes the state immediately, so the checks that follow see the video as current,
        // but its events wait for the next tick.
        network->Show("video");
        EXPECT_TRUE(recorder.Take().empty()) << name << ": event from inside Show";
        EXPECT_TRUE(network->showing()) << name;
        ASSERT_TRUE(network->current().has_value()) << name;
        EXPECT_EQ(network->current()->kind, "video") << name;
        EXPECT_EQ(network->current()->name, "video") << name;
        EXPECT_FALSE(network->IsReady("video")) << name << ": still ready while showing";
        EXPECT_TRUE(Log::Contains("advert shown: video video")) << name;

        network->Tick(0);
        EXPECT_EQ(recorder.Take(), (Lines{"start video"})) << name;
        // The video closes itself 5 seconds after Show: 4.9 seconds pass in silence and the last
        // 0.1 ends it.
        Advance(*network, 4.9);
        EXPECT_TRUE(recorder.Take().empty()) << name << ": finished early";
        Advance(*network, 0.1);
        EXPECT_EQ(recorder.Take(), (Lines{"finish video " + name})) << name;
        EXPECT_FALSE(network->showing()) << name;
        EXPECT_EQ(network->shownCount(), 1) << name;
        EXPECT_EQ(network->shownAdverts(), (Lines{"video video"})) << name;
    }
}

// A refused show is logged at once and then reported by two queued events, the error and a failed
// finish, so a caller waiting for a finish still gets one.
TEST_F(VideoNetworkTest, ShowThatCannotStartReportsAnErrorAndAFailedFinish) {
    struct Case {
        const char* name;
        std::string placement;
        // Read as a small command: "none" skips Initialize, "init" stops right after it, and a
        // text starting with "ready" also waits out the load delay. What follows "ready" turns
        // filling off or starts another video.
        std::string setup;  // what happens before the show
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"before initialisation", "video", "none", "network not initialised"},
        {"placement still loading", "video", "init", "not ready"},
        {"unknown placement, filling off", "bonus", "ready no-fill", "not ready"},
        {"another video showing", "rewardedVideo", "ready showing", "another advert is showing"},
        {"empty placement", "", "ready", "empty placement"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        TestVideoScript script;
        script.fillAnyPlacement = c.setup != "ready no-fill";
        TestVideoNetwork network(script);
        Recorder events;
        network.AddListener(&events);
        if (c.setup != "none") network.Initialize("1234", false);
        // Completes initialisation without moving the clock, so in the "init" case the placement
        // is still loading.
        network.Tick(0);
        if (c.setup.starts_with("ready")) Advance(network, 0.5);
        if (c.setup == "ready showing") {
            network.Show("video");
            // Delivers the start event of the first video now, so that the Take below discards it.
            network.Tick(0);
        }
        events.Take();
        // Already 1 when another video is showing, so the count is compared with this value rather
        // than with zero.
        const int shownBefore = network.shownCount();

        network.Show(c.placement);
        // The first case gives "show of video failed: network not initialised". An empty placement
        // leaves two spaces after "of".
        const std::string message = "show of " + c.placement + " failed: " + c.reason;
        EXPECT_TRUE(HasError(message)) << c.name;
        EXPECT_TRUE(events.Take().empty()) << c.name << ": event from inside Show";
        network.Tick(0);
        EXPECT_EQ(events.Take(), (Lines{"error " + message, "finish " + c.placement + " failed"}))
            << c.name;
        EXPECT_EQ(network.shownCount(), shownBefore) << c.name;
    }
}

TEST_F(VideoNetworkTest, ShownPlacementRefillsAfterTheVideoEnds) {
    auto network = Ready();
    network->Show("video");
    // Plays the video to its end; the refill's load delay starts from there, not from Show.
    Advance(*network, 5);
    ASSERT_FALSE(network->showing());
    recorder.Take();
    EXPECT_FALSE(network->IsReady("video"));
    Advance(*network, 0.4);
    EXPECT_FALSE(network->IsReady("video")) << "refilled before the load delay";
    Advance(*network, 0.1);
    EXPECT_TRUE(network->IsReady("video"));
    EXPECT_EQ(recorder.Take(), (Lines{"ready video"}));

    network->Show("video");
    EXPECT_EQ(network->shownCount(), 2) << "a refilled placement shows again";
}

TEST_F(VideoNetworkTest, FailedLoadsReportErrorsAndRetry) {
    TestVideoNetwork network;  // placements "rewardedVideo" and "video"
    network.AddListener(&recorder);
    // The two failures are used up by the first load of each placement, in listed order, which
    // leaves none for the retries.
    network.FailNextLoads(2, "timeout");
    network.Initialize("1234", false);
    Advance(network, 0.5);
    EXPECT_EQ(recorder.Take(), (Lines{"error load of rewardedVideo failed: timeout",
                                      "error load of video failed: timeout"}));
    EXPECT_FALSE(network.IsReady("video"));
    // The failed loads came at 0.5 seconds; the retries have succeeded by 1.0 without a new
    // request from the test.
    Advance(network, 0.5);
    EXPECT_EQ(recorder.Take(), (Lines{"ready rewardedVideo", "ready video"}));
}

// With fillAnyPlacement set, IsReady does more than query: asking for an unlisted placement
// answers false and starts loading it. With the flag off, the same question has no effect.
TEST_F(VideoNetworkTest, PlacementsAskedForLoadWhenFillingAnyPlacement) {
    for (bool fillAny : {true, false}) {
        const std::string name = fillAny ? "filling any placement" : "listed placements only";
        TestVideoScript script = OnePlacement();
        script.fillAnyPlacement = fillAny;
        TestVideoNetwork network(script);
        Recorder events;
        network.AddListener(&events);
        EXPECT_FALSE(network.IsReady("early")) << name;  // asked before initialising
        network.Initialize("1234", false);
        Advance(network, 0.5);
        // First asked at 0.5 seconds, so "bonus" can be ready at 1.0 at the earliest.
        EXPECT_FALSE(network.IsReady("bonus")) << name << ": unknown placement ready at once";
        Advance(network, 0.5);
        EXPECT_EQ(network.IsReady("bonus"), fillAny) << name;
        // Asked for before Initialize, yet the request was remembered and loaded afterwards.
        EXPECT_EQ(network.IsReady("early"), fillAny) << name;
        EXPECT_TRUE(network.IsReady("video")) << name;

        // Adding a placement explicitly lists it, so the flag no longer matters.
        network.AddPlacement("added");
        Advance(network, 0.5);
        EXPECT_TRUE(network.IsReady("added")) << name << ": an added placement always loads";
    }
}

TEST_F(VideoNetworkTest, RemovedListenerGetsNoFurtherEventsEvenQueuedOnes) {
    auto network = Ready();
    Recorder other;
    network->AddListener(&other);
    network->Show("video");
    // Falls between Show and the first tick, when the start event is already queued but not yet
    // delivered.
    network->RemoveListener(&recorder);
    Advance(*network, 5);
    EXPECT_TRUE(recorder.Take().empty());
    // The remaining listener still gets the full sequence, so the removal did not cancel the
    // events themselves.
    EXPECT_EQ(other.Take(), (Lines{"start video", "finish video finished"}));
    EXPECT_EQ(network->listenerCount(), 1u);
}

TEST_F(VideoNetworkTest, ListenerRemovedDuringDeliveryMissesThatEvent) {
    // The first listener removes the second when the video starts, and itself when it ends.
    struct Remover : Recorder {
        TestVideoNetwork* network = nullptr;
        VideoListener* victim = nullptr;
        // Records the event first, then removes a listener that is due to receive the same event
        // later in this delivery.
        void OnVideoStart(const std::string& placement) override {
            Recorder::OnVideoStart(placement);
            network->RemoveListener(victim);
        }
        void OnVideoFinish(const std::string& placement, ShowResult result) override {
            Recorder::OnVideoFinish(placement, result);
            // Removes the listener whose callback is running, so the network must cope with its
            // list changing under it.
            network->RemoveListener(this);
        }
    };
    TestVideoNetwork network(OnePlacement());
    Remover first;
    Recorder second;
    first.network = &network;
    first.victim = &second;
    // The order matters: `first` must be called before `second`, or the victim would have its
    // start event before being removed.
    network.AddListener(&first);
    network.AddListener(&second);
    network.Initialize("1234", false);
    Advance(network, 0.5);
    // Clears the ready events of both listeners before the part under test.
    first.Take();
    second.Take();

    network.Show("video");
    Advance(network, 5);
    EXPECT_EQ(first.Take(), (Lines{"start video", "finish video finished"}));
    EXPECT_TRUE(second.Take().empty());
    EXPECT_EQ(network.listenerCount(), 0u);
}

TEST_F(VideoNetworkTest, ListenersAreRegisteredOnceAndNullIsRefused) {
    TestVideoNetwork network(OnePlacement());
    network.AddListener(&recorder);
    // A second registration of the same listener would show below as "ready video" twice.
    network.AddListener(&recorder);
    network.AddListener(nullptr);
    EXPECT_TRUE(HasError("null listener ignored"));
    EXPECT_EQ(network.listenerCount(), 1u);
    network.Initialize("1234", false);
    Advance(network, 0.5);
    EXPECT_EQ(recorder.Take(), (Lines{"ready video"}));
}

TEST_F(VideoNetworkTest, WithoutAutoCloseTheVideoPlaysUntilClosedByHand) {
    TestVideoScript script = OnePlacement();
    script.autoClose = false;
    script.showResult = ShowResult::Skipped;
    auto network = Ready(script);

    network->Show("video");
    // Sixty seconds, twelve times the 5 seconds after which the default script would close the
    // video.
    Advance(*network, 60, 1);
    EXPECT_TRUE(network->showing());
    EXPECT_EQ(recorder.Take(), (Lines{"start video"}));
    // An explicit result wins over the scripted one, here Finished over Skipped. Closing returns
    // true because a video was showing, and its finish event waits for the next tick.
    EXPECT_TRUE(network->CloseShown(ShowResult::Finished));
    EXPECT_TRUE(recorder.Take().empty()) << "finished from inside CloseShown";
    network->Tick(0);
    EXPECT_EQ(recorder.Take(), (Lines{"finish video finished"}));
    // Nothing is showing any more, so there is nothing to close.
    EXPECT_FALSE(network->CloseShown());

    // Lets the placement refill; the Take after it drops the ready event.
    Advance(*network, 0.5);
    recorder.Take();
    network->Show("video");
    ASSERT_TRUE(network->CloseShown());  // no result given: the scripted one
    // No tick ran between Show and CloseShown, so both events are still queued and one tick
    // delivers them in order.
    network->Tick(0);
    EXPECT_EQ(recorder.Take(), (Lines{"start video", "finish video skipped"}));
}

TEST_F(VideoNetworkTest, AnEarlierVideosAutoCloseDoesNotEndTheNextOne) {
    auto network = Ready();
    network->Show("video");  // at 0.5: would finish by itself at 5.5
    Advance(*network, 1);
    ASSERT_TRUE(network->CloseShown(ShowResult::Skipped));
    Advance(*network, 0.5);  // closed at 1.5, refilled at 2.0
    ASSERT_TRUE(network->IsReady("video"));
    recorder.Take();
    network->Show("video");  // at 2.0: finishes by itself at 7.0
    // Reaches 6.0, past the 5.5 at which the first video would have closed itself, yet before the
    // second one's 7.0.
    Advance(*network, 4);
    EXPECT_TRUE(network->showing()) << "the first video's auto-close ended the second";
    EXPECT_EQ(recorder.Take(), (Lines{"start video"}));
    // Reaches 7.0, where the second video's own auto-close is due.
    Advance(*network, 1);
    EXPECT_EQ(recorder.Take(), (Lines{"finish video finished"}));
}

// The call log is a ring of the latest kKeptCalls calls; shown videos count on past it.
TEST_F(VideoNetworkTest, ALongSessionKeepsOnlyTheLatestCallsAndVideos) {
    TestVideoScript script = OnePlacement();
    // With both delays at zero, a whole cycle of show, finish and refill needs no time, only
    // ticks.
    script.loadDelay = 0;
    script.autoCloseAfter = 0;
    auto network = Ready(script);
    const std::size_t kept = TestVideoNetwork::kKeptCalls;
    // One hundred more than the ring can hold, so the oldest entries have to be dropped.
    const int shows = static_cast<int>(kept) + 100;
    for (int i = 0; i < shows; ++i) {
        network->Show("video");
        // The two zero ticks let the video finish and the placement become ready again before the
        // next Show.
        Advance(*network, 0);
        Advance(*network, 0);
    }
    const std::vector<std::string> calls = network->Calls();
    ASSERT_EQ(calls.size(), kept);
    EXPECT_EQ(calls.back(), "video show video");
    EXPECT_EQ(network->shownAdverts().size(), kept);
    // A separate counter rather than the size of the log, so it includes the shows whose entries
    // were dropped.
    EXPECT_EQ(network->shownCount(), shows);
}

TEST_F(VideoNetworkTest, BannerShowsOnlyOnceInitialisedAtTheDefaultPosition) {
    for (AdPosition position : {AdPosition::Bottom, AdPosition::Top}) {
        const std::string name = "default position " + ToString(position);
        Log::Clear();
        TestVideoScript script = OnePlacement();
        script.bannerPosition = position;
        TestVideoNetwork network(script);
        Recorder events;
        network.AddListener(&events);

        // Called before Initialize on purpose: the refusal is logged at once, and listeners get
        // the error on the next tick.
        network.ShowBanner("banner");
        EXPECT_FALSE(network.bannerShowing()) << name;
        EXPECT_TRUE(HasError("banner banner not shown")) << name;
        network.Tick(0);
        EXPECT_EQ(events.Take(), (Lines{"error banner banner: network not initialised"})) << name;

        network.Initialize("1234", false);
        network.Tick(0);
        network.ShowBanner("banner");
        // Unlike a video's events, the banner's state changes inside the call, with no tick
        // needed.
        EXPECT_TRUE(network.bannerShowing()) << name;
        EXPECT_EQ(network.bannerPlacement(), "banner") << name;
        EXPECT_EQ(network.bannerPosition(), position) << name;
        network.HideBanner();
        EXPECT_FALSE(network.bannerShowing()) << name;
    }
    // A network built without a script uses the bottom position.
    EXPECT_EQ(TestVideoNetwork().bannerPosition(), AdPosition::Bottom);
}

TEST_F(VideoNetworkTest, RecordsEveryCall) {
    TestVideoNetwork network(OnePlacement());
    network.Initialize("1234", false);
    // This call is logged like the first but has no other effect, so testMode stays false.
    network.Initialize("1234", true);
    Advance(network, 0.5);
    network.Show("video");
    network.ShowBanner("banner");
    network.HideBanner();
    // Only requests made to the network appear here; ticks leave no entry.
    EXPECT_EQ(network.Calls(),
              (Lines{"video init 1234 test=false", "video init 1234 test=true", "video show video",
                     "video banner banner", "video hide banner"}));
    EXPECT_FALSE(network.testMode()) << "a second init must not change the first";
    network.ClearCalls();
    EXPECT_TRUE(network.Calls().empty());
}

TEST_F(VideoNetworkTest, NetworkDestroyedFromAListenerStopsDelivering) {
    auto network = Ready();
    struct Destroyer : Recorder {
        // Points at the test's owning pointer, so the callback can destroy the network itself.
        std::unique_ptr<TestVideoNetwork>* network = nullptr;
        void OnVideoStart(const std::string& placement) override {
            Recorder::OnVideoStart(placement);
            // Destroys the network while its own Tick is still delivering this event.
            network->reset();
        }
    } destroyer;
    destroyer.network = &network;
    network->AddListener(&destroyer);  // after `recorder`
    // Removing and adding again moves `recorder` to the end of the list; in its old place it would
    // get the start event before the network is destroyed.
    network->RemoveListener(&recorder);
    network->AddListener(&recorder);  // now after `destroyer`
    network->Show("video");
    TestVideoNetwork* raw = network.get();
    // `raw` dangles once this returns and must not be used again.
    raw->Tick(0);
    EXPECT_EQ(network, nullptr);
    // The events are stored in the listener, not the network, so they can still be read here.
    EXPECT_EQ(destroyer.Take(), (Lines{"start video"}));
    EXPECT_TRUE(recorder.Take().empty());
}

}  // namespace
}  // namespace ads
