#pragma once
// A fixture for tests that draw: one offscreen 1280x720 view for the whole test program (made
// on first use; a view of whichever world is current), and for each test its fresh world (a
// memory store) with the game's build list.
// Without an OpenGL 3.3 context the tests are skipped with a message.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/advert_overlay.h"
#include "desktop/front_end.h"
#include "desktop/png.h"
#include "platform/ad_services/ad_services.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "scenes/build_list.h"

namespace desktop_test {

// The view lives until the process ends and is never torn down: Mesa's EGL keeps a few bytes
// after its last context goes (a bare SDL program shows the same), which the sanitizer build's
// leak check would blame on the test.
inline desktop::FrontEnd* SharedView() {
    static desktop::FrontEnd* view = [] {
        auto v = std::make_unique<desktop::FrontEnd>();
        if (!v->Open({desktop::WindowMode::Offscreen, 1280, 720, false})) v.reset();
        return v.release();
    }();
    return view;
}

class DrawingTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        view = SharedView();
        if (!view) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (offscreen driver)";
        // A world of its own, a quiet log and the game's build list.
        world_.emplace();
        engine::Log::SetEcho(false);
        scenes::Install();
        // Leftovers of an earlier test's pointer: the view forgets them by a move off screen.
        SDL_Event leave{};
        leave.type = SDL_WINDOWEVENT;
        leave.window.event = SDL_WINDOWEVENT_LEAVE;
        view->HandleEvent(leave);
    }

    // One frame as the window runs it: events, the frame's input, the step.
    void Frame(float dt = 1.0f / 60) {
        view->PumpEvents();
        view->BeginFrame(dt);
        engine::Engine::Step(dt);
        view->AfterStep();
    }
    desktop::Picture Shot() {
        view->Draw();
        desktop::Picture p = view->ReadPixels();
        view->Present();
        return p;
    }

    desktop::FrontEnd* view = nullptr;
};

// An interstitial of the test banner network loaded and shown now, left up until it is closed
// (a person closes adverts in the window).
inline std::shared_ptr<ads::Interstitial> ShowTestInterstitial(ads::TestBannerNetwork& network) {
    desktop::AdvertOverlay::LetThePlayerClose();
    auto advert = network.CreateInterstitial("unit-test");
    network.Initialize([] {});
    advert->LoadAd();
    for (int i = 0; i < 60 && advert->state() != ads::InterstitialState::Loaded; ++i)
        network.Tick(1.0 / 60);
    advert->Show();
    network.Tick(0);
    return advert;
}

// Colours compared with a tolerance, as blending and rounding leave them.
inline bool Near(desktop::Picture::Pixel p, int r, int g, int b, int tolerance = 12) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

inline std::string Describe(desktop::Picture::Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

// Pixels in the rectangle brighter than `level` on every channel (text drawn in white).
inline int BrightPixels(const desktop::Picture& p, int x0, int y0, int w, int h, int level = 200) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto c = p.At(x, y);
            if (c.r > level && c.g > level && c.b > level) ++n;
        }
    return n;
}

}  // namespace desktop_test
