// The UI as the window draws it, read back from the offscreen view: widgets at their rects,
// texts inside them, the looks of a button, fills and sliders, letterboxing, adverts.
#include <gtest/gtest.h>

#include "desktop/advert_overlay.h"
#include "desktop/screen_fit.h"
#include "desktop_fixture.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/ui.h"
#include "scenes/ui_builders.h"

namespace {

using desktop::Picture;
using desktop_test::BrightPixels;
using desktop_test::Describe;
using desktop_test::Near;
using engine::GameObject;

class UiPixelsTest : public desktop_test::DrawingTest {
protected:
    // A screen of its own: a backdrop, a captioned button and a label.
    void BuildScreen() {
        GameObject* root = GameObject::Create("Screen");
        auto* backdrop = root->AddComponent<engine::Image>();
        backdrop->rect = {0, 0, 1280, 720};
        backdrop->color = {0.1f, 0.1f, 0.5f, 1};  // (26, 26, 128)
        button = scenes::ButtonAt(root, "Play", {100, 100, 300, 120}, [this] { ++presses; });
        scenes::Label(root, "Title", {700, 300, 400, 80}, "Deer Hunt", 40);
        engine::Engine::FlushAwake();
    }
    engine::Button* button = nullptr;
    int presses = 0;
};

TEST_F(UiPixelsTest, AButtonAndItsTextAreDrawnAtTheirRects) {
    BuildScreen();
    Frame();
    const Picture p = Shot();
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    // The button's face just inside its rim, and the backdrop just outside the rect.
    EXPECT_TRUE(Near(p.At(110, 160), 51, 97, 61)) << Describe(p.At(110, 160));
    EXPECT_TRUE(Near(p.At(390, 115), 51, 97, 61)) << Describe(p.At(390, 115));
    for (auto [x, y] : {std::pair{95, 160}, {405, 160}, {250, 95}, {250, 225}})
        EXPECT_TRUE(Near(p.At(x, y), 26, 26, 128)) << x << "," << y << " " << Describe(p.At(x, y));
    // Its caption: white text in the middle of the button, none near its edges.
    EXPECT_GT(BrightPixels(p, 180, 130, 140, 60), 100);
    EXPECT_EQ(BrightPixels(p, 104, 104, 40, 112), 0);
    // The label's text inside its rect, nothing of it outside.
    EXPECT_GT(BrightPixels(p, 700, 300, 400, 80), 200);
    EXPECT_EQ(BrightPixels(p, 700, 200, 400, 90), 0);
}

TEST_F(UiPixelsTest, AButtonShowsHoverPressedAndUnpressableLooks) {
    BuildScreen();
    struct Case {
        const char* name;
        bool hover, hold, interactable;
        int r, g, b;  // the face's colour
    };
    const Case cases[] = {
        {"normal", false, false, true, 51, 97, 61},
        {"hover", true, false, true, 77, 133, 84},
        {"pressed", true, true, true, 31, 61, 38},
        {"unpressable", true, false, false, 104, 102, 96},
    };
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = c.hover ? 250 : 1000;
        e.motion.y = c.hover ? 160 : 600;
        SDL_PushEvent(&e);
        if (c.hold) {
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.button = SDL_BUTTON_LEFT;
            down.button.x = 250;
            down.button.y = 160;
            SDL_PushEvent(&down);
        }
        Frame();
        const Picture p = Shot();
        EXPECT_TRUE(Near(p.At(110, 160), c.r, c.g, c.b))
            << c.name << " " << Describe(p.At(110, 160));
        if (c.hold) {  // let go off the button: no press
            SDL_Event up{};
            up.type = SDL_MOUSEBUTTONUP;
            up.button.button = SDL_BUTTON_LEFT;
            up.button.x = 1000;
            up.button.y = 600;
            SDL_PushEvent(&up);
            Frame();
        }
    }
    EXPECT_EQ(presses, 0);
}

