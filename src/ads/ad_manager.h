#pragma once
// The ad controller: the game's single point of contact with the banner network and the video
// network. One controller lives for the whole run, across scene changes; other scenes find it
// among the loaded objects and ask it for an interstitial.
//
// The game knows the controller as `_AdManager`; a name that begins with an underscore and a
// capital letter is reserved to the implementation in C++, so the class is AdManager and keeps
// the game's name in kSceneName (its object in the scenes is "AdManager"). Its field and handler
// names (`bannner_1_failed`, `show_interstitial`, ...) are the ones the scenes know: kept on
// purpose.
#include <memory>
#include <string>

#include "platform/ad_services/ad_services.h"
#include "platform/engine/engine.h"

class AdManager : public engine::Component {
public:
    static constexpr const char* kSceneName = "_AdManager";

    // The controller that lives across scenes; empty until the first one of the world is created.
    static engine::Ref<AdManager>& instance();
    // Records that banner view 3 was requested in this world; cleared by DestroyBanner3.
    static bool& banner3Requested();

    // Identifiers in use. The construction-time set serves the requests made at creation; the
    // first frame replaces it with the second set below.
    std::string bannerView_1_android_ID = "banner-unit-startup";
    std::string bannerView_2_android_ID = "banner-unit-startup";
    std::string bannerView_3_android_ID = "banner-unit-startup";
    std::string interstitialAd_1_android_ID = "interstitial-unit-1-startup";
    std::string interstitialAd_2_android_ID = "interstitial-unit-2-startup";
    std::string videoAds_ID = "deerhunt-video-game";
    bool videoTestAds = false;
    std::string videoPlacement = "Interstitial_Android";
    std::string rewardedPlacement = "Rewarded_Android";
    std::string bannerPlacement = "Banner_Android";

    // The second set of identifiers, taken at the first frame.
    std::string bannerUnit = "banner-unit";
    std::string interstitialUnit_1 = "interstitial-unit-1";
    std::string interstitialUnit_2 = "interstitial-unit-2";

    // Coins granted for a rewarded video watched to the end.
    int rewardedCoins = 100;

    // Handles; empty until requested.
    std::shared_ptr<ads::BannerView> bannerView_1, bannerView_2, bannerView_3;
    std::shared_ptr<ads::Interstitial> interstitial_1, interstitial_2;
    bool bannner_1_failed = false;

    ~AdManager() override;
    void Awake() override;
    void Start() override;
    // Serves an interstitial that waited for a bullet-time shot to end, and takes the banners
    // away as soon as ads are no longer allowed (an ad removal bought or earned).
    void Update() override;
    void OnDestroy() override;

    // Name under which a full-screen advert holds the game's time (engine::Engine::HoldGameTime).
    static constexpr const char* kTimeHolder = "full-screen advert";
    // A full-screen advert shown through this controller is up now.
    bool fullScreenUp() const;
    // An interstitial was asked for during a bullet-time shot and waits for the shot to end.
    bool interstitialWaiting() const { return interstitialWaiting_; }

    // Whether adverts may be shown: "CanShowAds" is not "false" and no ad removal was bought or
    // earned ("noads", "RateUsRemoveAds").
    static bool AdsAllowed();

    void show_interstitial();
    void show_bannerView_1();
    void HideBanner_1();
    void ShowHiddenBanner_1();
    void show_bannerView_2();
    void show_bannerView_3();
    void showVideoNetworkAd();
    void showVideoNetworkRewardVideo();
    void showVideoNetworkBanner();
    void DestroyBanner3();

    // Banner network callbacks.
    void interstitial_1_onAdClose();
    void interstitial_2_onAdClose();
    void interstitial_1_FailedToLoad();
    void interstitial_2_FailedToLoad();
    void bannerView_1_FailedToLoad();
    void bannerView_2_FailedToLoad();
    void bannerView_1_OnAdLoaded();
    void bannerView_2_OnAdLoaded();
    void bannerView_3_OnAdLoaded();

    // Video network listener callbacks.
    void OnVideoAdsReady(const std::string& placement);
    void OnVideoAdsDidStart(const std::string& placement);
    void OnVideoAdsDidError(const std::string& message);
    void OnVideoAdsDidFinish(const std::string& placement, ads::ShowResult result);

    engine::Routine ShowBannerWhenInitialized();

private:
    // Forwards the video network's events to the controller while it is alive.
    class Listener : public ads::VideoListener {
    public:
        explicit Listener(AdManager* owner) : owner_(owner) {}
        void OnVideoReady(const std::string& placement) override;
        void OnVideoStart(const std::string& placement) override;
        void OnVideoError(const std::string& message) override;
        void OnVideoFinish(const std::string& placement, ads::ShowResult result) override;

    private:
        engine::Ref<AdManager> owner_;
    };
    void RequestInterstitial(int slot);
    void RequestBanner(int view);
    void BannerFallback();
    void ShowVideo(const std::string& placement);
    // Holds game time exactly while a full-screen advert is up (run after the networks' tick).
    void FollowFullScreen();
    void RemoveBanners();
    std::unique_ptr<Listener> listener_;
    bool listening_ = false;
    bool interstitialWaiting_ = false;
    bool videoUp_ = false;  // from a video's show to its finish
    bool videoBannerShown_ = false;
};
