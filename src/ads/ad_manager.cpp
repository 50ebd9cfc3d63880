/*
 * Loads and shows banner, interstitial and video adverts through two networks, and holds the
 * game's time while a full-screen one is up. Awake settles which controller is kept and asks for
 * the first banner; Start switches to the second set of identifiers, begins listening to the video
 * network and loads both interstitials. A frame service then ticks the networks, whose events come
 * back through the handlers, and Update serves postponed interstitials and removes banners. An
 * interstitial request falls back from slot 1 to slot 2 to a video, while failed banners lead to
 * the video network's banner.
 */
#include "ads/ad_manager.h"

#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/bullet_time_camera.h"

using engine::Log;
using progress::Prefs;

namespace {

// Kept in the current engine world rather than in plain globals, so the kept controller and the
// banner 3 record belong to one world and do not carry over into another.
struct AdManagerStatics {
    engine::Ref<AdManager> instance;
    bool banner3Requested = false;
};

AdManagerStatics& Statics() { return engine::World::Current().Get<AdManagerStatics>(); }

}  // namespace

engine::Ref<AdManager>& AdManager::instance() { return Statics().instance; }

bool& AdManager::banner3Requested() { return Statics().banner3Requested; }

// Each forwarder tests the reference first, so an event that arrives after the controller has gone
// is dropped.
void AdManager::Listener::OnVideoReady(const std::string& placement) {
    if (owner_) owner_->OnVideoAdsReady(placement);
}
void AdManager::Listener::OnVideoStart(const std::string& placement) {
    if (owner_) owner_->OnVideoAdsDidStart(placement);
}
void AdManager::Listener::OnVideoError(const std::string& message) {
    if (owner_) owner_->OnVideoAdsDidError(message);
}
void AdManager::Listener::OnVideoFinish(const std::string& placement, ads::ShowResult result) {
    if (owner_) owner_->OnVideoAdsDidFinish(placement, result);
}

// Covers a controller that still listens when it is freed: the network holds a raw pointer to the
// listener, which must be withdrawn before listener_ releases it. After OnDestroy the flag is
// already false and nothing is removed twice.
AdManager::~AdManager() {
    if (listening_) ads::Services::Video().RemoveListener(listener_.get());
}

// A missing key counts as permission, so a fresh store allows adverts. The strings are compared
// exactly: only "false" in the first key, or "true" in either of the others, turns them off.
bool AdManager::AdsAllowed() {
    return Prefs::GetString("CanShowAds", "true") != "false" &&
           Prefs::GetString("noads", "false") != "true" &&
           Prefs::GetString("RateUsRemoveAds", "false") != "true";
}

void AdManager::Awake() {
    // The networks deliver their events from the frame loop; make sure they are ticked.
    engine::Engine::AddFrameService("ads", [](float realDt) {
        // The tick comes first, so a video that finishes in it has cleared videoUp_ before the
        // hold on time is decided in the same frame. The lambda captures no controller and looks
        // up the kept one each time, releasing the hold when there is none.
        ads::Services::TickAll(realDt);
        if (AdManager* kept = instance().get())
            kept->FollowFullScreen();
        else
            engine::Engine::HoldGameTime(kTimeHolder, false);
    });
    if (instance() && instance().get() != this) {
        // A later scene brought its own controller: the kept one stays, this one goes at the end
        // of the frame, before its first frame.
        engine::Destroy(&gameObject());
        RequestInterstitial(1);
        RequestInterstitial(2);
    } else {
        engine::DontDestroyOnLoad(&gameObject());
        instance() = this;
        // Runs before Start, so this request still carries the startup identifier.
        show_bannerView_1();
    }
    if (banner3Requested()) DestroyBanner3();
}

void AdManager::Start() {
    // Must precede the interstitial requests below, which read these fields when they are made.
    bannerView_1_android_ID = bannerView_2_android_ID = bannerView_3_android_ID = bannerUnit;
    interstitialAd_1_android_ID = interstitialUnit_1;
    interstitialAd_2_android_ID = interstitialUnit_2;
    videoTestAds = false;

    listener_ = std::make_unique<Listener>(this);
    ads::Services::Video().AddListener(listener_.get());
    listening_ = true;
    ads::Services::Video().Initialize(videoAds_ID, videoTestAds);
    showVideoNetworkAd();
    if (AdsAllowed()) {
        ads::Services::Banner().Initialize([] {});
        RequestInterstitial(1);
        RequestInterstitial(2);
    }
    showVideoNetworkAd();
}

