// The splash and title as the game builds them: the tweens move what is drawn, the full-screen
// touch starts the title, and the load panel leads to the rating check.
#include "scenes/splash_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "presentation/company_name.h"
#include "presentation/loading_manager.h"
#include "presentation/logo_aniamtion.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

// Plays the splash and title scene against the engine's real clock and checks what is drawn, what
// a touch does and when the scene hands over. SetUp loads the scene, RunTo steps frames up to a
// given second, and Touch acts as the player's tap. The tap takes effect once the full-screen
// button is there, between 6.5 and 6.7 s; it shows the title, whose load panel later leads to the
// next scene. The order of RunTo and Touch therefore decides what a check sees.
class SplashSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Load(scenes::kSplashIndex);
    }
    // The time is absolute, counted from the world's start and not from the call, so a second
    // already passed runs no frame. Real time ignores the time scale, so the title's slow-down
    // does not stretch these waits. The 1e-6 margin keeps a rounding error in the summed frames
    // from costing an extra frame.
    static void RunTo(double realSeconds) {
        while (engine::Time::realtimeSinceStartup() < realSeconds - 1e-6)
            engine::Engine::Step(kFrame);
    }
    // EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a
    // value; hence the null checks after them.
    static engine::Rect RectOf(const char* path) {
        GameObject* g = At(path);
        EXPECT_NE(g, nullptr) << path;
        auto* w = g ? g->GetComponent<engine::Widget>() : nullptr;
        EXPECT_NE(w, nullptr) << path;
        return w ? w->rect : engine::Rect{};
    }
    static bool Touch() { return engine::ui::Click(0.5f, 0.5f) != nullptr; }
};

TEST_F(SplashSceneTest, HoldsTheSplashAndTheHiddenTitle) {
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kSplashName);
    auto* splash = At("Splash")->GetComponent<CompanyName>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->logo && splash->comanyName && splash->eclipse && splash->line &&
                splash->line2 && splash->touchIndicater && splash->TouchScreenbtn &&
                splash->gameLogo);
    EXPECT_TRUE(splash->logosound && splash->logosound2 && splash->eclipsesound &&
                splash->line1sound);
    EXPECT_EQ(At("Splash/comanyName")->GetComponent<engine::Text>()->text, scenes::kStudioName);
    for (const char* hidden : {"Splash/gameLogo", "Splash/touchIndicater", "Splash/TouchScreenbtn",
                               "Splash/gameLogo/Loadpanel"})
        EXPECT_FALSE(At(hidden)->activeInHierarchy()) << hidden;
    auto* title = At("Splash/gameLogo")->GetComponent<LogoAniamtion>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->title && title->guns && title->year && title->extra && title->star &&
                title->FireSprinkle && title->FireSprinkle1 && title->FireSprinkle2 &&
                title->Loadpanel);
    auto* loader = At("Splash/gameLogo/Loadpanel")->GetComponent<LoadingManager>();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->rifleImage && loader->loading_txt);
}

// The tweens move and size the rectangles the window draws.
TEST_F(SplashSceneTest, TweensMoveWhatIsDrawn) {
    struct Case {
        const char* name;
        double at;
        const char* path;
        engine::Rect expected;
    };
    // Sizes change about a fixed centre: the logo goes from 160 wide at x 560 to 200 wide at x
    // 540, both centred on x 640, and the eclipse opens from no width at 640 to 240 at 520. Starts
    // at y 790 and 775 lie below the 720 pixel screen.
    const Case cases[] = {
        {"logo below the screen", 0, "Splash/logo", {560, 790, 160, 160}},
        {"logo risen", 0.8, "Splash/logo", {560, 140, 160, 160}},
        {"logo full size", 2.6, "Splash/logo", {540, 120, 200, 200}},
        {"name below the screen", 0, "Splash/comanyName", {340, 775, 600, 70}},
        {"name risen under the logo", 4.0, "Splash/comanyName", {340, 375, 600, 70}},
        {"eclipse without width", 3.5, "Splash/eclipse", {640, 100, 0, 240}},
        {"eclipse round behind the logo", 4.2, "Splash/eclipse", {520, 100, 240, 240}},
        {"line grown", 5.7, "Splash/line", {390, 362, 500, 4}},
        {"second line grown", 6.2, "Splash/line2", {390, 454, 500, 4}},
    };
    for (const Case& c : cases) {
        // A new world sets the clock back to 0. The times do not ascend, so without it the case at
        // 0 that follows the one at 2.6 s would run no frame and look at a later state.
        SetUp();
        RunTo(c.at);
        const engine::Rect r = RectOf(c.path);
        EXPECT_NEAR(r.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 0.01f) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 0.01f) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 0.01f) << c.name;
    }
}

