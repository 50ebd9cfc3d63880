// The test banner network: banner views and interstitials that load, fail and close as the script
// says, on the time given to Tick.
#include <algorithm>
#include <utility>

#include "platform/ad_services/call_log.h"
#include "platform/ad_services/event_queue.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"

namespace ads {

class TestBannerView;
class TestInterstitial;

namespace detail {

// Everything the network knows. Handles and queued events reach it through weak pointers or from
// inside its own Tick, so dropping the network object never leaves them dangling.
struct BannerCore {
    enum class Init { NotStarted, Pending, Done };

    TestBannerScript script;
    EventQueue queue;
    bool alive = true;  // false once the network object is gone
    // Set while Tick runs, so a callback that calls Tick again is turned away instead of
    // re-entering the queue.
    bool ticking = false;
    Init init = Init::NotStarted;
    std::vector<std::function<void()>> initCallbacks;
    // Loads asked for before initialisation completed; they start when it does.
    std::vector<std::function<void()>> deferredLoads;
    CallLog calls;
    std::vector<std::weak_ptr<TestBannerView>> banners;
    // Loads that reached Decide, the base for Fill::EveryNth; banners and interstitials are
    // counted apart.
    int bannerRequests = 0;
    int interstitialRequests = 0;
    std::optional<ShownAdvert> current;
    std::weak_ptr<TestInterstitial> shownInterstitial;
    // Number of the latest show. A queued close carries the number of its own show, so it cannot
    // close a later advert.
    std::uint64_t showId = 0;
    CallLog shown;

    void Record(std::string call) { calls.Add(std::move(call)); }
    double Delay(double seconds, const char* what) { return CheckedDelay(seconds, what); }

    // Runs as a queued event inside Tick. Init becomes Done before the first callback, so a load
    // requested in a callback starts at once, ahead of the deferred ones.
    void CompleteInit() {
        init = Init::Done;
        std::vector<std::function<void()>> callbacks = std::move(initCallbacks);
        initCallbacks.clear();
        for (auto& callback : callbacks) {
            // A callback may have destroyed the network; nothing more is delivered then.
            if (!alive) return;
            if (callback) callback();
        }
        std::vector<std::function<void()>> loads = std::move(deferredLoads);
        deferredLoads.clear();
        for (auto& load : loads) {
            if (!alive) return;
            // The load delay counts from when initialisation was due, not from the end of the
            // frame: with an init delay of 0.5 and a load delay of 0.2 the load is due at 0.7,
            // even if this Tick reached 1.0. It is still delivered by a later Tick.
            load();
        }
    }

    // Runs `start` now once initialised; like a real network, a load asked for before
    // initialisation waits for it.
    void StartWhenInitialised(const std::string& what, std::function<void()> start) {
        if (init == Init::Done) {
            start();
            return;
        }
        engine::Log::Debug(what + ": load waits for the banner network to initialise");
        deferredLoads.push_back(std::move(start));
    }

    // Decides a load request when its load starts: "" when it fills, else the error the
    // failed-to-load event will carry.
    std::string Decide(const FillRule& rule, int& served) {
        // Counted before the scripted failures are looked at, so a forced failure also moves the
        // EveryNth cycle on.
        ++served;
        // Forced failures come first and are shared by banners and interstitials: the next load to
        // start takes the front entry, whatever its fill rule.
        if (!script.failNext.empty()) {
            std::string error = std::move(script.failNext.front());
            script.failNext.pop_front();
            // An empty result would mean a fill, so a blank scripted error is given a text.
            return error.empty() ? "scripted failure" : error;
        }
        switch (rule.mode) {
            case Fill::Always:
                return "";
            case Fill::Never:
                return "no fill";
            case Fill::EveryNth:
                // With every = 3, requests 1 and 2 get no fill and request 3 fills. Zero or a
                // negative value is raised to 1, which fills each request and avoids a division by
                // zero.
                return served % std::max(1, rule.every) == 0 ? "" : "no fill";
        }
        return "no fill";
    }

    void ShowInterstitial(const std::shared_ptr<TestInterstitial>& interstitial);
    void Close(std::uint64_t id);

