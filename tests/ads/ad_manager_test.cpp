// The ad controller against the scriptable test networks.
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/ad_services/test_network.h"
#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"

using namespace engine;

namespace {

// Runs an AdManager frame by frame against scripted banner and video networks and judges it by the
// calls they record, the adverts they show, the log and the game clock. Install hands a pair of
// networks to the ad services and keeps plain pointers to them; Boot then loads the scene that
// creates the controller, so a test with its own scripts must install them before it boots. Run
// steps the engine, which also ticks the networks. Tests that loop over cases call SetUp again for
// each one, which replaces the world and the networks, so pointers from the previous case must not
// be used afterwards.
class AdManagerTest : public ::testing::Test {
protected:
    // Optional so that SetUp can run more than once in a test: emplace destroys the old world
    // before it builds the next, and two never exist together.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        Install({}, {});
        // The networks are ticked as part of each frame, so a scripted load or close comes about
        // while Run steps the engine and needs no real waiting.
        Engine::AddFrameService("ads", [](float dt) { ads::Services::TickAll(dt); });
        // The first two scenes each create a controller, so going from one to the other brings a
        // duplicate. The third creates none and stands for the rating scene.
        SceneManager::SetBuildList({
            {0, "First", [] { GameObject::Create("Ads")->AddComponent<AdManager>(); }},
            {1, "Second", [] { GameObject::Create("Ads")->AddComponent<AdManager>(); }},
            {2, "RateCheck", [] { GameObject::Create("Bridge"); }},
        });
    }

    // The video network knows the controller's placements from the start.
    void Install(ads::TestBannerScript b, ads::TestVideoScript v) {
        // Replaces any placements the caller's script named. The script was passed by value, so
        // the caller's own copy stays as it was.
        v.placements = {"Interstitial_Android", "Rewarded_Android"};
        auto bn = std::make_unique<ads::TestBannerNetwork>(std::move(b));
        auto vn = std::make_unique<ads::TestVideoNetwork>(std::move(v));
        // The pointers have to be taken before the moves below, which leave both unique_ptrs null.
        // The services own the networks from then on, and another Install points these at the new
        // pair.
        banner = bn.get();
        video = vn.get();
        ads::Services::Use(std::move(bn), std::move(vn));
    }

    // Loads the first scene and runs `seconds` of frames.
    AdManager* Boot(float seconds = 1) {
        SceneManager::LoadScene(0);
        // LoadScene alone leaves the load for a later step; applying it here creates the
        // controller before the first frame is run.
        Engine::ApplySceneLoadNow();
        Run(seconds);
        return AdManager::instance().get();
    }
    static void Run(float seconds) {
        // The added half rounds to the nearest frame, so a product just under a whole number
        // doesn't lose one: 1.1 s gives 66 frames, 0.05 s gives 3 and 1/60 s exactly 1.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Engine::Step(1.0f / 60);
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
        // Searching backwards from position 0 can match only at the start of the string, which
        // makes this a prefix test. \"create\" therefore counts banners and interstitials alike,
        // where Has wants the whole call.
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
    }

    ads::TestBannerNetwork* banner = nullptr;
    ads::TestVideoNetwork* video = nullptr;
};

// The banner made along with the controller carries the startup identifier and is 320x50. The
// interstitials are requested once the first frame has changed the identifiers, so theirs have no
// startup suffix.
TEST_F(AdManagerTest, CreationBannerUsesStartupIdAndFirstFrameSwitchesIds) {
    auto* ad = Boot();
    ASSERT_NE(ad, nullptr);
    auto calls = banner->Calls();
    EXPECT_TRUE(Has(calls, "create banner banner-unit-startup 320x50 bottom"));
    EXPECT_TRUE(Has(calls, "init banner"));
    EXPECT_TRUE(Has(calls, "create interstitial interstitial-unit-1"));
    EXPECT_TRUE(Has(calls, "create interstitial interstitial-unit-2"));
    EXPECT_TRUE(Has(video->Calls(), "video init deerhunt-video-game test=false"));
    // A banner asked for by a button after the first frame uses the new identifier.
    ad->show_bannerView_2();
    EXPECT_TRUE(Has(banner->Calls(), "create banner banner-unit 300x50 bottom"));
}

