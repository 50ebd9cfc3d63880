#pragma once
// Shared set-up for the HUD, results-screen and scenery tests, each in a fresh world (an empty
// store): test advert networks, and helpers to step game time and to count advert requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_manager.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

namespace hud_test {

inline constexpr float kFrame = 1.0f / 60;

class HudTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    // A world of its own with a quiet log and test advert networks the test can reach.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        auto bn = std::make_unique<ads::TestBannerNetwork>();
        auto vn = std::make_unique<ads::TestVideoNetwork>();
        banner = bn.get();
        video = vn.get();
        ads::Services::Use(std::move(bn), std::move(vn));
        engine::Engine::AddFrameService("ads", [](float dt) { ads::Services::TickAll(dt); });
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    // Steps until `t` seconds of real time have passed since the world was made.
    static void RunUntil(double t) {
        while (engine::Time::realtimeSinceStartup() + kFrame / 2 < t) engine::Engine::Step(kFrame);
    }

    // The ad controller, kept across scenes as at start-up, with both interstitials loaded.
    AdManager* BootAdController() {
        auto* ads = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
        engine::Engine::FlushAwake();
        Seconds(1);
        if (!ads->interstitial_1 || !ads->interstitial_1->IsLoaded())
            ADD_FAILURE() << "the test network should have filled interstitial 1";
        banner->ClearCalls();
        video->ClearCalls();
        engine::Log::Clear();
        return ads;
    }
    // Interstitial requests that reached the networks: once both interstitials are loaded,
    // every request ends in a show call on one of them, or on the video network.
    int AdvertRequests() const {
        auto starts = [](const std::vector<std::string>& calls, std::string_view prefix) {
            return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) {
                return c.rfind(prefix, 0) == 0;
            }));
        };
        return starts(banner->Calls(), "show interstitial") +
               starts(video->Calls(), "video show Interstitial_Android");
    }

    static bool HasLine(engine::LogStream stream, std::string_view exact) {
        for (const auto& line : engine::Log::Lines())
            if (line.stream == stream && line.text == exact) return true;
        return false;
    }
    static int CountLines(std::string_view part) {
        int n = 0;
        for (const auto& line : engine::Log::Lines())
            if (line.text.find(part) != std::string::npos) ++n;
        return n;
    }

    ads::TestBannerNetwork* banner = nullptr;
    ads::TestVideoNetwork* video = nullptr;
};

}  // namespace hud_test