TEST_F(UiPixelsTest, FilledImagesAndSlidersShowTheirShare) {
    GameObject* root = GameObject::Create("Screen");
    engine::Image* bar = scenes::FilledImage(root, "Bar", {100, 100, 1000, 60}, "loading_bar");
    auto* slider = GameObject::Create("Zoom", root)->AddComponent<engine::Slider>();
    slider->rect = {100, 400, 1000, 40};
    engine::Engine::FlushAwake();
    // The rightmost column of the bar's row in its fill colour (0.35, 0.7, 0.3).
    auto filledTo = [](const Picture& p) {
        int last = -1;
        for (int x = 100; x < 1100; ++x)
            if (Near(p.At(x, 130), 89, 178, 77, 20)) last = x;
        return last;
    };
    struct Case {
        float fill;
        int fromX, toX;  // where the fill must end
    };
    for (const Case& c :
         {Case{0, -1, -1}, Case{0.25f, 340, 352}, Case{0.5f, 590, 602}, Case{1, 1090, 1100}}) {
        bar->SetFillAmount(c.fill);
        slider->SetValue(c.fill);
        Frame();
        const Picture p = Shot();
        const int end = filledTo(p);
        EXPECT_GE(end, c.fromX) << "fill " << c.fill;
        EXPECT_LE(end, c.toX) << "fill " << c.fill;
        // The slider's knob (light) sits at its value along the track.
        const int knobX = 100 + static_cast<int>(c.fill * 1000);
        EXPECT_GT(p.At(std::clamp(knobX, 105, 1095), 420).r, 200) << "slider at " << c.fill;
    }
}

// Only a button's icon names what it does: a decorative sprite, and a button with its own text,
// show no caption, whatever their sprite is called.
TEST_F(UiPixelsTest, OnlyAButtonsIconShowsItsSpritesName) {
    struct Case {
        const char* name;
        const char* sprite;
        bool button;   // the image belongs to a button
        bool ownText;  // the object carries its own (empty) text
        bool caption;  // white caption pixels expected in the middle
    };
    const Case cases[] = {
        {"a backdrop", "Backdrop", false, false, false},
        {"a flame", "FireSprinkle2", false, false, false},
        {"a title ribbon", "title", false, false, false},
        {"an unknown name", "somethingelse", false, false, false},
        {"a button's icon", "hud_zoom", true, false, true},
        {"a button with its own text", "hud_zoom", true, true, false},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        GameObject* root = GameObject::Create("Screen");
        auto* floor = root->AddComponent<engine::Image>();
        floor->rect = {0, 0, 1280, 720};
        floor->color = {0.1f, 0.1f, 0.5f, 1};
        GameObject* g = GameObject::Create("Piece", root);
        auto* image = g->AddComponent<engine::Image>();
        image->rect = {440, 200, 400, 320};
        image->sprite = c.sprite;
        image->color = {0.2f, 0.3f, 0.6f, 1};  // dark, so only a caption is bright
        if (c.button) g->AddComponent<engine::Button>()->rect = image->rect;
        if (c.ownText) g->AddComponent<engine::Text>()->rect = image->rect;
        engine::Engine::FlushAwake();
        Frame();
        const int bright = BrightPixels(Shot(), 480, 330, 320, 60);
        if (c.caption)
            EXPECT_GT(bright, 100) << c.name;
        else
            EXPECT_EQ(bright, 0) << c.name;
    }
}

TEST_F(UiPixelsTest, TheReferenceScreenFitsAnyWindowKeepingItsAspect) {
    struct Case {
        const char* name;
        int w, h;
        float scale, x, y;
    };
    const Case cases[] = {
        {"same size", 1280, 720, 1, 0, 0},
        {"larger, same shape", 1920, 1080, 1.5f, 0, 0},
        {"taller: bars above and below", 1280, 1024, 1, 0, 152},
        {"wider: bars at the sides", 2000, 720, 1, 360, 0},
        {"no size: one pixel", 0, 0, 1.0f / 1280, 0, (1 - 720.0f / 1280) / 2},
    };
    for (const Case& c : cases) {
        const auto fit = desktop::ScreenFit::For(c.w, c.h);
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.name;
        EXPECT_NEAR(fit.offsetX, c.x, 1e-3) << c.name;
        EXPECT_NEAR(fit.offsetY, c.y, 1e-3) << c.name;
        const engine::Rect r = fit.ToWindow({640, 360, 10, 10});
        float x = 0, y = 0;
        fit.ToReference(r.x, r.y, x, y);
        EXPECT_NEAR(x, 640, 1e-3) << c.name;
        EXPECT_NEAR(y, 360, 1e-3) << c.name;
    }
    const auto tall = desktop::ScreenFit::For(1280, 1024);
    EXPECT_FALSE(tall.OnScreen(640, 100)) << "on the bar above";
    EXPECT_TRUE(tall.OnScreen(640, 200));
}