TEST_F(AdManagerTest, InterstitialSlotOrder) {
    ads::TestVideoScript v;
    // Both networks close an advert after one second, so the 1.1 s run further down is long enough
    // for slot 1 to close and start loading again, but not to finish.
    v.autoCloseAfter = 1;
    ads::TestBannerScript b;
    b.autoCloseAfter = 1;
    Install(b, v);
    auto* ad = Boot(1);
    ASSERT_TRUE(ad->interstitial_1->IsLoaded() && ad->interstitial_2->IsLoaded());
    video->ClearCalls();

    ad->show_interstitial();
    EXPECT_TRUE(Log::Contains("imter 1"));
    Run(1.1f);  // closed: slot 1 is loading again
    ASSERT_FALSE(ad->interstitial_1->IsLoaded());
    Log::Clear();
    ad->show_interstitial();
    EXPECT_TRUE(Log::Contains("imter 2")) << "slot 2 serves while slot 1 reloads";
    Run(0.2f);
    EXPECT_EQ(banner->shownAdverts(),
              (std::vector<std::string>{"interstitial interstitial-unit-1",
                                        "interstitial interstitial-unit-2"}));
}

// With no fill for interstitials both slots stay empty, and the request goes on to the video
// network, whose placement has loaded during the second of Boot.
TEST_F(AdManagerTest, NeitherSlotLoadedFallsToTheInterstitialVideo) {
    ads::TestBannerScript b;
    b.interstitialFill = ads::FillRule::Never();
    Install(b, {});
    auto* ad = Boot(1);
    ASSERT_FALSE(ad->interstitial_1->IsLoaded() || ad->interstitial_2->IsLoaded());
    ad->show_interstitial();
    EXPECT_EQ(video->shownAdverts(), (std::vector<std::string>{"video Interstitial_Android"}));
    EXPECT_EQ(banner->shownCount(), 0);
}

TEST_F(AdManagerTest, BannerFallbackOnEverySecondFailure) {
    ads::TestBannerScript b;
    b.bannerFill = ads::FillRule::Never();
    Install(b, {});
    auto* ad = Boot(1);  // banner view 1 failed once
    EXPECT_TRUE(ad->bannner_1_failed);
    EXPECT_EQ(Count(video->Calls(), "video banner"), 0) << "one failure shows nothing";
    // The failure flag is shared by the banner views: view 1 set it during Boot, and the failure
    // of view 2 finds it set, clears it and asks for the video banner. A third failure would start
    // a new pair.
    ad->show_bannerView_2();
    Run(1);
    EXPECT_FALSE(ad->bannner_1_failed);
    EXPECT_TRUE(Has(video->Calls(), "video banner Banner_Android"));
}

TEST_F(AdManagerTest, BannerRoutinePollsWhileVideoNetworkNeverInitialises) {
    ads::TestVideoScript v;
    v.neverInitialize = true;
    Install({}, v);
    auto* ad = Boot(0.1f);
    ad->showVideoNetworkBanner();
    EXPECT_EQ(ad->runningRoutines(), 1u);
    // The routine waits on scaled time, so ten seconds of frames at scale 0 don't move it on. The
    // ten seconds at scale 1 then show that it neither gives up nor starts a second routine while
    // the network stays uninitialised.
    Time::SetTimeScale(0);
    Run(10);
    EXPECT_EQ(ad->runningRoutines(), 1u) << "still waiting, held by the frozen clock";
    Time::SetTimeScale(1);
    Run(10);
    EXPECT_EQ(ad->runningRoutines(), 1u);
    EXPECT_EQ(Count(video->Calls(), "video banner"), 0);
}

