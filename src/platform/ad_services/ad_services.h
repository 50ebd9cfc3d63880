#pragma once
// The two advertising services the game talks to: a banner network (banner views and
// interstitials) and a video network (video adverts by placement, plus a banner of its own).
// Both are abstract here; TestBannerNetwork and TestVideoNetwork (test_network.h) are the
// scriptable stand-ins used headless, in tests and on the desktop.
//
// Every event is queued by its network and delivered from Tick(realSeconds), which the engine
// calls once a frame on the main thread, never synchronously from the call that caused it.
// Handles (banner views, interstitials) are shared pointers the owner may drop at any time; the
// network only keeps weak references, so events for a dropped handle are simply discarded.
#include <functional>
#include <memory>
#include <string>

namespace ads {

enum class AdPosition { Bottom, Top };

struct AdSize {
    int width = 320;
    int height = 50;

    // The standard phone banner, 320x50.
    static AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

enum class ShowResult { Failed, Skipped, Finished };

enum class InterstitialState {
    Empty,    // nothing loaded (also after a shown advert closed)
    Loading,  // a load is in flight
    Loaded,   // ready to show
    Showing,  // on screen until it closes
};

std::string ToString(AdPosition position);      // "bottom", "top"
std::string ToString(AdSize size);              // "320x50"
std::string ToString(ShowResult result);        // "failed", "skipped", "finished"
std::string ToString(InterstitialState state);  // "empty", "loading", "loaded", "showing"

// A banner advert at a fixed place on screen, created by BannerNetwork::CreateBanner. It shows
// once loaded unless hidden. After Destroy it is inert: further calls are ignored and pending
// events for it are dropped.
class BannerView {
public:
    virtual ~BannerView() = default;

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;

    // Requests an advert with a plain request (no targeting, no extras).
    virtual void LoadAd() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    virtual const std::string& unitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    // True once an advert has loaded; a later failed load keeps the previous advert.
    virtual bool loaded() const = 0;
    // True between Hide and Show.
    virtual bool hidden() const = 0;
    // On screen now: loaded, not hidden, not destroyed.
    virtual bool visible() const = 0;
    virtual bool destroyed() const = 0;
};

// A full-screen advert, created by BannerNetwork::CreateInterstitial. Each advert is shown once:
// after it closes the interstitial is empty again and needs a new LoadAd.
class Interstitial {
public:
    virtual ~Interstitial() = default;

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& error)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;

    // Requests an advert with a plain request; ignored unless the interstitial is empty.
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded advert; does nothing (and logs an error) when none is loaded.
    virtual void Show() = 0;

    virtual const std::string& unitId() const = 0;
    virtual InterstitialState state() const = 0;
};

class BannerNetwork {
public:
    virtual ~BannerNetwork() = default;

    // Starts the network; onComplete is called from a later Tick once it is ready.
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual bool initialized() const = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<Interstitial> CreateInterstitial(std::string unitId) = 0;
    // Advances the network by the real (unscaled) frame time and delivers due events.
    virtual void Tick(double realSeconds) = 0;
};

class VideoListener {
public:
    virtual ~VideoListener() = default;
    virtual void OnVideoReady(const std::string& placement) = 0;
    virtual void OnVideoStart(const std::string& placement) = 0;
    virtual void OnVideoError(const std::string& message) = 0;
    virtual void OnVideoFinish(const std::string& placement, ShowResult result) = 0;
};

class VideoNetwork {
public:
    virtual ~VideoNetwork() = default;

    // Listeners are not owned. A listener must be removed before it is destroyed; once removed
    // it gets no further events, not even ones already queued.
    virtual void AddListener(VideoListener* listener) = 0;
    virtual void RemoveListener(VideoListener* listener) = 0;

    virtual void Initialize(std::string gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    // Plays the video at a ready placement. Every Show ends in OnVideoFinish: a show that cannot
    // start reports OnVideoError and then OnVideoFinish(placement, Failed).
    virtual void Show(const std::string& placement) = 0;
    // Shows the network's own banner for a placement at the network's default banner position.
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner() = 0;
    // Advances the network by the real (unscaled) frame time and delivers due events.
    virtual void Tick(double realSeconds) = 0;
};

// The networks the game uses, one pair per world. Until something else is installed they are test
// networks with default scripts, which initialise and fill every request.
class Services {
public:
    static BannerNetwork& Banner();
    static VideoNetwork& Video();
    // Installs the given networks; a null one is replaced by a fresh default test network.
    // Handles created by a replaced network stay safe to use but do nothing any more.
    static void Use(std::unique_ptr<BannerNetwork> banner, std::unique_ptr<VideoNetwork> video);
    // Installs fresh default test networks.
    static void Reset();
    // Ticks both networks with the real frame time (the engine calls this once a frame).
    static void TickAll(double realSeconds);
    // Whether a person watches the adverts and closes them (the window; a scenario that leaves
    // adverts up). Only then does the game stand its time still behind a full-screen advert
    // and keep one back until a bullet-time shot has been seen; a headless run's adverts close
    // by themselves and the game keeps its own timetable. Off until set.
    static void SetWatched(bool watched);
    static bool Watched();
};

}  // namespace ads
