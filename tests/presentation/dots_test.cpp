// The "LOADING." label: the scene's text until the first wait is over, then the three texts in
// turn, one per period of game time.
#include "loader_scene.h"

namespace loader_test {
namespace {

TEST_F(LoaderTest, DotsKeepTheSceneTextForOnePeriodThenCycle) {
    struct Case {
        std::string name;
        Maker make;
        int framesPerText;  // the period in frames of 0.1 s
    };
    const std::vector<Case> cases = {
        {"LoadingManager", Build<LoadingManager>, 4},
        {"myloadingscript", Build<myloadingscript>, 4},
        {"Menuloading", Build<Menuloading>, 4},
        {"Gameoverloading_panel", Build<Gameoverloading_panel>, 4},
        {"myloadingscreen", Build<myloadingscreen>, 1},
    };
    const std::vector<std::string> texts = {"LOADING.", "LOADING..", "LOADING..."};
    for (const auto& c : cases) {
        Restart();
        AddAdController();
        Panel panel = c.make({.loadvel = 4});
        panel.Show();
        // Frame 1 is the panel's first frame; the label changes on frames 1 + k * period.
        std::vector<std::string> seen, expected;
        for (int frame = 1; frame <= 4 * 3 * c.framesPerText + 1; ++frame) {
            Engine::Step(kFrame);
            ASSERT_TRUE(panel.label) << c.name << ": the panel went on frame " << frame;
            seen.push_back(panel.label->text);
            const int changes = (frame - 1) / c.framesPerText;
            expected.push_back(changes == 0 ? kSceneText : texts[(changes - 1) % 3]);
        }
        EXPECT_EQ(seen, expected) << c.name;
    }
}

TEST_F(LoaderTest, DotsFullCycleLastsThreePeriodsOfGameTime) {
    // At 60 frames a second each text still stands for 0.4 s (24 frames), so the cycle is 1.2 s.
    AddAdController();
    Panel panel = Build<Menuloading>({.loadvel = 4});
    panel.Show();
    const float dt = 1.0f / 60;
    std::vector<int> changedOn;
    std::string last = panel.label->text;
    for (int frame = 1; frame <= 150; ++frame) {
        Engine::Step(dt);
        ASSERT_TRUE(panel.label) << "the panel went on frame " << frame;
        if (panel.label->text != last) changedOn.push_back(frame);
        last = panel.label->text;
    }
    EXPECT_EQ(changedOn, (std::vector<int>{25, 49, 73, 97, 121, 145}));
}

}  // namespace
}  // namespace loader_test