void AdManager::Update() {
    // A duplicate waiting to be destroyed takes no part.
    if (instance().get() != this) return;
    if (interstitialWaiting_ && !sniper::BulletTimeCamera::AnyBusy()) {
        // Cleared before the call, which sets it again if it has to wait. If adverts were turned
        // off during the shot, the call returns at once and the request is dropped.
        interstitialWaiting_ = false;
        Log::Debug("ads: the bullet-time shot is over, the interstitial shows");
        show_interstitial();
    }
    if (!AdsAllowed()) RemoveBanners();
}

bool AdManager::fullScreenUp() const {
    for (const auto* slot : {&interstitial_1, &interstitial_2})
        if (*slot && (*slot)->state() == ads::InterstitialState::Showing) return true;
    return videoUp_;
}

void AdManager::FollowFullScreen() {
    // When the services are not watched the hold is released, even with an advert up.
    engine::Engine::HoldGameTime(kTimeHolder, ads::Services::Watched() && fullScreenUp());
}

void AdManager::RemoveBanners() {
    // An ad removal takes the banners off the screen at once, not at the next start.
    bool removed = false;
    for (auto* view : {&bannerView_1, &bannerView_2, &bannerView_3}) {
        if (!*view) continue;
        (*view)->Destroy();
        // Emptying the handle makes later calls skip it; Update comes here every frame while
        // adverts are off, yet the message is logged only when something was removed.
        view->reset();
        removed = true;
    }
    if (videoBannerShown_) {
        ads::Services::Video().HideBanner();
        videoBannerShown_ = false;
        removed = true;
    }
    if (removed) Log::Debug("ads: adverts are off, the banners are removed");
}

void AdManager::OnDestroy() {
    // Only the kept controller may release the hold: a discarded duplicate would otherwise restart
    // time under the kept one's advert.
    if (instance().get() == this) engine::Engine::HoldGameTime(kTimeHolder, false);
    if (listening_) {
        ads::Services::Video().RemoveListener(listener_.get());
        listening_ = false;
    }
    DestroyBanner3();
}

void AdManager::RequestInterstitial(int slot) {
    const std::string& unit = slot == 1 ? interstitialAd_1_android_ID : interstitialAd_2_android_ID;
    auto ad = ads::Services::Banner().CreateInterstitial(unit);
    // The callbacks hold a checked reference, not a bare this, because the advert may outlive the
    // controller.
    engine::Ref<AdManager> self(this);
    if (slot == 1) {
        ad->OnAdFailedToLoad = [self](const std::string&) {
            if (self) self->interstitial_1_FailedToLoad();
        };
        ad->OnAdClosed = [self] {
            if (self) self->interstitial_1_onAdClose();
        };
        interstitial_1 = ad;
    } else {
        ad->OnAdFailedToLoad = [self](const std::string&) {
            if (self) self->interstitial_2_FailedToLoad();
        };
        ad->OnAdClosed = [self] {
            if (self) self->interstitial_2_onAdClose();
        };
        interstitial_2 = ad;
    }
    // Loading comes last, so the handlers and the handle are in place whenever the result arrives.
    ad->LoadAd();
}

void AdManager::RequestBanner(int view) {
    ads::AdSize size = view == 2 ? ads::AdSize{300, 50} : ads::AdSize::Banner();
    const std::string& unit = view == 1   ? bannerView_1_android_ID
                              : view == 2 ? bannerView_2_android_ID
                                          : bannerView_3_android_ID;
    auto banner = ads::Services::Banner().CreateBanner(unit, size, ads::AdPosition::Bottom);
    engine::Ref<AdManager> self(this);
    if (view == 1) {
        banner->OnAdFailedToLoad = [self](const std::string&) {
            if (self) self->bannerView_1_FailedToLoad();
        };
        banner->OnAdLoaded = [self] {
            if (self) self->bannerView_1_OnAdLoaded();
        };
        bannerView_1 = banner;
    } else if (view == 2) {
        banner->OnAdFailedToLoad = [self](const std::string&) {
            if (self) self->bannerView_2_FailedToLoad();
        };
        banner->OnAdLoaded = [self] {
            if (self) self->bannerView_2_OnAdLoaded();
        };
        bannerView_2 = banner;
    } else {
        // View 3 gets no failure handler, so its failures never count towards the video banner
        // fallback.
        banner->OnAdLoaded = [self] {
            if (self) self->bannerView_3_OnAdLoaded();
        };
        bannerView_3 = banner;
        banner3Requested() = true;
    }
    banner->LoadAd();
}