TEST_F(AdManagerTest, AdsForbiddenAtFirstFrameStayForbiddenForBanners) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Each key is enough by itself to forbid adverts. CanShowAds works the other way round from
    // the other two: \"false\" forbids there, while \"true\" does for them.
    for (auto [key, value] :
         {Case{"CanShowAds", "false"}, Case{"noads", "true"}, Case{"RateUsRemoveAds", "true"}}) {
        TearDown();
        SetUp();
        // Has to be stored before Boot, because the controller decides in its first frame whether
        // to start the banner network.
        progress::Prefs::SetString(key, value);
        auto* ad = Boot(1);
        auto calls = banner->Calls();
        EXPECT_FALSE(Has(calls, "init banner")) << key;
        EXPECT_EQ(Count(calls, "create"), 0) << key;
        EXPECT_TRUE(Has(video->Calls(), "video init deerhunt-video-game test=false"))
            << key << ": the video network is initialised all the same";
        ad->show_interstitial();
        Run(0.1f);
        EXPECT_EQ(video->shownCount(), 0) << key;
        // Allowed again later: no slots were ever requested, so only the video can serve.
        progress::Prefs::SetString(key, std::string(key) == "CanShowAds" ? "true" : "false");
        ad->show_interstitial();
        Run(0.1f);
        EXPECT_EQ(video->shownAdverts(), (std::vector<std::string>{"video Interstitial_Android"}))
            << key;
        EXPECT_EQ(banner->shownCount(), 0) << key;
    }
}

// A finished video pays 100 coins, so 50 becomes 150; a skipped or failed one pays nothing. From
// 2147483600 the full grant would pass 2147483647, so only 47 are added.
TEST_F(AdManagerTest, RewardedVideoIgnoresTheSwitchAndGrantsCoinsWhenFinished) {
    struct Case {
        ads::ShowResult result;
        int before;
        int coins;
    };
    for (auto [result, before, coins] :
         {Case{ads::ShowResult::Finished, 50, 150}, Case{ads::ShowResult::Skipped, 50, 50},
          Case{ads::ShowResult::Failed, 50, 50},
          // The grant stops at the integer limit instead of turning the balance negative.
          Case{ads::ShowResult::Finished, 2147483600, 2147483647}}) {
        TearDown();
        SetUp();
        ads::TestVideoScript v;
        v.showResult = result;
        v.autoCloseAfter = 1;
        Install({}, v);
        progress::Prefs::SetInt("DeerTotalcoin", before);
        // Adverts are forbidden here on purpose: the player asks for a rewarded video, and it must
        // play and pay all the same.
        progress::Prefs::SetString("CanShowAds", "false");
        auto* ad = Boot(0.1f);
        Run(1);  // the rewarded placement is ready after its load
        ad->showVideoNetworkRewardVideo();
        // Longer than the one second after which the script closes the video, since the result
        // arrives with the close.
        Run(1.5f);
        EXPECT_EQ(progress::Prefs::GetInt("DeerTotalcoin"), coins)
            << ads::ToString(result) << " from " << before;
    }
}