TEST_F(SplashSceneTest, TheTouchShowsTheTitleOverTheSplash) {
    RunTo(6.5);
    EXPECT_FALSE(Touch()) << "the button is not there yet";
    EXPECT_FALSE(At("Splash/gameLogo")->activeInHierarchy());
    RunTo(6.7);
    EXPECT_TRUE(Touch());
    EXPECT_TRUE(At("Splash/gameLogo")->activeInHierarchy());

    // Two seconds later the title is on screen, drawn over every splash piece.
    RunTo(8.7);
    auto* title = At("Splash/gameLogo/title")->GetComponent<engine::Text>();
    EXPECT_TRUE(title->shown());
    EXPECT_EQ(title->text, "DEER HUNT");
    const auto order = engine::ui::DrawOrder();
    const auto pos = [&](const engine::Widget* w) {
        return std::find(order.begin(), order.end(), w) - order.begin();
    };
    EXPECT_GT(pos(title), pos(At("Splash/logo")->GetComponent<engine::Image>()));
    EXPECT_GT(pos(title), pos(At("Splash/comanyName")->GetComponent<engine::Text>()));
    // Scaled in from three times its size to its place.
    RunTo(6.7 + 3.4);
    EXPECT_NEAR(title->rect.x, 240, 0.01f);
    EXPECT_NEAR(title->rect.width, 800, 0.01f);
    // The title began near 6.7 s and its slow-down lasts from 1.2 to 3.2 s after that, about 7.9
    // to 9.9 s, so at 10.1 s the scale is back to 1.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The title's slow-down holds the prompt's blink at a tenth of its speed; after it the blink is
// back at full speed.
TEST_F(SplashSceneTest, TheTitlesSlowDownSlowsTheBlinkTenfold) {
    auto* prompt = At("Splash/touchIndicater")->GetComponent<engine::Text>();
    // Steps one frame and returns how far the alpha moved; fabs makes it work whether the blink is
    // fading in or out.
    auto perFrame = [&] {
        const float before = prompt->color.a;
        engine::Engine::Step(kFrame);
        return std::fabs(prompt->color.a - before);
    };
    // The alpha crosses its range of 1 in one half period, so a frame at full speed moves it by
    // the frame's share of that time.
    const float full = kFrame / CompanyName::kBlinkHalfPeriod;
    RunTo(8.0);
    EXPECT_NEAR(perFrame(), full, 1e-4f) << "before the touch";
    ASSERT_TRUE(Touch());
    RunTo(10.2);  // the title started at 8.0: its slow-down runs from 9.2 to 11.2 s
    EXPECT_EQ(engine::Time::timeScale(), LogoAniamtion::kSlowTimeScale);
    EXPECT_NEAR(perFrame(), full / 10, 1e-5f) << "during the slow-down";
    RunTo(11.7);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_NEAR(perFrame(), full, 1e-4f) << "after it";
}

// No piece drawn on the screen takes a click, so the full-screen button gets every touch,
// before and after the title shows.
TEST_F(SplashSceneTest, EveryPieceLetsTheTouchThrough) {
    for (double at : {7.0, 12.0}) {
        RunTo(at);
        // Both times belong to one run: the click at 12 s comes before the pieces are listed, so
        // the second pass sees the title shown.
        if (at > 10) engine::ui::Click(0.5f, 0.5f);
        int pieces = 0;
        for (engine::Widget* w : engine::ui::DrawOrder()) {
            if (dynamic_cast<engine::Button*>(w)) continue;
            ++pieces;
            EXPECT_FALSE(w->raycastTarget) << w->gameObject().Path() << " at " << at;
        }
        // An empty draw order would let the loop pass without checking a piece; this count rules
        // that out.
        EXPECT_GT(pieces, 5) << at;
    }
    EXPECT_EQ(engine::ui::ButtonAt(640, 360),
              At("Splash/TouchScreenbtn")->GetComponent<engine::Button>());
}

TEST_F(SplashSceneTest, TheLoadPanelLeadsToTheRatingCheck) {
    RunTo(7);
    ASSERT_TRUE(Touch());
    // The title starts on the next frame; its load panel shows 9.9 s later.
    RunTo(7 + kFrame + 9.85);
    EXPECT_FALSE(At("Splash/gameLogo/Loadpanel")->activeInHierarchy());
    RunTo(7 + kFrame + 9.95);
    EXPECT_TRUE(At("Splash/gameLogo/Loadpanel")->activeInHierarchy());
    // The panel shows at about 16.9 s. The switch must come between 10.0 and 10.3 s after that, so
    // between 26.9 and 27.2 s on the clock.
    RunTo(7 + 9.9 + 10.0);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, scenes::kSplashIndex)
        << "the bar holds the switch back";
    RunTo(7 + 9.9 + 10.3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SplashSceneTest, WithoutATouchTheSplashWaits) {
    RunTo(60);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, scenes::kSplashIndex);
    // A load requested but not yet applied would leave the active scene unchanged, so the pending
    // state is checked as well.
    EXPECT_FALSE(engine::SceneManager::LoadPending());
    EXPECT_TRUE(At("Splash/touchIndicater")->activeInHierarchy());
}

}  // namespace
}  // namespace scenes_test
