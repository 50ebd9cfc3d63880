// `deerhunt --script FILE --screenshot-at SECONDS FILE.png`, run as the player would: the PNGs
// are decoded and their pixels show the results screen's buttons with their captions and the
// loading bar filling up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "desktop_fixture.h"
#include "game_run_fixture.h"

namespace {

using desktop::Picture;
using desktop_test::Describe;
using desktop_test::Near;

// The results screen after a lost mission; its Next button then fills the loading bar for
// more than ten seconds, once the interstitial it asks for has held the game for five.
constexpr const char* kScenario = R"(load 0
wait 1
set-int NextMissionNum 1
load 7
wait 15
press Results/Entrance/Next
wait 10
expect-scene 7
)";

class ScreenshotTest : public desktop_test::GameRunTest {
protected:
    const char* Scenario() const override { return kScenario; }
};

TEST_F(ScreenshotTest, TheResultsButtonsAndTheirTextAreDrawnAtTheirRects) {
    ASSERT_EQ(Run({"--screenshot-at", "10", Path("results.png")}), 0) << err;
    EXPECT_NE(err.find("desktop: screenshot at 10 s written to"), std::string::npos) << err;
    const Picture p = Load("results.png");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    // Each button is an icon on a disc of its own colour with its caption, in wheat, under it.
    struct Button {
        const char* name;
        int x, y, side;  // the icon's square
        int r, g, b;     // its disc's face
    };
    for (const Button& b :
         {Button{"Menu", 72, 22, 76, 133, 89, 46}, Button{"Freecoin", 1132, 22, 76, 184, 56, 41},
          Button{"Restart", 292, 550, 76, 209, 117, 31}, Button{"Rate", 472, 550, 76, 51, 102, 179},
          Button{"More", 652, 550, 76, 117, 71, 158}, Button{"Next", 912, 584, 96, 56, 148, 66},
          Button{"Fb", 1130, 596, 76, 36, 128, 143}}) {
        const int midY = b.y + b.side / 2;
        const auto face = p.At(b.x + b.side * 12 / 100, midY);
        EXPECT_TRUE(Near(face, b.r, b.g, b.b, 16)) << b.name << " face " << Describe(face);
        EXPECT_FALSE(Near(p.At(b.x - 3, midY), b.r, b.g, b.b, 16)) << b.name << " ends at its disc";
        // The pictogram: pixels far from the face's colour in the middle of the disc.
        int icon = 0;
        for (int y = b.y + b.side / 4; y < b.y + b.side * 3 / 4; ++y)
            for (int x = b.x + b.side / 4; x < b.x + b.side * 3 / 4; ++x)
                if (!Near(p.At(x, y), b.r, b.g, b.b, 60)) ++icon;
        EXPECT_GT(icon, b.side * b.side / 20) << b.name << " icon";
        int caption = 0;
        for (int y = b.y + b.side + 2; y < b.y + b.side + 30; ++y)
            for (int x = b.x - 30; x < b.x + b.side + 30; ++x)
                if (Near(p.At(x, y), 245, 222, 166, 40)) ++caption;
        EXPECT_GT(caption, 30) << b.name << " caption";
    }
}

TEST_F(ScreenshotTest, TheLoadingBarsFilledPartGrowsBetweenTwoShots) {
    ASSERT_EQ(Run({"--screenshot-at", "23", Path("early.png"), "--screenshot-at", "25.5",
                   Path("late.png")}),
              0)
        << err;
    // The bar lies at (340, 596) 600x30, in a light frame round a dark track; its filled part
    // is gold, growing from the left.
    auto filledTo = [](const Picture& p) {
        int last = 339;
        for (int x = 340; x < 940; ++x) {
            const auto c = p.At(x, 611);
            if (c.r > 150 && c.g > 110 && c.b < 120) last = x;
        }
        return last;
    };
    const int early = filledTo(Load("early.png")), late = filledTo(Load("late.png"));
    EXPECT_GT(early, 400) << "the bar has started to fill";
    EXPECT_GT(late, early + 60) << "2.5 s later it has grown";
    EXPECT_LT(late, 935) << "and it is not full yet";
}

TEST_F(ScreenshotTest, AShotThatCannotBeTakenFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* log;
    };
    const Case cases[] = {
        {"past the end of the run",
         {"--screenshot-at", "99", Path("never.png")},
         "desktop: screenshot at 99 s not taken: the run ended at 26"},
        {"into a missing folder",
         {"--screenshot-at", "1", Path("missing/shot.png")},
         "desktop: screenshot at 1 s not written: cannot write"},
        {"into a named pipe",
         {"--screenshot-at", "1", Path("pipe.png")},
         "desktop: screenshot at 1 s not written: "},
    };
    ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0644), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.name;
        EXPECT_NE(err.find(c.log), std::string::npos) << c.name << ": " << err;
    }
    EXPECT_NE(err.find(Path("pipe.png") + " is a named pipe, not a regular file"),
              std::string::npos)
        << err;
}

// A file name is outside text: a line break in it cannot forge a log line.
TEST_F(ScreenshotTest, AFileNameCannotForgeALogLine) {
    const std::string name = "shot\n[error] forged\x1b[2J.png";
    ASSERT_EQ(Run({"--screenshot-at", "1", Path(name)}), 0) << err;
    EXPECT_TRUE(std::filesystem::exists(Path(name)));
    EXPECT_NE(err.find("desktop: screenshot at 1 s written to " + Path("shot") +
                       "\\x0a[error] forged\\x1b[2J.png\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("\n[error] forged"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
}

}  // namespace