    void Tick(double seconds) {
        if (ticking) {
            engine::Log::Error("banner network: Tick called from inside its own Tick, ignored");
            return;
        }
        ticking = true;
        queue.Advance(seconds, alive);
        ticking = false;
    }
};

}  // namespace detail

namespace {

// Shared gate for the calls that need a network: returns the core, or logs and returns null when
// the network has gone. The alive check matters when the network is destroyed inside its own Tick,
// because the core then outlives it until the Tick unwinds and the lock still succeeds.
std::shared_ptr<detail::BannerCore> LiveCore(const std::weak_ptr<detail::BannerCore>& weak,
                                             const std::string& what, const char* action) {
    auto core = weak.lock();
    if (!core || !core->alive) {
        engine::Log::Error(what + ": " + action + " ignored, its ad network is gone");
        return nullptr;
    }
    return core;
}

}  // namespace

class TestBannerView final : public BannerView,
                             public std::enable_shared_from_this<TestBannerView> {
public:
    TestBannerView(std::weak_ptr<detail::BannerCore> core, std::string unitId, AdSize size,
                   AdPosition position)
        : core_(std::move(core)),
          unitId_(std::move(unitId)),
          size_(size),
          position_(position),
          name_("banner " + unitId_) {}

    void LoadAd() override {
        auto core = LiveCore(core_, name_, "load");
        if (!core) return;
        core->Record("load " + name_);
        if (destroyed_) {
            engine::Log::Error(name_ + ": load ignored, the banner was destroyed");
            return;
        }
        if (loading_) {
            engine::Log::Debug(name_ + ": load ignored, one is already in flight");
            return;
        }
        // Set before the load starts, so it also covers the wait for initialisation: a second
        // LoadAd in that time is dropped and the view has at most one load waiting.
        loading_ = true;
        std::weak_ptr<TestBannerView> self = weak_from_this();
        core->StartWhenInitialised(name_, [self] {
            if (auto view = self.lock(); view && !view->destroyed_) view->StartLoad();
        });
    }

    // The outcome is decided here, when the load starts, and delivered after the script's load
    // delay, so changing the fill rule meanwhile does not alter it. An empty unit id or a bad size
    // fails without calling Decide and so uses up neither a request count nor a scripted failure.
    void StartLoad() {
        auto core = LiveCore(core_, name_, "load");
        if (!core) return;
        std::string error;
        if (unitId_.empty()) {
            engine::Log::Error("banner with an empty unit id: load fails");
            error = "empty unit id";
        } else if (size_.width <= 0 || size_.height <= 0) {
            error = "invalid banner size " + ToString(size_);
            engine::Log::Error(name_ + ": " + error + ", load fails");
        } else {
            error = core->Decide(core->script.bannerFill, core->bannerRequests);
        }
        std::weak_ptr<TestBannerView> self = weak_from_this();
        core->queue.Schedule(core->Delay(core->script.loadDelay, "load delay"), [self, error] {
            auto view = self.lock();
            if (!view || view->destroyed_) return;
            // Cleared before the callback, so the callback may call LoadAd again; that load is
            // delivered no earlier than the next Tick.
            view->loading_ = false;
            if (error.empty()) {
                view->loaded_ = true;
                auto callback = view->OnAdLoaded;  // a copy: the callback may replace itself
                if (callback) callback();
            } else {
                // loaded_ is left as it was: after a failed refresh the earlier advert still
                // counts as visible.
                auto callback = view->OnAdFailedToLoad;
                if (callback) callback(error);
            }
        });
    }

    // Hide, Show and Destroy only change how the view is drawn, so they work (quietly) even
    // after the network is gone; they are recorded while it is still there.
    void Hide() override {
        Record("hide");
        if (!destroyed_) hidden_ = true;
    }

    void Show() override {
        Record("show");
        if (!destroyed_) hidden_ = false;
    }

    // Clearing loaded_ takes the advert off screen. destroyed_ is never reset, and a load event
    // still in the queue checks it and drops out.
    void Destroy() override {
        Record("destroy");
        destroyed_ = true;
        loaded_ = false;
        loading_ = false;
    }

    const std::string& unitId() const override { return unitId_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    bool loaded() const override { return loaded_; }
    bool hidden() const override { return hidden_; }
    bool visible() const override { return loaded_ && !hidden_ && !destroyed_; }
    bool destroyed() const override { return destroyed_; }

private:
    void Record(const char* action) {
        if (auto core = core_.lock(); core && core->alive)
            core->Record(std::string(action) + " " + name_);
    }

    std::weak_ptr<detail::BannerCore> core_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::string name_;
    bool loaded_ = false;
    bool loading_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

class TestInterstitial final : public Interstitial,
                               public std::enable_shared_from_this<TestInterstitial> {
public:
    TestInterstitial(std::weak_ptr<detail::BannerCore> core, std::string unitId)
        : core_(std::move(core)), unitId_(std::move(unitId)), name_("interstitial " + unitId_) {}

    void LoadAd() override {
        auto core = LiveCore(core_, name_, "load");
        if (!core) return;
        core->Record("load " + name_);
        // Anything but Empty is refused, so a loaded advert is not replaced and a showing one
        // cannot be reloaded before it closes.
        if (state_ != InterstitialState::Empty) {
            engine::Log::Debug(name_ + ": load ignored, it is " + ToString(state_));
            return;
        }
        state_ = InterstitialState::Loading;
        std::weak_ptr<TestInterstitial> self = weak_from_this();
        core->StartWhenInitialised(name_, [self] {
            if (auto ad = self.lock(); ad && ad->state_ == InterstitialState::Loading)
                ad->StartLoad();
        });
    }

    // Works like the banner's StartLoad, with its own fill rule and count but the same list of
    // forced failures.
    void StartLoad() {
        auto core = LiveCore(core_, name_, "load");
        if (!core) return;
        std::string error;
        if (unitId_.empty()) {
            engine::Log::Error("interstitial with an empty unit id: load fails");
            error = "empty unit id";
        } else {
            error = core->Decide(core->script.interstitialFill, core->interstitialRequests);
        }
        std::weak_ptr<TestInterstitial> self = weak_from_this();
        core->queue.Schedule(core->Delay(core->script.loadDelay, "load delay"), [self, error] {
            auto interstitial = self.lock();
            if (!interstitial || interstitial->state_ != InterstitialState::Loading) return;
            if (error.empty()) {
                interstitial->state_ = InterstitialState::Loaded;
                auto callback = interstitial->OnAdLoaded;
                if (callback) callback();
            } else {
                // Back to Empty before the callback, so a LoadAd made from the callback is
                // accepted.
                interstitial->state_ = InterstitialState::Empty;
                auto callback = interstitial->OnAdFailedToLoad;
                if (callback) callback(error);
            }
        });
    }

    bool IsLoaded() const override { return state_ == InterstitialState::Loaded; }

    void Show() override {
        auto core = LiveCore(core_, name_, "show");
        if (!core) return;
        core->Record("show " + name_);
        core->ShowInterstitial(shared_from_this());
    }

    const std::string& unitId() const override { return unitId_; }
    InterstitialState state() const override { return state_; }

    const std::string& name() const { return name_; }
    void set_state(InterstitialState state) { state_ = state; }

private:
    std::weak_ptr<detail::BannerCore> core_;
    std::string unitId_;
    std::string name_;
    InterstitialState state_ = InterstitialState::Empty;
};

namespace detail {

void BannerCore::ShowInterstitial(const std::shared_ptr<TestInterstitial>& interstitial) {
    const std::string& name = interstitial->name();
    if (!interstitial->IsLoaded()) {
        engine::Log::Error(name + ": show ignored, it is not loaded");
        return;
    }
    if (current) {
        engine::Log::Error(name + ": show ignored, another advert is showing");
        return;
    }
    interstitial->set_state(InterstitialState::Showing);
    current = ShownAdvert{"interstitial", interstitial->unitId(), queue.now()};
    shownInterstitial = interstitial;
    const std::uint64_t id = ++showId;
    shown.Add(name);
    engine::Log::Debug("advert shown: " + name);
    // Without autoClose the advert stays up until CloseShown is called. The event may capture
    // `this` because the queue is a member of the core and cannot outlive it.
    if (script.autoClose)
        queue.Schedule(Delay(script.autoCloseAfter, "auto-close time"), [this, id] { Close(id); });
}

void BannerCore::Close(std::uint64_t id) {
    // For example, show 1 queues an auto-close but is closed early by CloseShown, and show 2 goes
    // up. The first auto-close then arrives with id 1 while showId is 2, and is ignored.
    if (!current || id != showId) return;  // already closed, or a later advert is up
    current.reset();
    auto interstitial = shownInterstitial.lock();
    shownInterstitial.reset();
    // The owner dropped the handle while the advert was up: the slot is already free and there is
    // no one left to notify.
    if (!interstitial) return;
    interstitial->set_state(InterstitialState::Empty);
    auto callback = interstitial->OnAdClosed;
    // Slot and state are both cleared by now, so the callback can load again or show another
    // loaded advert.
    if (callback) callback();
}

}  // namespace detail

TestBannerNetwork::TestBannerNetwork(TestBannerScript script)
    : core_(std::make_shared<detail::BannerCore>()) {
    core_->script = std::move(script);
}

// If this happens during the network's own Tick, the core lives on until that Tick unwinds; the
// flag stops the remaining events and makes handles treat the network as gone.
TestBannerNetwork::~TestBannerNetwork() { core_->alive = false; }

void TestBannerNetwork::Initialize(std::function<void()> onComplete) {
    detail::BannerCore& core = *core_;
    core.Record("init banner");
    switch (core.init) {
        case detail::BannerCore::Init::Done:
            // Already up: the callback still comes from a Tick, never from inside this call.
            core.queue.Schedule(0, [callback = std::move(onComplete)] {
                if (callback) callback();
            });
            return;
        case detail::BannerCore::Init::Pending:
            // Joins the initialisation under way: a single CompleteInit calls the waiting
            // callbacks in the order they were added.
            core.initCallbacks.push_back(std::move(onComplete));
            return;
        case detail::BannerCore::Init::NotStarted:
            core.initCallbacks.push_back(std::move(onComplete));
            core.init = detail::BannerCore::Init::Pending;
            // Init stays Pending in this case, so the stored callbacks and any deferred loads keep
            // waiting.
            if (core.script.neverInitialize) {
                engine::Log::Debug("banner network: initialisation will not complete (scripted)");
                return;
            }
            core.queue.Schedule(core.Delay(core.script.initDelay, "init delay"),
                                [&core] { core.CompleteInit(); });
            return;
    }
}

bool TestBannerNetwork::initialized() const {
    return core_->init == detail::BannerCore::Init::Done;
}

std::shared_ptr<BannerView> TestBannerNetwork::CreateBanner(std::string unitId, AdSize size,
                                                            AdPosition position) {
    core_->Record("create banner " + unitId + " " + ToString(size) + " " + ToString(position));
    auto view = std::make_shared<TestBannerView>(core_, std::move(unitId), size, position);
    auto& banners = core_->banners;
    // Pruned at each creation, so the list does not grow with views dropped long ago.
    std::erase_if(banners, [](const auto& weak) { return weak.expired(); });
    banners.push_back(view);
    return view;
}

std::shared_ptr<Interstitial> TestBannerNetwork::CreateInterstitial(std::string unitId) {
    core_->Record("create interstitial " + unitId);
    return std::make_shared<TestInterstitial>(core_, std::move(unitId));
}

void TestBannerNetwork::Tick(double realSeconds) {
    // A callback may destroy this network; the local reference keeps the core alive until the
    // Tick unwinds, and nothing below touches `this` again.
    std::shared_ptr<detail::BannerCore> core = core_;
    core->Tick(realSeconds);
}

// Changes apply to steps that start later; events already scheduled keep their time and outcome.
TestBannerScript& TestBannerNetwork::script() { return core_->script; }

// Appends, so calls add up: a count of 2 and then a count of 1 fail the next three loads that
// reach Decide. Zero or a negative count adds nothing.
void TestBannerNetwork::FailNextLoads(int count, const std::string& error) {
    for (int i = 0; i < count; ++i) core_->script.failNext.push_back(error);
}

bool TestBannerNetwork::CloseShown() {
    if (!core_->current) return false;
    detail::BannerCore* core = core_.get();
    // Queued, so OnAdClosed comes from a Tick and not from this call. The id is taken now: two
    // calls before one Tick close a single advert, even if OnAdClosed shows another.
    core->queue.Schedule(0, [core, id = core->showId] { core->Close(id); });
    return true;
}

std::vector<std::string> TestBannerNetwork::Calls() const { return core_->calls.Kept(); }
void TestBannerNetwork::ClearCalls() { core_->calls.Clear(); }
bool TestBannerNetwork::showing() const { return core_->current.has_value(); }
std::optional<ShownAdvert> TestBannerNetwork::current() const { return core_->current; }
std::vector<std::string> TestBannerNetwork::shownAdverts() const { return core_->shown.Kept(); }
// The total includes entries the log has dropped, so it can exceed the size of shownAdverts().
// ClearCalls leaves it alone.
int TestBannerNetwork::shownCount() const { return static_cast<int>(core_->shown.total()); }

// An owner can still hold a view it has destroyed, so the flag is checked as well as the weak
// reference.
std::vector<std::shared_ptr<const BannerView>> TestBannerNetwork::Banners() const {
    std::vector<std::shared_ptr<const BannerView>> live;
    for (const auto& weak : core_->banners)
        if (auto view = weak.lock(); view && !view->destroyed()) live.push_back(view);
    return live;
}

// Loads waiting for initialisation are not in the queue yet and so are not counted.
std::size_t TestBannerNetwork::pendingEvents() const { return core_->queue.size(); }
double TestBannerNetwork::now() const { return core_->queue.now(); }

}  // namespace ads
