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
using desktop_test::BrightPixels;
using desktop_test::Describe;
using desktop_test::Near;

// The results screen after a lost mission; its Next button then fills the loading bar for
// more than ten seconds (an interstitial is up for the first five of them).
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
    struct Button {
        const char* name;
        int x, y;  // the rect's top-left corner; every one is 160x80
    };
    for (const Button& b :
         {Button{"Menu", 30, 40}, Button{"Freecoin", 1090, 40}, Button{"Restart", 250, 600},
          Button{"Next", 870, 600}, Button{"Fb", 1090, 600}}) {
        EXPECT_TRUE(Near(p.At(b.x + 6, b.y + 40), 51, 97, 61))
            << b.name << " face " << Describe(p.At(b.x + 6, b.y + 40));
        EXPECT_GT(BrightPixels(p, b.x + 20, b.y + 20, 120, 40), 40) << b.name << " caption";
        EXPECT_EQ(BrightPixels(p, b.x + 4, b.y + 4, 12, 72), 0) << b.name << " left of its caption";
        EXPECT_FALSE(Near(p.At(b.x - 3, b.y + 40), 51, 97, 61)) << b.name << " ends at its rect";
    }
}

TEST_F(ScreenshotTest, TheLoadingBarsFilledPartGrowsBetweenTwoShots) {
    ASSERT_EQ(Run({"--screenshot-at", "21.5", Path("early.png"), "--screenshot-at", "24",
                   Path("late.png")}),
              0)
        << err;
    // The bar lies at (340, 420) 600x120; its filled part is the sprite's brown.
    auto filledTo = [](const Picture& p) {
        int last = 339;
        for (int x = 340; x < 940; ++x)
            if (Near(p.At(x, 500), 140, 102, 64, 16)) last = x;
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
