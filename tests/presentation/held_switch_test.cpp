// The loaders that hold the scene switch back until the rifle bar is full.
#include "loader_scene.h"

namespace loader_test {
namespace {

// Measures, in frames, how long a loading panel keeps the host scene on screen and what replaces
// it. Each row starts from Restart, adds the ad controller, builds a hidden panel and shows it;
// the loader then works as frames are stepped, until the active scene is no longer the host.
// HeldCases feeds both the full-bar test and the quick-start test. The other tests give a loader a
// bad scene number or withhold a widget, and check that the timing holds and that the error lines
// match exactly.
struct HeldCase {
    std::string name;
    Maker make;
    int loadvel;  // for the panels that read it
    int target;   // the scene that replaces the host
    float dt = kFrame;
};

std::vector<HeldCase> HeldCases() {
    // The first two loaders ignore loadvel, so their rows carry 0 and a fixed target. The last two
    // rows change the frame length, to show that waits follow game time and not a count of frames.
    return {
        {"LoadingManager", Build<LoadingManager>, 0, 2},
        {"myloadingscript", Build<myloadingscript>, 0, 1},
        {"Menuloading to world 1", Build<Menuloading>, 4, 4},
        {"Menuloading to world 3", Build<Menuloading>, 6, 6},
        {"Gameoverloading_panel to world 2", Build<Gameoverloading_panel>, 5, 5},
        {"Gameoverloading_panel to the menu", Build<Gameoverloading_panel>, 3, 3},
        {"LoadingManager at 4 frames a second", Build<LoadingManager>, 0, 2, 0.25f},
        {"Menuloading at 60 frames a second", Build<Menuloading>, 5, 5, 1.0f / 60},
    };
}

TEST_F(LoaderTest, HeldSwitchWaitsFor101IncrementsThenSwitches) {
    // Built by repeated float addition, as the fills are compared exactly below and k * 0.01f
    // could round differently.
    const std::vector<float> fills = ExpectedFills();
    ASSERT_EQ(fills.size(), 101u);  // a hundred steps of 0.01f stay just short of 1
    ASSERT_LT(fills[99], 1.0f);

    for (const auto& c : HeldCases()) {
        Restart();
        // Added before the panel is shown: Menuloading and Gameoverloading_panel log an error line
        // when they find no controller, which would fail the check for no errors.
        AddAdController();
        Panel panel = c.make({.loadvel = c.loadvel});
        panel.Show();
        // At 0.1 s a frame a wait takes one frame and the switch falls on frame 102. At 60 frames
        // a second it takes six, giving 1 + 101 * 6 = 607. At 0.25 s it still takes one whole
        // frame, so 102 again.
        const int perWait = FramesFor(loading::kFillPeriod, c.dt);
        // Increment k (from 1) falls on frame 1 + (k - 1) * perWait; the switch is allowed at the
        // first check after the last one and happens at the end of that frame.
        const int switchFrame = 1 + static_cast<int>(fills.size()) * perWait;

        std::vector<float> seen;
        int switchedOn = 0;
        // The five spare frames let a late switch show up with its real frame number; 0 means it
        // never came.
        for (int frame = 1; frame <= switchFrame + 5; ++frame) {
            Engine::Step(c.dt);
            // This comes before the bar is read, because the bar goes with the host scene.
            if (Active() != kHost) {
                switchedOn = frame;
                break;
            }
            // The load is under way from the first frame and ready long before the bar is full.
            if (frame == 1) {
                EXPECT_TRUE(SceneManager::LoadPending()) << c.name;
            }
            float fill = panel.bar->fillAmount();
            // Repeats are dropped, since at 60 frames a second each fill stands for six frames.
            if (seen.empty() || fill != seen.back()) seen.push_back(fill);
        }
        EXPECT_EQ(seen, fills) << c.name;
        EXPECT_EQ(switchedOn, switchFrame) << c.name;
        EXPECT_EQ(Active(), c.target) << c.name;
        EXPECT_FALSE(panel.root) << c.name << ": the panel goes with the old scene";
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(LoaderTest, WithQuickStartAClickLetsTheSceneInOnceItIsLoaded) {
    for (const auto& c : HeldCases()) {
        Restart();
        // Set after Restart, which starts a fresh world, and before Show, because the loader
        // decides on its skip area when it starts.
        progress::Prefs::SetString("SettingsQuickStart", "true");
        AddAdController();
        Panel panel = c.make({.loadvel = c.loadvel});
        panel.Show();
        Frames(1, c.dt);  // the loader starts and adds its skip area over the panel
        GameObject* area = panel.root->FindChild("QuickStart");
        ASSERT_NE(area, nullptr) << c.name;
        ASSERT_TRUE(area->activeInHierarchy()) << c.name;
        // Four frames have now run, so the bar is at 0.04 at most and a switch after the click
        // cannot be due to a full bar.
        Frames(3, c.dt);
        EXPECT_EQ(Active(), kHost) << c.name << ": no click, no switch";
        ASSERT_TRUE(area->GetComponent<engine::Button>()->Press()) << c.name;
        // A limit of 2 tells a switch one frame late (2) from none at all (0).
        EXPECT_EQ(FramesUntilSwitch(2, c.dt), 1) << c.name << ": the scene is in on the next frame";
        EXPECT_EQ(Active(), c.target) << c.name;
    }
    // Without the setting there is no skip area, and the bar keeps its timetable.
    Restart();
    AddAdController();
    Panel panel = Build<Menuloading>({.loadvel = 4});
    panel.Show();
    Frames(1);
    EXPECT_EQ(panel.root->FindChild("QuickStart"), nullptr);
}

TEST_F(LoaderTest, BadLoadvelFillsTheBarThenLoadsTheMainMenu) {
    struct Case {
        std::string name;
        Maker make;
        int loadvel;
        std::string error;
    };
    // The build list holds indexes 0 to 7 and 9. So 8 lies inside the range yet names no scene,
    // which a check against the highest index alone would let through.
    const std::vector<Case> cases = {
        {"Menuloading past the list", Build<Menuloading>, 42,
         "Menuloading: loadvel 42 names no scene of the build; loading \"MainMenu\" instead"},
        {"Menuloading never set", Build<Menuloading>, -1,
         "Menuloading: loadvel -1 names no scene of the build; loading \"MainMenu\" instead"},
        {"Gameoverloading_panel in a gap", Build<Gameoverloading_panel>, 8,
         "Gameoverloading_panel: loadvel 8 names no scene of the build; loading \"MainMenu\" "
         "instead"},
    };
    for (const auto& c : cases) {
        Restart();
        AddAdController();
        Panel panel = c.make({.loadvel = c.loadvel});
        panel.Show();
        // The same 102 frames as for a good number: 101 increments, then the switch.
        EXPECT_EQ(FramesUntilSwitch(200), 102) << c.name;
        EXPECT_EQ(Active(), 3) << c.name;
        EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu") << c.name;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{c.error}) << c.name;
    }
}

TEST_F(LoaderTest, BadLoadvelWithoutAMenuStaysOnScreenAndSaysSo) {
    // Leaves index 3 out of the build list, so the fallback has nothing to load either.
    Restart(/*withMenu=*/false);
    AddAdController();
    Panel panel = Build<Menuloading>({.loadvel = 42});
    panel.Show();
    // Nearly three times the usual 102 frames; 0 means the host was never replaced.
    EXPECT_EQ(FramesUntilSwitch(300), 0);
    ASSERT_TRUE(panel.root);
    EXPECT_EQ(panel.bar->fillAmount(), 1.0f);
    EXPECT_FALSE(SceneManager::LoadPending());
    // One line in all, although the panel stood there for 300 frames.
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"Menuloading: loadvel 42 names no scene of the build, nor "
                                       "is there a \"MainMenu\"; the panel stays on screen"});
}

TEST_F(LoaderTest, MissingWidgetsAreReportedAndTheLoadKeepsItsTiming) {
    struct Case {
        std::string name;
        Maker make;
        Wiring wiring;
        int switchFrame;
        std::vector<std::string> errors;
    };
    // Wiring withholds a widget from the loader only; the scene still has it and Panel still
    // refers to it. LoadingScript keeps its own, shorter timing of 62 frames.
    const std::vector<Case> cases = {
        {"LoadingManager without its bar",
         Build<LoadingManager>,
         {.bar = false},
         102,
         {"LoadingManager: rifleImage is not set; the bar fills unseen"}},
        {"Menuloading without its label",
         Build<Menuloading>,
         {.loadvel = 4, .label = false},
         102,
         {"Menuloading: loading_txt is not set; no dots are shown"}},
        {"Gameoverloading_panel without either",
         Build<Gameoverloading_panel>,
         {.loadvel = 5, .bar = false, .label = false},
         102,
         {"Gameoverloading_panel: rifleImage is not set; the bar fills unseen",
          "Gameoverloading_panel: loading_txt is not set; no dots are shown"}},
        {"LoadingScript without its bar",
         Build<LoadingScript>,
         {.bar = false},
         62,
         {"LoadingScript: loadingbar is not set; the bar fills unseen"}},
    };
    for (const auto& c : cases) {
        Restart();
        AddAdController();
        Panel panel = c.make(c.wiring);
        panel.Show();
        Frames(1);
        ASSERT_TRUE(panel.root) << c.name;
        // The scene's own widgets are left as the scene gave them.
        EXPECT_EQ(panel.bar->fillAmount(), c.wiring.bar ? 0.01f : kSceneFill) << c.name;
        // The 1 added is the frame already stepped above.
        EXPECT_EQ(FramesUntilSwitch(200) + 1, c.switchFrame) << c.name;
        EXPECT_EQ(ErrorLines(), c.errors) << c.name;
    }
}

TEST_F(LoaderTest, MyloadingscreenWithoutItsLabelSaysSo) {
    Panel panel = Build<myloadingscreen>({.label = false});
    panel.Show();
    // Long enough to tell: with its label set, this loader changes the text every 0.1 s.
    Frames(5);
    EXPECT_EQ(panel.label->text, kSceneText);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{
                                "myloadingscreen: loading_txt is not set; no dots are shown"});
}

}  // namespace
}  // namespace loader_test
