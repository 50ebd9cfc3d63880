#pragma once
// Test scenes for the loading panels: the game's build list with placeholder scenes, a host scene
// that holds a hidden panel (rifle image, label, loader), an optional ad controller, and a banner
// network whose interstitials report the moment they are shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "presentation/gameoverloading_panel.h"
#include "presentation/loading_common.h"
#include "presentation/loading_manager.h"
#include "presentation/loading_script.h"
#include "presentation/menuloading.h"
#include "presentation/myloadingscreen.h"
#include "presentation/myloadingscript.h"

namespace loader_test {

using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::Log;
using engine::LogStream;
using engine::Ref;
using engine::SceneManager;
using engine::Text;

// One frame per fill period: every 0.1 s wait ends on the next frame.
inline constexpr float kFrame = 0.1f;
// The scene that holds the panel under test.
inline constexpr int kHost = 9;
// What the scene puts on the bar and the label before a loader touches them.
inline constexpr float kSceneFill = 0.5f;
inline constexpr const char* kSceneText = "Please wait";

// The game's scenes by index and name (placeholders), plus the host scene.
inline std::vector<engine::SceneEntry> BuildList(bool withMenu = true) {
    std::vector<engine::SceneEntry> list;
    const char* names[] = {"IntroCinematic", "Splash",   "RateCheck", "MainMenu",
                           "Big Buck 1",     "red stag", "Mission1",  "GameOver"};
    for (int i = 0; i < 8; ++i) {
        if (i == 3 && !withMenu) continue;
        std::string name = names[i];
        list.push_back({i, name, [name] { GameObject::Create(name); }});
    }
    list.push_back({kHost, "LoaderHost", [] { GameObject::Create("LoaderHost"); }});
    return list;
}

// The bar fills a held-switch loader shows, one per increment, in 32-bit floating point.
inline std::vector<float> ExpectedFills() {
    std::vector<float> fills;
    float fill = 0;
    while (fill < 1) {
        fill = std::min(fill + 0.01f, 1.0f);
        fills.push_back(fill);
    }
    return fills;
}

// Frames of `dt` that a wait of `seconds` of game time lasts: it ends on the first frame on which
// its time has passed.
inline int FramesFor(float seconds, float dt) {
    return static_cast<int>(std::ceil(static_cast<double>(seconds) / dt - 1e-4));
}

// A loading panel as a scene holds it: hidden, with a bar image and a label as children.
struct Panel {
    Ref<GameObject> root;
    Ref<Image> bar;
    Ref<Text> label;
    Ref<engine::Component> loader;