TEST_F(AdManagerTest, ASecondControllerIsRemovedAndTheFirstKept) {
    auto* first = Boot(1);
    // A Ref can be tested after the scene change to see whether the first controller still lives,
    // which the plain pointer cannot tell.
    Ref<AdManager> kept(first);
    banner->ClearCalls();
    SceneManager::LoadScene(1);
    Engine::Step(1.0f / 60);
    EXPECT_TRUE(kept);
    EXPECT_EQ(FindObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(AdManager::instance().get(), first);
    // The newcomer gets as far as requesting its two interstitials, still under the startup
    // identifiers, before it is removed. It makes no banner, and the video calls, which were not
    // cleared, still hold the one initialisation by the first controller.
    auto calls = banner->Calls();
    EXPECT_TRUE(Has(calls, "create interstitial interstitial-unit-1-startup"));
    EXPECT_TRUE(Has(calls, "create interstitial interstitial-unit-2-startup"));
    EXPECT_EQ(Count(calls, "create banner"), 0);
    EXPECT_EQ(Count(video->Calls(), "video init"), 1) << "the newcomer never had a first frame";
}

TEST_F(AdManagerTest, BannerThreeIsRemovedWhenItLoadsInTheRatingScene) {
    auto* ad = Boot(1);
    SceneManager::LoadScene(2);
    Engine::ApplySceneLoadNow();
    // The controller outlives the scene it came from, so `ad` may still be used here although the
    // rating scene creates none.
    ad->show_bannerView_3();
    EXPECT_TRUE(AdManager::banner3Requested());
    Run(1);
    // The view is destroyed on loading but the controller keeps its pointer, and the request flag
    // stays set until DestroyBanner3 clears it.
    ASSERT_NE(ad->bannerView_3, nullptr);
    EXPECT_TRUE(ad->bannerView_3->destroyed());
    ad->DestroyBanner3();
    EXPECT_FALSE(AdManager::banner3Requested());
}

}  // namespace

