// The game's screens as a player sees them, from the built game's own screenshots: the main
// menu's buttons with their captions at their rects, the title taking the splash's place after
// the touch, and the armoury's gun cards each with its own gun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/png.h"
#include "desktop_fixture.h"
#include "game_run_fixture.h"

namespace {

using desktop::Picture;
using desktop_test::Describe;
using desktop_test::Near;

// Pixels in the rectangle within `tolerance` of the colour on every channel.
int PixelsNear(const Picture& p, int x0, int y0, int w, int h, int r, int g, int b, int tolerance) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (Near(p.At(x, y), r, g, b, tolerance)) ++n;
    return n;
}

// How far apart two colours are on their most different channel.
int Difference(Picture::Pixel a, Picture::Pixel b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class MenuScreenTest : public desktop_test::GameRunTest {
protected:
    const char* Scenario() const override { return "load MainMenu\nwait 3\n"; }
};

// The menu's captions are wheat coloured (245, 222, 166).
constexpr int kWheat[3] = {245, 222, 166};

TEST_F(MenuScreenTest, TheMainButtonsAndTheirCaptionsAreDrawnAtTheirRects) {
    ASSERT_EQ(Run({"--screenshot-at", "2.5", Path("menu.png")}), 0) << err;
    const Picture p = Load("menu.png");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    struct Button {
        const char* name;
        int x, y, w, h;
    };
    const Button buttons[] = {
        {"BigBuckWorld", 100, 170, 320, 220},  {"RedStagWorld", 480, 170, 320, 220},
        {"ReinDeerWorld", 860, 170, 320, 220}, {"Armoury", 100, 420, 240, 80},
        {"SlowMotion", 380, 420, 240, 80},     {"Volume", 660, 420, 240, 80},
        {"RateUs", 60, 620, 200, 70},          {"StorePage", 300, 620, 200, 70},
        {"MoreGames", 540, 620, 200, 70},      {"Leaderboard", 780, 620, 200, 70},
        {"Share", 1020, 620, 200, 70},
    };
    for (const Button& b : buttons) {
        const int midY = b.y + b.h / 2;
        // The face just inside the rect stands apart from the backdrop just outside it.
        const auto face = p.At(b.x + 6, midY), outside = p.At(b.x - 6, midY);
        EXPECT_GT(Difference(face, outside), 6)
            << b.name << ": face " << Describe(face) << ", backdrop " << Describe(outside);
        // Its caption in the middle band of the face, nothing of it at the face's left edge.
        EXPECT_GT(
            PixelsNear(p, b.x + 10, midY - 18, b.w - 20, 36, kWheat[0], kWheat[1], kWheat[2], 30),
            30)
            << b.name << " caption";
        EXPECT_EQ(PixelsNear(p, b.x + 3, b.y + 3, 8, b.h - 6, kWheat[0], kWheat[1], kWheat[2], 30),
                  0)
            << b.name << " left of its caption";
    }
}

class TitleScreenTest : public desktop_test::GameRunTest {
protected:
    // The prompt and the full-screen touch come up at 6.4 s; the touch at 7 s starts the title.
    const char* Scenario() const override {
        return "load Splash\nwait 7\nclick 0.5 0.5\nwait 5.5\n";
    }
};

TEST_F(TitleScreenTest, TheTitleTakesTheLogosPlaceAfterTheTouch) {
    ASSERT_EQ(Run({"--screenshot-at", "6.9", Path("splash.png"), "--screenshot-at", "12",
                   Path("title.png")}),
              0)
        << err;
    struct Case {
        const char* name;
        const char* file;
        bool title;  // the title's cream text fills its rect (240, 60) 800x170
        bool logo;   // the maker's orange logo fills its rect (540, 120) 200x200
    };
    for (const Case& c : {Case{"before the touch", "splash.png", false, true},
                          Case{"after the touch", "title.png", true, false}}) {
        const Picture p = Load(c.file);
        ASSERT_EQ(p.width, 1280) << c.name;
        const int cream = PixelsNear(p, 240, 60, 800, 170, 250, 235, 199, 30);
        const int orange = PixelsNear(p, 540, 120, 200, 200, 219, 128, 51, 20);
        if (c.title)
            EXPECT_GT(cream, 3000) << c.name;
        else
            EXPECT_LT(cream, 300) << c.name;
        if (c.logo)
            EXPECT_GT(orange, 5000) << c.name;
        else
            EXPECT_LT(orange, 50) << c.name;
    }
}

class MenuPanelsScreenTest : public desktop_test::GameRunTest {
protected:
    // The level select of world 1 with three missions won, the gun panel with the dragnov
    // carried, then the settings panel.
    const char* Scenario() const override {
        return "set-int openworldcompleted 3\nset-int DeerTotalcoin 1250\n"
               "set-string GunTwoBuyed true\nset-string GunSelectThree true\n"
               "load MainMenu\nwait 0.5\nclick 0.2031 0.3889\nwait 1\n"
               "click 0.1094 0.9097\nclick 0.1719 0.6389\nwait 1\n"
               "click 0.875 0.75\nclick 0.1719 0.7708\nwait 1\n";
    }
};

TEST_F(MenuPanelsScreenTest, TicksCardFiguresAndTheChosenSettingsAreDrawn) {
    ASSERT_EQ(Run({"--screenshot-at", "1.2", Path("levels.png"), "--screenshot-at", "2.2",
                   Path("store.png"), "--screenshot-at", "3.2", Path("settings.png")}),
              0)
        << err;
    // The tick (green, 115 230 89) on the top right corner of each won mission's button.
    const Picture levels = Load("levels.png");
    for (int k = 0; k < 5; ++k) {
        const int x = 140 + 210 * k + 180 - 30, y = 190 - 20;
        const int green = PixelsNear(levels, x, y, 48, 48, 115, 230, 89, 40);
        if (k < 3)
            EXPECT_GT(green, 60) << "mission " << k + 1;
        else
            EXPECT_EQ(green, 0) << "mission " << k + 1;
    }
    // Each card's four figure lines in wheat; the CARRIED badge (gold, 250 199 64) only on the
    // dragnov's card.
    const Picture store = Load("store.png");
    for (int slot = 0; slot < 6; ++slot) {
        const int x = 30 + 205 * slot;
        EXPECT_GT(PixelsNear(store, x + 6, 110 + 148, 183, 92, kWheat[0], kWheat[1], kWheat[2], 40),
                  300)
            << "figures of card " << slot;
        const int gold = PixelsNear(store, x + 40, 110 + 48, 115, 26, 250, 199, 64, 30);
        if (slot == 2)
            EXPECT_GT(gold, 1000) << "card " << slot;
        else
            EXPECT_LT(gold, 20) << "card " << slot;
    }
    // The choice in force has the brighter plate: OFF of INVERT MOUSE Y, WINDOW of DISPLAY.
    const Picture panel = Load("settings.png");
    for (int row : {1, 5}) {
        const int y = 118 + 62 * row + 40;  // below the captions, inside the plates
        const auto chosen = panel.At(700, y), other = panel.At(915, y);
        EXPECT_GT(chosen.g, other.g + 20)
            << "row " << row << ": " << Describe(chosen) << " " << Describe(other);
    }
}

class ArmouryScreenTest : public desktop_test::GameRunTest {
protected:
    // Into the armoury by its button on the main screen.
    const char* Scenario() const override {
        return "load MainMenu\nwait 1\nclick 0.172 0.639\nwait 1\n";
    }
};

// Each gun's card shows that gun's own silhouette: dark shapes on a light plate, different on
// every card.
TEST_F(ArmouryScreenTest, EachGunCardShowsItsOwnGun) {
    ASSERT_EQ(Run({"--screenshot-at", "1.8", Path("armoury.png")}), 0) << err;
    const Picture p = Load("armoury.png");
    ASSERT_EQ(p.width, 1280);
    // The picture on card k: {42 + 205 k, 188, 171, 64} on the reference screen.
    auto at = [](int card, int x, int y) { return std::pair{42 + 205 * card + x, 188 + y}; };
    for (int card = 0; card < 6; ++card) {
        int light = 0, dark = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 171; ++x) {
                const auto [px, py] = at(card, x, y);
                const auto c = p.At(px, py);
                const int v = (c.r + c.g + c.b) / 3;
                light += v > 150 ? 1 : 0;
                dark += v < 110 ? 1 : 0;
            }
        EXPECT_GT(light, 171 * 64 / 3) << "card " << card << ": the plate";
        EXPECT_GT(dark, 171 * 64 / 20) << "card " << card << ": the gun on it";
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            int differ = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 171; ++x) {
                    const auto [ax, ay] = at(a, x, y);
                    const auto [bx, by] = at(b, x, y);
                    differ += Difference(p.At(ax, ay), p.At(bx, by)) > 40 ? 1 : 0;
                }
            EXPECT_GT(differ, 171 * 64 / 30) << "cards " << a << " and " << b << " differ";
        }
}

}  // namespace