TEST_F(UiPixelsTest, ATallerWindowShowsTheUiScaledWithBarsAndMapsClicksBack) {
    BuildScreen();
    desktop::FrontEnd tall;  // 640x480: half scale, 60 pixel bars above and below
    ASSERT_TRUE(tall.Open({desktop::WindowMode::Offscreen, 640, 480, false}));
    tall.Draw();
    const Picture p = tall.ReadPixels();
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    // The button's rect (100, 100) 300x120 lands at (50, 110) 150x60.
    EXPECT_TRUE(Near(p.At(54, 140), 51, 97, 61)) << Describe(p.At(54, 140));
    EXPECT_TRUE(Near(p.At(196, 114), 51, 97, 61)) << Describe(p.At(196, 114));
    EXPECT_TRUE(Near(p.At(46, 140), 26, 26, 128)) << Describe(p.At(46, 140));
    EXPECT_TRUE(Near(p.At(120, 174), 26, 26, 128)) << Describe(p.At(120, 174));
    EXPECT_GT(BrightPixels(p, 90, 125, 70, 30), 20) << "its caption, at half size";
    // The backdrop covers the reference screen only: the bars keep the 3D view's clear colour.
    EXPECT_FALSE(Near(p.At(320, 30), 26, 26, 128)) << Describe(p.At(320, 30));
    EXPECT_TRUE(Near(p.At(320, 70), 26, 26, 128)) << Describe(p.At(320, 70));

    for (int y : {140, 30}) {  // on the button, then on the bar above it
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 120;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        tall.PumpEvents();
        engine::Engine::Step(1.0f / 60);
    }
    EXPECT_EQ(presses, 1);
    tall.Close();
}

TEST_F(UiPixelsTest, AShownAdvertCoversTheScreenAndOffersItsCloseButtonAfterFiveSeconds) {
    BuildScreen();
    auto* network = dynamic_cast<ads::TestBannerNetwork*>(&ads::Services::Banner());
    ASSERT_NE(network, nullptr);
    auto advert = desktop_test::ShowTestInterstitial(*network);
    ASSERT_TRUE(desktop::AdvertOverlay::Shown().has_value());

    auto click = [&](int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        Frame();
    };
    // Up for a second: the whole screen is the advert, the button under it takes no click.
    network->Tick(1);
    Picture p = Shot();
    EXPECT_TRUE(Near(p.At(30, 42), 255, 219, 77, 20))
        << "its ADVERT tag " << Describe(p.At(30, 42));
    EXPECT_FALSE(Near(p.At(260, 170), 51, 97, 61))
        << "the button is covered " << Describe(p.At(260, 170));
    EXPECT_FALSE(desktop::AdvertOverlay::CloseOffered());
    click(250, 160);
    click(1200, 60);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(desktop::AdvertOverlay::Shown().has_value()) << "no close button yet";

    // After five seconds the close button is drawn and closes it.
    network->Tick(4.5);
    ASSERT_TRUE(desktop::AdvertOverlay::CloseOffered());
    p = Shot();
    EXPECT_TRUE(Near(p.At(1160, 50), 230, 230, 230)) << Describe(p.At(1160, 50));
    click(1200, 60);
    network->Tick(0.01);
    EXPECT_FALSE(desktop::AdvertOverlay::Shown().has_value());
    p = Shot();
    EXPECT_TRUE(Near(p.At(110, 160), 51, 97, 61))
        << "the screen again " << Describe(p.At(110, 160));
}

}  // namespace
