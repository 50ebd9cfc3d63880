// The interstitial that the menu's and the results screen's panels ask for when they start.
#include "loader_scene.h"

namespace loader_test {
namespace {

TEST_F(LoaderTest, InterstitialIsAskedForAtStartByTheMenuAndResultsPanelsOnly) {
    struct Case {
        std::string name;
        Maker make;
        std::size_t adverts;
        AdvertMoment moment;  // what the advert saw, when one is shown
    };
    const std::vector<Case> cases = {
        // First thing: the bar still shows the scene's fill and nothing is loading yet.
        {"Menuloading", Build<Menuloading>, 1, {kSceneFill, false, 0}},
        // Last thing: the first increment is made, the load requested and both routines run.
        {"Gameoverloading_panel", Build<Gameoverloading_panel>, 1, {0.01f, true, 2}},
        {"LoadingManager", Build<LoadingManager>, 0, {}},
        {"myloadingscript", Build<myloadingscript>, 0, {}},
        {"LoadingScript", Build<LoadingScript>, 0, {}},
        {"myloadingscreen", Build<myloadingscreen>, 0, {}},
    };
    for (const auto& c : cases) {
        Restart();
        AddAdController();
        Panel panel = c.make({.loadvel = 5});
        adverts->look = [panel] {
            return AdvertMoment{panel.bar->fillAmount(), SceneManager::LoadPending(),
                                panel.loader->runningRoutines()};
        };
        panel.Show();
        Frames(1);
        ASSERT_EQ(adverts->shown.size(), c.adverts) << c.name;
        if (c.adverts > 0) {
            EXPECT_EQ(adverts->shown[0].fill, c.moment.fill) << c.name;
            EXPECT_EQ(adverts->shown[0].loadRequested, c.moment.loadRequested) << c.name;
            EXPECT_EQ(adverts->shown[0].loaderRoutines, c.moment.loaderRoutines) << c.name;
        }
        // One request per screen: none follows while the bar fills.
        Frames(50);
        EXPECT_EQ(adverts->shown.size(), c.adverts) << c.name;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(LoaderTest, WithoutAnAdControllerTheLoadGoesOnAfterOneErrorLine) {
    struct Case {
        std::string name;
        Maker make;
        int loadvel;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"Menuloading", Build<Menuloading>, 6,
         "Menuloading: no ad controller found; loading on without an advert"},
        {"Gameoverloading_panel", Build<Gameoverloading_panel>, 3,
         "Gameoverloading_panel: no ad controller found; loading on without an advert"},
    };
    for (const auto& c : cases) {
        Restart();
        Panel panel = c.make({.loadvel = c.loadvel});
        panel.Show();
        Frames(1);
        ASSERT_TRUE(panel.root) << c.name;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{c.error}) << c.name;
        EXPECT_EQ(panel.bar->fillAmount(), 0.01f) << c.name;
        EXPECT_EQ(FramesUntilSwitch(200) + 1, 102) << c.name;
        EXPECT_EQ(Active(), c.loadvel) << c.name;
        EXPECT_EQ(ErrorLines().size(), 1u) << c.name;
    }
}

}  // namespace
}  // namespace loader_test