void AdManager::show_interstitial() {
    if (!AdsAllowed()) return;
    // Asked for during a bullet-time shot (the mission's last kill, say): it shows once the
    // shot has ended, so the advert never covers it.
    if (ads::Services::Watched() && sniper::BulletTimeCamera::AnyBusy()) {
        if (!interstitialWaiting_)
            Log::Debug("ads: the interstitial waits for the bullet-time shot to end");
        // A single flag, so several requests during one shot lead to one interstitial.
        interstitialWaiting_ = true;
        return;
    }
    if (interstitial_1 && interstitial_1->IsLoaded()) {
        interstitial_1->Show();
        Log::Debug("imter 1");
    } else if (interstitial_2 && interstitial_2->IsLoaded()) {
        interstitial_2->Show();
        Log::Debug("imter 2");
    } else {
        showVideoNetworkAd();
    }
}

void AdManager::show_bannerView_1() {
    if (AdsAllowed()) RequestBanner(1);
}

void AdManager::HideBanner_1() {
    if (bannerView_1) bannerView_1->Hide();
}

void AdManager::ShowHiddenBanner_1() {
    if (bannerView_1) bannerView_1->Show();
}

void AdManager::show_bannerView_2() {
    if (AdsAllowed()) RequestBanner(2);
}

void AdManager::show_bannerView_3() {
    if (AdsAllowed()) RequestBanner(3);
}

void AdManager::showVideoNetworkAd() {
    if (AdsAllowed() && ads::Services::Video().IsReady(videoPlacement)) ShowVideo(videoPlacement);
}

// Skips the AdsAllowed check, so a player who has removed adverts can still watch one for coins.
void AdManager::showVideoNetworkRewardVideo() {
    if (ads::Services::Video().IsReady(rewardedPlacement)) ShowVideo(rewardedPlacement);
}

void AdManager::ShowVideo(const std::string& placement) {
    // Up from here until the network says the video finished (every show ends in a finish).
    if (listening_) videoUp_ = true;
    ads::Services::Video().Show(placement);
}

void AdManager::showVideoNetworkBanner() { StartCoroutine(ShowBannerWhenInitialized()); }

// Permission is checked once, then the network is polled every half second: ready after 1.2 s, it
// is noticed at 1.5 s. If adverts are turned off during the wait, the flag set at the end lets
// Update hide the banner again.
engine::Routine AdManager::ShowBannerWhenInitialized() {
    if (!AdsAllowed()) co_return;
    while (!ads::Services::Video().IsInitialized()) co_await engine::WaitForSeconds(0.5f);
    ads::Services::Video().ShowBanner(bannerPlacement);
    videoBannerShown_ = true;
}

void AdManager::DestroyBanner3() {
    // Only the request record is cleared: banner view 3 removes itself when it loads in the
    // rating-check scene, and elsewhere it stays up as asked.
    banner3Requested() = false;
}

// A closed interstitial is replaced at once by a new request for the same slot.
void AdManager::interstitial_1_onAdClose() { RequestInterstitial(1); }
void AdManager::interstitial_2_onAdClose() { RequestInterstitial(2); }
void AdManager::interstitial_1_FailedToLoad() {}
void AdManager::interstitial_2_FailedToLoad() {}

// Views 1 and 2 share one flag. The first failure is only recorded; the second, from either view,
// starts the video banner and clears the flag, so a third is merely recorded again. A successful
// load in between does not reset it.
void AdManager::BannerFallback() {
    if (!bannner_1_failed) {
        bannner_1_failed = true;
        return;
    }
    showVideoNetworkBanner();
    bannner_1_failed = false;
}

void AdManager::bannerView_1_FailedToLoad() { BannerFallback(); }
void AdManager::bannerView_2_FailedToLoad() { BannerFallback(); }
void AdManager::bannerView_1_OnAdLoaded() {}
void AdManager::bannerView_2_OnAdLoaded() {}

void AdManager::bannerView_3_OnAdLoaded() {
    // The scene is read when the load completes, not when the banner was requested.
    if (engine::SceneManager::GetActiveScene().buildIndex == game::kBridgeScene && bannerView_3)
        bannerView_3->Destroy();
}

void AdManager::OnVideoAdsReady(const std::string&) {}
void AdManager::OnVideoAdsDidStart(const std::string&) {}
void AdManager::OnVideoAdsDidError(const std::string&) {}

void AdManager::OnVideoAdsDidFinish(const std::string& placement, ads::ShowResult result) {
    // Cleared before the early return, for every placement and result: a skipped rewarded video
    // pays nothing but must still let time run. Watched to the end, it takes a balance of 1250 to
    // 1350 with the default reward.
    videoUp_ = false;
    if (placement != rewardedPlacement || result != ads::ShowResult::Finished) return;
    // A game decision: a rewarded video watched to the end pays out coins (the balance stops
    // at the integer limit rather than wrapping round to a debt).
    Prefs::AddInt(keys::kDeerTotalCoin, rewardedCoins);
    Log::Debug("rewarded video finished: +" + std::to_string(rewardedCoins) + " coins");
}
