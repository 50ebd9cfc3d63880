// The world's advert networks facade: default networks, installing others, and ticking both.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_services/ad_services.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace ads {
namespace {

using engine::Log;

// Keeps only the names of placements reported ready; the other three events are dropped because
// the test just asks whether a ready event arrived.
class Listener : public VideoListener {
public:
    void OnVideoReady(const std::string& placement) override { ready.push_back(placement); }
    void OnVideoStart(const std::string&) override {}
    void OnVideoError(const std::string&) override {}
    void OnVideoFinish(const std::string&, ShowResult) override {}
    std::vector<std::string> ready;
};

class ServicesTest : public ::testing::Test {
protected:
    // Built anew for each test in SetUp, and destroyed with the fixture, so after the locals of
    // the test body.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }
};

TEST_F(ServicesTest, DefaultNetworksAreTestNetworksThatFill) {
    ASSERT_NE(dynamic_cast<TestBannerNetwork*>(&Services::Banner()), nullptr);
    ASSERT_NE(dynamic_cast<TestVideoNetwork*>(&Services::Video()), nullptr);

    bool initialised = false;
    Services::Banner().Initialize([&] { initialised = true; });
    // A tick of zero length is enough to complete the default initialisation.
    Services::TickAll(0);
    ASSERT_TRUE(initialised);
    auto banner = Services::Banner().CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto interstitial = Services::Banner().CreateInterstitial("i");
    banner->LoadAd();
    interstitial->LoadAd();

    Listener listener;
    Services::Video().AddListener(&listener);
    Services::Video().Initialize("1234", true);
    // Ten ticks of 0.1 add up to one second, enough for the banner, the interstitial and the video
    // placement to load.
    for (int i = 0; i < 10; ++i) Services::TickAll(0.1);
    EXPECT_TRUE(banner->loaded());
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_TRUE(Services::Video().IsReady("video"));
    EXPECT_FALSE(listener.ready.empty());
    // The network holds a raw pointer to a stack object and outlives this function body, so the
    // listener is taken off before it goes out of scope.
    Services::Video().RemoveListener(&listener);
}

TEST_F(ServicesTest, InstalledNetworksAreUsedAndTickedTogether) {
    TestBannerScript bannerScript;
    bannerScript.bannerFill = FillRule::Never();
    auto banner = std::make_unique<TestBannerNetwork>(bannerScript);
    auto video = std::make_unique<TestVideoNetwork>();
    // Taken before the moves below, which leave both unique_ptrs null; the addresses stay valid
    // because ownership only changes hands.
    TestBannerNetwork* bannerRaw = banner.get();
    TestVideoNetwork* videoRaw = video.get();
    Services::Use(std::move(banner), std::move(video));
    EXPECT_EQ(&Services::Banner(), bannerRaw);
    EXPECT_EQ(&Services::Video(), videoRaw);

    Services::TickAll(0.25);
    Services::TickAll(0.5);
    EXPECT_DOUBLE_EQ(bannerRaw->now(), 0.75);
    EXPECT_DOUBLE_EQ(videoRaw->now(), 0.75);
}

TEST_F(ServicesTest, NullOrResetInstallsFreshDefaults) {
    Services::Use(std::make_unique<TestBannerNetwork>(), nullptr);
    // This handle deliberately outlives the network that made it.
    auto handle = Services::Banner().CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);

    Services::Use(nullptr, nullptr);
    auto* fresh = dynamic_cast<TestBannerNetwork*>(&Services::Banner());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Calls().empty()) << "the old network was kept";

    handle->LoadAd();  // its network is gone: refused, no crash
    EXPECT_TRUE(Log::Contains("its ad network is gone"));
    Services::TickAll(1);
    EXPECT_FALSE(handle->loaded());
}

TEST_F(ServicesTest, ReplacingTheNetworksFromACallbackDuringTickAllIsSafe) {
    Services::Banner().Initialize(nullptr);
    Services::TickAll(0);
    auto banner = Services::Banner().CreateBanner("b", AdSize::Banner(), AdPosition::Bottom);
    auto other = Services::Banner().CreateBanner("other", AdSize::Banner(), AdPosition::Top);
    bool otherLoaded = false;
    // Resets the networks while TickAll is still on the stack and the load of `other` is due in
    // the same tick. `banner` asks first, so its callback runs first.
    banner->OnAdLoaded = [] { Services::Reset(); };
    other->OnAdLoaded = [&] { otherLoaded = true; };
    banner->LoadAd();
    other->LoadAd();
    Services::TickAll(0.5);
    // The reference form of dynamic_cast throws on a wrong type instead of giving null.
    auto& fresh = dynamic_cast<TestBannerNetwork&>(Services::Banner());
    EXPECT_TRUE(fresh.Calls().empty()) << "the network was not replaced";
    EXPECT_FALSE(otherLoaded) << "a replaced network kept delivering";
    Services::TickAll(0.5);  // the fresh network ticks normally
    // The clock reads 0.5, not 1.0: the tick in which the replacement happened does not count for
    // the new network.
    EXPECT_DOUBLE_EQ(fresh.now(), 0.5);
}

}  // namespace
}  // namespace ads