    void Show() const { root->SetActive(true); }
};

// Which settings a panel's loader gets.
struct Wiring {
    int loadvel = 4;
    bool bar = true;
    bool label = true;
};

inline void Wire(LoadingManager& l, Image* bar, Text* label, const Wiring&) {
    l.rifleImage = bar;
    l.loading_txt = label;
}
inline void Wire(myloadingscript& l, Image* bar, Text* label, const Wiring&) {
    l.rifleImage = bar;
    l.loading_txt = label;
}
inline void Wire(Menuloading& l, Image* bar, Text* label, const Wiring& w) {
    l.rifleImage = bar;
    l.loading_txt = label;
    l.loadvel = w.loadvel;
}
inline void Wire(Gameoverloading_panel& l, Image* bar, Text* label, const Wiring& w) {
    l.rifleImage = bar;
    l.loading_txt = label;
    l.loadvel = w.loadvel;
}
inline void Wire(LoadingScript& l, Image* bar, Text*, const Wiring&) { l.loadingbar = bar; }
inline void Wire(myloadingscreen& l, Image*, Text* label, const Wiring&) { l.loading_txt = label; }

// Builds a hidden panel carrying loader L in the active scene.
template <class L>
Panel Build(const Wiring& wiring = {}) {
    auto* root = GameObject::Create("LoadingPanel");
    root->SetActive(false);
    auto* bar = GameObject::Create("Rifle", root)->AddComponent<Image>();
    bar->SetFillAmount(kSceneFill);
    auto* label = GameObject::Create("Label", root)->AddComponent<Text>();
    label->text = kSceneText;
    auto* loader = root->AddComponent<L>();
    Wire(*loader, wiring.bar ? bar : nullptr, wiring.label ? label : nullptr, wiring);
    Engine::FlushAwake();
    return {root, bar, label, loader};
}

using Maker = std::function<Panel(const Wiring&)>;

// What an interstitial saw of the panel at the moment it was shown.
struct AdvertMoment {
    float fill = -1;
    bool loadRequested = false;
    std::size_t loaderRoutines = 0;
};

// Shared between the spy network and its interstitials, so that either may go first.
struct AdvertRecord {
    std::function<AdvertMoment()> look;
    std::vector<AdvertMoment> shown;
};

// An interstitial that loads at once, records the moment it is shown and closes at once.
class SpyInterstitial final : public ads::Interstitial {
public:
    SpyInterstitial(std::string unit, std::shared_ptr<AdvertRecord> record)
        : unit_(std::move(unit)), record_(std::move(record)) {}
    void LoadAd() override {
        if (state_ == ads::InterstitialState::Empty) state_ = ads::InterstitialState::Loaded;
    }
    bool IsLoaded() const override { return state_ == ads::InterstitialState::Loaded; }
    void Show() override {
        if (!IsLoaded()) return;
        record_->shown.push_back(record_->look ? record_->look() : AdvertMoment{});
        // Seen and gone at once: a full-screen advert left up would hold the game's time, and
        // these tests time the loaders, not the adverts.
        state_ = ads::InterstitialState::Empty;
    }
    const std::string& unitId() const override { return unit_; }
    ads::InterstitialState state() const override { return state_; }

private:
    std::string unit_;
    std::shared_ptr<AdvertRecord> record_;
    ads::InterstitialState state_ = ads::InterstitialState::Empty;
};

// The test banner network for banners, spy interstitials for the adverts the loaders ask for.
class SpyBannerNetwork final : public ads::BannerNetwork {
public:
    explicit SpyBannerNetwork(std::shared_ptr<AdvertRecord> record) : record_(std::move(record)) {}
    void Initialize(std::function<void()> onComplete) override {
        banners_.Initialize(std::move(onComplete));
    }
    bool initialized() const override { return banners_.initialized(); }
    std::shared_ptr<ads::BannerView> CreateBanner(std::string unitId, ads::AdSize size,
                                                  ads::AdPosition position) override {
        return banners_.CreateBanner(std::move(unitId), size, position);
    }
    std::shared_ptr<ads::Interstitial> CreateInterstitial(std::string unitId) override {
        return std::make_shared<SpyInterstitial>(std::move(unitId), record_);
    }
    void Tick(double realSeconds) override { banners_.Tick(realSeconds); }

private:
    ads::TestBannerNetwork banners_;
    std::shared_ptr<AdvertRecord> record_;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }

    // A fresh world on the host scene; each case of a table starts from here.
    void Restart(bool withMenu = true) {
        world_.emplace();
        Log::SetEcho(false);
        adverts = std::make_shared<AdvertRecord>();
        ads::TestVideoScript video;
        video.placements.clear();
        video.fillAnyPlacement = false;  // only the spy interstitials ever show
        ads::Services::Use(std::make_unique<SpyBannerNetwork>(adverts),
                           std::make_unique<ads::TestVideoNetwork>(video));
        SceneManager::SetBuildList(BuildList(withMenu));
        SceneManager::LoadScene(kHost);
        Engine::ApplySceneLoadNow();
    }

    // The ad controller, kept across scenes; it loads its interstitials on its first frame.
    void AddAdController() {
        GameObject::Create("AdController")->AddComponent<AdManager>();
        Engine::FlushAwake();
        Frames(1);
    }

    static void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Engine::Step(dt);
    }
    static int Active() { return SceneManager::GetActiveScene().buildIndex; }

    // Steps frames until the host scene is replaced; returns the frame (counted from 1) on which
    // it happened, or 0 when it did not within `limit` frames.
    static int FramesUntilSwitch(int limit, float dt = kFrame) {
        for (int frame = 1; frame <= limit; ++frame) {
            Engine::Step(dt);
            if (Active() != kHost) return frame;
        }
        return 0;
    }

    static std::vector<std::string> ErrorLines() {
        std::vector<std::string> out;
        for (const auto& line : Log::Lines())
            if (line.stream == LogStream::Error) out.push_back(line.text);
        return out;
    }

    std::optional<engine::World> world_;
    std::shared_ptr<AdvertRecord> adverts;
};

}  // namespace loader_test
