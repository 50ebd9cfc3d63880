// The larger UI pictures as the window draws them: the slow-motion ring showing its fill
// clockwise from the top, the slow-motion tint deepening towards the edges, and the loading bar's
// frame, track and fill; and which image hides everything drawn before it.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/ui_renderer.h"
#include "desktop_fixture.h"
#include "platform/engine/ui.h"

namespace {

using desktop::Picture;
using desktop_test::Describe;
using desktop_test::Near;
using engine::GameObject;

class UiArtTest : public desktop_test::DrawingTest {
protected:
    // A dark grey floor and one picture over it.
    engine::Image* Screen(const char* sprite, engine::Rect rect,
                          engine::Color color = {1, 1, 1, 1}) {
        GameObject* root = GameObject::Create("Screen");
        auto* floor = root->AddComponent<engine::Image>();
        floor->rect = {0, 0, 1280, 720};
        floor->color = {0.2f, 0.2f, 0.2f, 1};  // (51, 51, 51)
        auto* image = GameObject::Create("Picture", root)->AddComponent<engine::Image>();
        image->rect = rect;
        image->sprite = sprite;
        image->color = color;
        engine::Engine::FlushAwake();
        return image;
    }
};

TEST_F(UiArtTest, TheSlowMotionRingShowsItsFillClockwiseFromTheTop) {
    // The ring's middle line runs 190 pixels round (640, 360).
    engine::Image* ring = Screen("slowmo_ring", {440, 160, 400, 400});
    auto lit = [](const Picture& p, float degrees) {
        const float a = degrees * 3.14159265f / 180;
        const auto c = p.At(static_cast<int>(std::lround(640 + 190 * std::sin(a))),
                            static_cast<int>(std::lround(360 - 190 * std::cos(a))));
        return c.b > 200 && c.r > 150;  // the ring's light lavender, far from the grey floor
    };
    struct Case {
        float fill;
        bool at[8];  // lit at 20, 65, 110, 155, 200, 245, 290 and 335 degrees
    };
    for (const Case& c : {Case{1, {true, true, true, true, true, true, true, true}},
                          Case{0.5f, {true, true, true, true, false, false, false, false}},
                          Case{0.25f, {true, true, false, false, false, false, false, false}},
                          Case{0, {false, false, false, false, false, false, false, false}}}) {
        ring->SetFillAmount(c.fill);
        Frame();
        const Picture p = Shot();
        for (int i = 0; i < 8; ++i) {
            const float degrees = 20 + 45 * static_cast<float>(i);
            EXPECT_EQ(lit(p, degrees), c.at[i]) << "fill " << c.fill << " at " << degrees;
        }
        // Its dim track runs all the way round, darker than the floor.
        const auto track = p.At(640 - 190, 360);
        if (!c.at[6]) {
            EXPECT_LT(track.r, 51) << "fill " << c.fill << " " << Describe(track);
        }
    }
}

TEST_F(UiArtTest, TheSlowMotionTintDeepensTowardsTheEdges) {
    Screen("slowmo_vignette", {0, 0, 1280, 720}, {0.42f, 0.55f, 1.0f, 0.13f});
    Frame();
    const Picture p = Shot();
    const auto middle = p.At(640, 360), edge = p.At(640, 8), corner = p.At(6, 6);
    // The middle takes a light blue wash over the grey, the corner is sunk in dark blue.
    EXPECT_GT(middle.b, middle.r + 8) << Describe(middle);
    EXPECT_GT(middle.r, 40) << Describe(middle);
    EXPECT_LT(edge.r + edge.g, middle.r + middle.g) << Describe(edge) << " " << Describe(middle);
    EXPECT_LT(corner.r + corner.g, edge.r + edge.g) << Describe(corner) << " " << Describe(edge);
    EXPECT_LT(corner.r, 35) << Describe(corner);
}

TEST_F(UiArtTest, TheLoadingBarHasAFrameATrackAndAFillFromTheLeft) {
    engine::Image* bar = Screen("loadcard_bar", {140, 300, 1000, 40});
    bar->SetFillAmount(0.4f);
    Frame();
    const Picture p = Shot();
    EXPECT_TRUE(Near(p.At(640, 300), 245, 224, 168, 20)) << "frame " << Describe(p.At(640, 300));
    EXPECT_TRUE(Near(p.At(900, 320), 15, 13, 10, 12)) << "track " << Describe(p.At(900, 320));
    const auto fill = p.At(300, 322);
    EXPECT_TRUE(fill.r > 150 && fill.g > 110 && fill.b < 120) << "fill " << Describe(fill);
    int end = 0;
    for (int x = 140; x < 1140; ++x) {
        const auto c = p.At(x, 322);
        if (c.r > 150 && c.g > 110 && c.b < 120) end = x;
    }
    EXPECT_NEAR(end, 140 + 400, 8) << "the fill ends at its share of the track";
}

}  // namespace

namespace {

// Only an opaque plain image over the whole screen hides what was drawn before it, so only such
// an image lets the renderer skip drawing what lies under it.
TEST(UiCover, OnlyAnOpaquePlainImageOverTheWholeScreenCoversIt) {
    struct Case {
        const char* name;
        engine::Rect rect;
        float alpha, fill;
        const char* sprite;
        bool covers;
    };
    const Case cases[] = {
        {"a loading card's base", {0, 0, 1280, 720}, 1, 1, "", true},
        {"larger than the screen", {-10, -10, 1300, 740}, 1, 1, "", true},
        {"see-through", {0, 0, 1280, 720}, 0.99f, 1, "", false},
        {"a picture, round-cornered or shaped", {0, 0, 1280, 720}, 1, 1, "backdrop", false},
        {"short of the bottom", {0, 0, 1280, 719}, 1, 1, "", false},
        {"a filling bar", {0, 0, 1280, 720}, 1, 0.5f, "", false},
    };
    for (const Case& c : cases) {
        auto* image = GameObject::Create(c.name)->AddComponent<engine::Image>();
        image->rect = c.rect;
        image->color = {0.1f, 0.1f, 0.1f, c.alpha};
        image->sprite = c.sprite;
        image->SetFillAmount(c.fill);
        EXPECT_EQ(desktop::CoversTheScreen(*image), c.covers) << c.name;
    }
    auto* text = GameObject::Create("Text")->AddComponent<engine::Text>();
    text->rect = {0, 0, 1280, 720};
    EXPECT_FALSE(desktop::CoversTheScreen(*text));
}

}  // namespace