namespace {

// A target that any bullet kills, so that a shot at it is flown in bullet time.
class DoomedTarget : public sniper::HitReceiver {
public:
    bool WouldKill(const sniper::Bullet&, bool) const override { return true; }
};

TEST_F(AdManagerTest, AFullScreenAdvertHoldsGameTimeUntilItCloses) {
    struct Case {
        const char* name;
        bool interstitials;  // else the video network's interstitial video serves
    };
    for (const Case& c : {Case{"interstitial", true}, Case{"interstitial video", false}}) {
        TearDown();
        SetUp();
        ads::TestBannerScript b;
        if (!c.interstitials) b.interstitialFill = ads::FillRule::Never();
        Install(b, {});
        ads::Services::SetWatched(true);  // a person at the window closes it
        AdManager* ad = Boot(2);
        ASSERT_NE(ad, nullptr) << c.name;
        // A scale other than 1 tells a hold that keeps the game's scale from one that resets it to
        // normal on release.
        Time::SetTimeScale(0.5f);  // what the game set, bullet time say
        Run(0.1f);
        ad->show_interstitial();
        EXPECT_TRUE(ad->fullScreenUp()) << c.name;
        Run(0.1f);
        EXPECT_TRUE(Engine::GameTimeHeld()) << c.name;
        const double at = Time::time();
        // With the 0.1 s before it this reaches 4.1 s, short of the five at which the advert
        // closes. The 1.5 s run below takes it to 5.6 s, past the close.
        Run(4);
        EXPECT_EQ(Time::time(), at) << c.name << ": game time stands still behind it";
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << c.name;
        Run(1.5f);  // the test networks close an advert after five seconds
        EXPECT_FALSE(ad->fullScreenUp()) << c.name;
        EXPECT_FALSE(Engine::GameTimeHeld()) << c.name;
        const double released = Time::time();
        Run(1);
        // One second of frames at scale 0.5 is half a second of game time. The tolerance of 0.02
        // allows for about two such frames at the edges.
        EXPECT_NEAR(Time::time() - released, 0.5, 0.02) << c.name << ": at the scale it had";
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << c.name;
        Time::SetTimeScale(1);
    }
}

TEST_F(AdManagerTest, UnwatchedAdvertsCloseByThemselvesAndTheGameKeepsItsTimetable) {
    // Headless, nobody closes an advert: the test network's closes by itself and game time
    // runs on behind it, so the game's own waits keep their length.
    AdManager* ad = Boot(2);
    ASSERT_NE(ad, nullptr);
    Run(0.1f);
    ad->show_interstitial();
    EXPECT_TRUE(ad->fullScreenUp());
    EXPECT_TRUE(engine::Log::Contains("imter 1"));
    const double at = Time::time();
    Run(1);
    EXPECT_FALSE(Engine::GameTimeHeld());
    EXPECT_NEAR(Time::time() - at, 1.0, 0.02);
}

TEST_F(AdManagerTest, AnInterstitialAskedDuringABulletTimeShotShowsOnceTheShotIsOver) {
    ads::Services::SetWatched(true);
    AdManager* ad = Boot(2);
    ASSERT_NE(ad, nullptr);
    // The smallest rig that can fly a bullet-time shot: a gun, its handler, a camera to aim with,
    // the follow camera and a target 60 units along z. The handler's gun list and camera are
    // filled in by hand.
    auto* player = GameObject::Create("Player");
    auto* eyes = GameObject::Create("Eyes", player);
    auto* camera = eyes->AddComponent<Camera>();
    auto* guns = player->AddComponent<sniper::GunHandler>();
    auto* gunObject = GameObject::Create("Gun", player);
    guns->guns.emplace_back(gunObject->AddComponent<sniper::Gun>());
    guns->camera = camera;
    auto* follow = player->AddComponent<sniper::BulletTimeCamera>();
    auto* target = GameObject::Create("Target");
    target->transform().SetPosition({0, 0, 60});
    target->AddComponent<BoxCollider>()->size = {1, 1, 1};
    target->AddComponent<DoomedTarget>();
    Engine::FlushAwake();
    Run(0.1f);

    ASSERT_TRUE(guns->Fire());
    ASSERT_TRUE(follow->busy());
    ad->show_interstitial();
    EXPECT_FALSE(ad->fullScreenUp()) << "not over the shot";
    EXPECT_TRUE(ad->interstitialWaiting());
    EXPECT_TRUE(Log::Contains("ads: the interstitial waits for the bullet-time shot to end"));
    int frames = 0;
    // The limit of 600 frames, ten seconds, makes a shot that never ends fail the check after the
    // loop instead of hanging the test.
    while (follow->busy() && frames < 600) {
        EXPECT_FALSE(banner->showing()) << "frame " << frames;
        Engine::Step(1.0f / 60);
        ++frames;
    }
    EXPECT_TRUE(guns->lastShot().delivered);
    EXPECT_FALSE(follow->busy());
    Run(0.05f);
    EXPECT_TRUE(banner->showing()) << "shown as soon as the shot is over";
    EXPECT_TRUE(Log::Contains("imter 1"));
    EXPECT_FALSE(ad->interstitialWaiting());
}

TEST_F(AdManagerTest, AnAdRemovalTakesTheBannerAwayAtOnce) {
    struct Case {
        const char* key;
        const char* value;
    };
    for (const Case& c :
         {Case{"noads", "true"}, Case{"RateUsRemoveAds", "true"}, Case{"CanShowAds", "false"}}) {
        TearDown();
        SetUp();
        AdManager* ad = Boot(2);
        ASSERT_NE(ad, nullptr) << c.key;
        // Goes through the `banner` member at each call, and counts views that are shown rather
        // than views that exist, since a hidden one would still be listed.
        auto visible = [this] {
            int n = 0;
            for (const auto& view : banner->Banners()) n += view->visible() ? 1 : 0;
            return n;
        };
        ASSERT_EQ(visible(), 1) << c.key;
        progress::Prefs::SetString(c.key, c.value);
        // Exactly one frame, so a removal that waited for a later poll or a scene change would
        // fail here.
        Run(1.0f / 60);
        EXPECT_EQ(visible(), 0) << c.key << ": the banner goes in the same frame";
        EXPECT_EQ(ad->bannerView_1, nullptr) << c.key;
        EXPECT_TRUE(Has(banner->Calls(), "destroy banner banner-unit-startup")) << c.key;
        // Asks for the banner outright and leaves a second for it to load, which shows that the
        // stored choice also stops new requests.
        ad->show_bannerView_1();
        Run(1);
        EXPECT_EQ(visible(), 0) << c.key << ": and none comes back";
    }
}

}  // namespace
