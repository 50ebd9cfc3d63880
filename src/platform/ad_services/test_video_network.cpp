// The test video network: placements that load, refill after each show and finish with the
// scripted result, on the time given to Tick.
#include <algorithm>
#include <map>
#include <utility>

#include "platform/ad_services/call_log.h"
#include "platform/ad_services/event_queue.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"

namespace ads {
namespace detail {

// State shared by the public methods and the events they queue. Queued lambdas hold a plain
// pointer or reference to this struct, which works because the queue is a member. Listeners are
// called only from queued events, so Show returns before they hear of it.
struct VideoCore {
    enum class Init { NotStarted, Pending, Done, Failed };
    struct Placement {
        bool ready = false;
        bool loading = false;
    };

    TestVideoScript script;
    EventQueue queue;
    bool alive = true;  // false once the network object is gone
    bool ticking = false;
    Init init = Init::NotStarted;
    std::string gameId;
    bool testMode = false;
    std::vector<VideoListener*> listeners;
    std::map<std::string, Placement> placements;
    CallLog calls;
    std::optional<ShownAdvert> current;
    std::uint64_t showId = 0;
    CallLog shown;
    bool bannerShowing = false;
    std::string bannerPlacement;

    void Record(std::string call) { calls.Add(std::move(call)); }

    // Calls `deliver` on every listener registered now, skipping any removed meanwhile (a
    // listener may remove itself or another from inside its callback).
    template <typename Deliver>
    void Emit(Deliver deliver) {
        // Iterating a copy keeps the loop valid when a callback changes listeners. A listener
        // added during delivery gets only later events.
        const std::vector<VideoListener*> snapshot = listeners;
        for (VideoListener* listener : snapshot) {
            // A callback may have destroyed the network. Tick still holds the core, but the
            // remaining listeners must not be called.
            if (!alive) return;
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
                deliver(*listener);
        }
    }

    // Queues an error for the next Tick.
    void QueueError(std::string message) {
        queue.Schedule(0, [this, message = std::move(message)] {
            Emit([&](VideoListener& l) { l.OnVideoError(message); });
        });
    }

    // Before initialisation is done a new name is only remembered; CompleteInit then starts its
    // load.
    void Know(const std::string& placement) {
        if (placement.empty() || placements.contains(placement)) return;
        placements[placement];
        if (init == Init::Done) StartLoad(placement);
    }

    // Does nothing for a placement that is ready or loading, so each has at most one load under
    // way. The delay is read now, failNext when the load completes. With a delay of 0.5, two
    // scripted failures and no other loads, errors come at 0.5 and 1.0 and ready at 1.5.
    void StartLoad(const std::string& name) {
        Placement& placement = placements[name];
        if (placement.ready || placement.loading) return;
        placement.loading = true;
        queue.Schedule(CheckedDelay(script.loadDelay, "load delay"), [this, name] {
            Placement& p = placements[name];
            // Must be cleared before the retry below, or StartLoad would see a load under way and
            // return, and the placement would stay unready.
            p.loading = false;
            if (!script.failNext.empty()) {
                std::string error = std::move(script.failNext.front());
                script.failNext.pop_front();
                if (error.empty()) error = "scripted failure";
                const std::string message = "load of " + name + " failed: " + error;
                Emit([&](VideoListener& l) { l.OnVideoError(message); });
                StartLoad(name);  // like a real network, it keeps trying
                return;
            }
            // Set before the listeners run, so one that calls Show from OnVideoReady finds the
            // placement ready.
            p.ready = true;
            Emit([&](VideoListener& l) { l.OnVideoReady(name); });
        });
    }

    void CompleteInit() {
        init = Init::Done;
        for (const std::string& name : script.placements)
            if (!name.empty()) placements[name];
        // Includes names made known before initialisation. Loads start in the map's name order, so
        // by default "rewardedVideo" is scheduled before "video", whatever order the script lists
        // them in.
        for (auto& [name, placement] : placements) StartLoad(name);
    }

