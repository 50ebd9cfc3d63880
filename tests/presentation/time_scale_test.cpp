// Every loader waits on scaled game time: while the time scale is 0 nothing moves.
#include "loader_scene.h"

namespace loader_test {
namespace {

TEST_F(LoaderTest, TimeScaleZeroHoldsBarDotsAndSwitch) {
    struct Case {
        std::string name;
        Maker make;
        int switchFrame;  // frame of the switch in unfrozen play; 0 for a loader that never does
    };
    const std::vector<Case> cases = {
        {"LoadingManager", Build<LoadingManager>, 102},
        {"myloadingscript", Build<myloadingscript>, 102},
        {"Menuloading", Build<Menuloading>, 102},
        {"Gameoverloading_panel", Build<Gameoverloading_panel>, 102},
        {"LoadingScript", Build<LoadingScript>, 62},
        {"myloadingscreen", Build<myloadingscreen>, 0},
    };
    constexpr int kBefore = 6;    // frames played before the freeze
    constexpr int kFrozen = 600;  // one minute of real time at scale 0
    for (const auto& c : cases) {
        Restart();
        AddAdController();
        Panel panel = c.make({.loadvel = 4});
        panel.Show();
        Frames(kBefore);
        ASSERT_TRUE(panel.root) << c.name;
        const float fill = panel.bar->fillAmount();
        const std::string text = panel.label->text;
        const bool pending = SceneManager::LoadPending();

        engine::Time::SetTimeScale(0);
        int movedOn = 0;  // first frozen frame on which anything moved
        for (int frame = 1; frame <= kFrozen && movedOn == 0; ++frame) {
            Engine::Step(kFrame);
            if (Active() != kHost || panel.bar->fillAmount() != fill || panel.label->text != text ||
                SceneManager::LoadPending() != pending)
                movedOn = frame;
        }
        EXPECT_EQ(movedOn, 0) << c.name;
        ASSERT_EQ(Active(), kHost) << c.name;

        // Back at scale 1 the loader picks up where it stood.
        engine::Time::SetTimeScale(1);
        if (c.switchFrame > 0) {
            EXPECT_EQ(FramesUntilSwitch(200), c.switchFrame - kBefore) << c.name;
        } else {
            Frames(1);
            EXPECT_NE(panel.label->text, text) << c.name;
        }
    }
}

}  // namespace
}  // namespace loader_test
