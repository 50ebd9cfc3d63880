#pragma once
// Scriptable, deterministic stand-ins for the two advertising networks. They run on the real
// seconds given to Tick only (no clock, no randomness), record every call made to them and can be
// told how to behave: how long initialisation and loads take, which requests fill, which loads
// fail, and when a shown advert closes. Shown adverts close by themselves after a few seconds by
// default, so headless play never waits behind one.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_services/ad_services.h"
#include "platform/ad_services/call_log.h"

namespace ads {

namespace detail {
struct BannerCore;
struct VideoCore;
}  // namespace detail

enum class Fill { Always, Never, EveryNth };

// Which load requests the network fills. With EveryNth, request number k (counted from 1 per kind
// of advert and per network) fills when k is a multiple of `every`; `every` below 1 counts as 1.
struct FillRule {
    Fill mode = Fill::Always;
    int every = 1;

    static FillRule Always() { return {Fill::Always, 1}; }
    static FillRule Never() { return {Fill::Never, 1}; }
    static FillRule EveryNth(int n) { return {Fill::EveryNth, n}; }
};

// The advert on screen now. `kind` is "interstitial" or "video"; `name` the unit or placement.
struct ShownAdvert {
    std::string kind;
    std::string name;
    double shownAt = 0;  // network time (sum of Tick seconds) when it was shown
};

// How the test banner network behaves. Delays are real seconds; a negative or NaN delay counts as
// 0 (with an error line), an infinite one never ends. Read when a request is made, so the script
// may be changed at any time and applies to later requests.
struct TestBannerScript {
    double initDelay = 0;
    bool neverInitialize = false;
    double loadDelay = 0.5;
    FillRule bannerFill;
    FillRule interstitialFill;
    // Each load request (banner or interstitial) takes the front entry, if any, and fails with it.
    // A scripted failure still counts as a request for EveryNth.
    std::deque<std::string> failNext;
    // A shown interstitial closes by itself after autoCloseAfter seconds; otherwise it stays up
    // until CloseShown().
    bool autoClose = true;
    double autoCloseAfter = 5;
};

// How the test video network behaves (same rules for delays as TestBannerScript).
struct TestVideoScript {
    double initDelay = 0;
    bool neverInitialize = false;
    double loadDelay = 0.5;
    // Placements that start loading when initialisation completes and are ready loadDelay later.
    std::vector<std::string> placements = {"video", "rewardedVideo"};
    // When set, a placement the game asks about (IsReady or Show) that the network does not know
    // yet starts loading like a listed one, so the default network fills any placement name.
    bool fillAnyPlacement = true;
    // Each placement load (first load and every refill) takes the front entry, if any, fails with
    // it (OnVideoError) and tries again loadDelay later.
    std::deque<std::string> failNext;
    // A shown video finishes by itself after autoCloseAfter seconds with `showResult`; otherwise
    // it plays until CloseShown().
    bool autoClose = true;
    double autoCloseAfter = 5;
    ShowResult showResult = ShowResult::Finished;
    AdPosition bannerPosition = AdPosition::Bottom;
};

class TestBannerNetwork final : public BannerNetwork {
public:
    explicit TestBannerNetwork(TestBannerScript script = {});
    ~TestBannerNetwork() override;
    TestBannerNetwork(const TestBannerNetwork&) = delete;
    TestBannerNetwork& operator=(const TestBannerNetwork&) = delete;

    void Initialize(std::function<void()> onComplete) override;
    bool initialized() const override;
    std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<Interstitial> CreateInterstitial(std::string unitId) override;
    void Tick(double realSeconds) override;

    TestBannerScript& script();
    // The next `count` load requests fail with `error`.
    void FailNextLoads(int count, const std::string& error = "scripted failure");
    // Closes the shown interstitial on the next Tick; false when none is showing.
    bool CloseShown();

    // The calls made to the network and its handles, in order, e.g. "init banner",
    // "create banner <unit> 320x50 bottom", "load banner <unit>", "hide banner <unit>",
    // "show banner <unit>", "destroy banner <unit>", "create interstitial <unit>",
    // "load interstitial <unit>", "show interstitial <unit>": the last kKeptCalls of them, so a
    // long session does not grow without bound.
    static constexpr std::size_t kKeptCalls = detail::CallLog::kKept;
    std::vector<std::string> Calls() const;
    void ClearCalls();

    bool showing() const;
    std::optional<ShownAdvert> current() const;
    // Interstitials actually shown, in order, as "interstitial <unit>" (the last kKeptCalls);
    // shownCount counts them all.
    std::vector<std::string> shownAdverts() const;
    int shownCount() const;
    // Banner views still alive and not destroyed, in creation order (for drawing them).
    std::vector<std::shared_ptr<const BannerView>> Banners() const;
    std::size_t pendingEvents() const;
    // Network time: the sum of the seconds given to Tick.
    double now() const;

private:
    std::shared_ptr<detail::BannerCore> core_;
};

class TestVideoNetwork final : public VideoNetwork {
public:
    explicit TestVideoNetwork(TestVideoScript script = {});
    ~TestVideoNetwork() override;
    TestVideoNetwork(const TestVideoNetwork&) = delete;
    TestVideoNetwork& operator=(const TestVideoNetwork&) = delete;

    void AddListener(VideoListener* listener) override;
    void RemoveListener(VideoListener* listener) override;
    void Initialize(std::string gameId, bool testMode) override;
    bool IsInitialized() const override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;
    void ShowBanner(const std::string& placement) override;
    void HideBanner() override;
    void Tick(double realSeconds) override;

    TestVideoScript& script();
    // The next `count` placement loads fail with `error`.
    void FailNextLoads(int count, const std::string& error = "scripted failure");
    // Makes a placement known; it loads now if the network is initialised, else once it is.
    void AddPlacement(const std::string& placement);
    // Finishes the shown video on the next Tick, with the scripted result or the one given;
    // false when none is showing.
    bool CloseShown();
    bool CloseShown(ShowResult result);

    // The calls made to the network, in order, e.g. "video init <gameId> test=false",
    // "video show <placement>", "video banner <placement>", "video hide banner": the last
    // kKeptCalls of them.
    static constexpr std::size_t kKeptCalls = detail::CallLog::kKept;
    std::vector<std::string> Calls() const;
    void ClearCalls();

    bool showing() const;
    std::optional<ShownAdvert> current() const;
    // Videos actually shown, in order, as "video <placement>" (the last kKeptCalls); shownCount
    // counts them all.
    std::vector<std::string> shownAdverts() const;
    int shownCount() const;
    bool bannerShowing() const;
    const std::string& bannerPlacement() const;
    AdPosition bannerPosition() const;
    const std::string& gameId() const;
    bool testMode() const;
    std::size_t listenerCount() const;
    std::size_t pendingEvents() const;
    double now() const;

private:
    std::shared_ptr<detail::VideoCore> core_;
};

}  // namespace ads