    // A show that cannot start: an error, then the finish every Show ends in.
    void FailShow(const std::string& placement, const std::string& reason) {
        const std::string message = "show of " + placement + " failed: " + reason;
        engine::Log::Error("video network: " + message);
        queue.Schedule(0, [this, placement, message] {
            Emit([&](VideoListener& l) { l.OnVideoError(message); });
            Emit([&](VideoListener& l) { l.OnVideoFinish(placement, ShowResult::Failed); });
        });
    }

    // Ends the show numbered id. If video 1 is closed by hand and video 2 is up when the
    // auto-close of video 1 falls due, id 1 does not match showId 2 and nothing happens.
    void Close(std::uint64_t id, ShowResult result) {
        if (!current || id != showId) return;  // already closed, or a later video is up
        const std::string placement = current->name;
        // Cleared before the finish is reported, so a listener may show another ready placement
        // from OnVideoFinish. The one just closed is not ready, as its refill starts after the
        // listeners return.
        current.reset();
        Emit([&](VideoListener& l) { l.OnVideoFinish(placement, result); });
        StartLoad(placement);  // refill for the next show
    }

    void Tick(double seconds) {
        // A listener can call Tick while the queue is being advanced; the seconds of such a call
        // are dropped, not added later.
        if (ticking) {
            engine::Log::Error("video network: Tick called from inside its own Tick, ignored");
            return;
        }
        ticking = true;
        queue.Advance(seconds, alive);
        ticking = false;
    }
};

}  // namespace detail

TestVideoNetwork::TestVideoNetwork(TestVideoScript script)
    : core_(std::make_shared<detail::VideoCore>()) {
    core_->script = std::move(script);
}

TestVideoNetwork::~TestVideoNetwork() { core_->alive = false; }

// Stores the raw pointer without owning it, so a listener has to be removed before it is
// destroyed. Adding it twice has no effect.
void TestVideoNetwork::AddListener(VideoListener* listener) {
    if (listener == nullptr) {
        engine::Log::Error("video network: null listener ignored");
        return;
    }
    auto& listeners = core_->listeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void TestVideoNetwork::RemoveListener(VideoListener* listener) {
    std::erase(core_->listeners, listener);
}

void TestVideoNetwork::Initialize(std::string gameId, bool testMode) {
    using Init = detail::VideoCore::Init;
    detail::VideoCore& core = *core_;
    core.Record("video init " + gameId + " test=" + (testMode ? "true" : "false"));
    // Failed is not in this test, so a later call with a non-empty id can still succeed.
    if (core.init == Init::Pending || core.init == Init::Done) {
        engine::Log::Debug("video network: already initialising, second init ignored");
        return;
    }
    if (gameId.empty()) {
        core.init = Init::Failed;
        engine::Log::Error("video network: cannot initialise with an empty game id");
        core.QueueError("initialisation failed: empty game id");
        return;
    }
    core.gameId = std::move(gameId);
    core.testMode = testMode;
    core.init = Init::Pending;
    // The state stays Pending, so clearing neverInitialize and calling again does not start the
    // network.
    if (core.script.neverInitialize) {
        engine::Log::Debug("video network: initialisation will not complete (scripted)");
        return;
    }
    core.queue.Schedule(detail::CheckedDelay(core.script.initDelay, "init delay"),
                        [&core] { core.CompleteInit(); });
}

bool TestVideoNetwork::IsInitialized() const {
    return core_->init == detail::VideoCore::Init::Done;
}

// Although const, this may start a load through core_. The first question about a new name answers
// false, a later one true once the load has completed.
bool TestVideoNetwork::IsReady(const std::string& placement) const {
    if (core_->script.fillAnyPlacement) core_->Know(placement);
    auto it = core_->placements.find(placement);
    return IsInitialized() && it != core_->placements.end() && it->second.ready;
}

void TestVideoNetwork::Show(const std::string& placement) {
    detail::VideoCore& core = *core_;
    core.Record("video show " + placement);
    if (placement.empty()) return core.FailShow(placement, "empty placement");
    // Comes before the initialisation check, so a placement requested too early is remembered and
    // loads once the network is up.
    if (core.script.fillAnyPlacement) core.Know(placement);
    if (core.init != detail::VideoCore::Init::Done)
        return core.FailShow(placement, "network not initialised");
    if (core.current) return core.FailShow(placement, "another advert is showing");
    auto it = core.placements.find(placement);
    if (it == core.placements.end() || !it->second.ready)
        return core.FailShow(placement, "not ready");

    // The loaded advert is used up here. current is set at once although OnVideoStart waits for a
    // Tick, so a second Show in the same frame is refused.
    it->second.ready = false;
    core.current = ShownAdvert{"video", placement, core.queue.now()};
    const std::uint64_t id = ++core.showId;
    core.shown.Add("video " + placement);
    engine::Log::Debug("advert shown: video " + placement);
    core.queue.Schedule(
        0, [&core, placement] { core.Emit([&](VideoListener& l) { l.OnVideoStart(placement); }); });
    // The closing time is fixed now, while showResult is read when the event runs, so the script
    // can still change the result during the video.
    if (core.script.autoClose)
        core.queue.Schedule(detail::CheckedDelay(core.script.autoCloseAfter, "auto-close time"),
                            [&core, id] { core.Close(id, core.script.showResult); });
}

// Banners have no loading step and do not touch current, so one can be up together with a video.
void TestVideoNetwork::ShowBanner(const std::string& placement) {
    detail::VideoCore& core = *core_;
    core.Record("video banner " + placement);
    if (core.init != detail::VideoCore::Init::Done) {
        engine::Log::Error("video network: banner " + placement +
                           " not shown, the network is not initialised");
        core.QueueError("banner " + placement + ": network not initialised");
        return;
    }
    core.bannerShowing = true;
    core.bannerPlacement = placement;
}

void TestVideoNetwork::HideBanner() {
    core_->Record("video hide banner");
    core_->bannerShowing = false;
}

void TestVideoNetwork::Tick(double realSeconds) {
    // A callback may destroy this network; the local reference keeps the core alive until the
    // Tick unwinds, and nothing below touches `this` again.
    std::shared_ptr<detail::VideoCore> core = core_;
    core->Tick(realSeconds);
}

TestVideoScript& TestVideoNetwork::script() { return core_->script; }

// Entries go to whichever loads complete next, including those already under way; a count of zero
// or less adds none.
void TestVideoNetwork::FailNextLoads(int count, const std::string& error) {
    for (int i = 0; i < count; ++i) core_->script.failNext.push_back(error);
}

void TestVideoNetwork::AddPlacement(const std::string& placement) { core_->Know(placement); }

bool TestVideoNetwork::CloseShown() { return CloseShown(core_->script.showResult); }

bool TestVideoNetwork::CloseShown(ShowResult result) {
    if (!core_->current) return false;
    detail::VideoCore* core = core_.get();
    // The id is captured now. A second request before the Tick queues another close, which finds
    // the video gone or a newer id and does nothing.
    core->queue.Schedule(0, [core, id = core->showId, result] { core->Close(id, result); });
    return true;
}

std::vector<std::string> TestVideoNetwork::Calls() const { return core_->calls.Kept(); }
void TestVideoNetwork::ClearCalls() { core_->calls.Clear(); }
bool TestVideoNetwork::showing() const { return core_->current.has_value(); }
std::optional<ShownAdvert> TestVideoNetwork::current() const { return core_->current; }
std::vector<std::string> TestVideoNetwork::shownAdverts() const { return core_->shown.Kept(); }
int TestVideoNetwork::shownCount() const { return static_cast<int>(core_->shown.total()); }
bool TestVideoNetwork::bannerShowing() const { return core_->bannerShowing; }
const std::string& TestVideoNetwork::bannerPlacement() const { return core_->bannerPlacement; }
AdPosition TestVideoNetwork::bannerPosition() const { return core_->script.bannerPosition; }
const std::string& TestVideoNetwork::gameId() const { return core_->gameId; }
bool TestVideoNetwork::testMode() const { return core_->testMode; }
std::size_t TestVideoNetwork::listenerCount() const { return core_->listeners.size(); }
std::size_t TestVideoNetwork::pendingEvents() const { return core_->queue.size(); }
double TestVideoNetwork::now() const { return core_->queue.now(); }

}  // namespace ads
