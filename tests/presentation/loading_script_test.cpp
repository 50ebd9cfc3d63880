// LoadingScript: no held switch; the bar steps every 6 s and the menu is asked for by name after
// each step.
#include "loader_scene.h"

namespace loader_test {
namespace {

TEST_F(LoaderTest, LoadingScriptAsksForTheMenuSixSecondsInAndSwitchesAtOnce) {
    Panel panel = Build<LoadingScript>();
    panel.Show();
    Frames(1);
    EXPECT_EQ(panel.bar->fillAmount(), 0.01f);
    // Nothing is requested during the first 6 s (frames 1 to 60).
    for (int frame = 2; frame <= 60; ++frame) {
        Engine::Step(kFrame);
        ASSERT_FALSE(SceneManager::LoadPending()) << "frame " << frame;
    }
    ASSERT_TRUE(panel.root);
    EXPECT_EQ(panel.bar->fillAmount(), 0.01f);
    Frames(1);  // frame 61: 6 s after the first frame
    EXPECT_TRUE(SceneManager::LoadPending());
    ASSERT_TRUE(panel.root);
    EXPECT_EQ(panel.bar->fillAmount(), 0.02f);
    EXPECT_EQ(Active(), kHost);
    // The request is not held: the menu replaces the host as soon as it is ready.
    Frames(1);
    EXPECT_EQ(Active(), 3);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_FALSE(panel.root);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(LoaderTest, LoadingScriptAsksAgainEverySixSecondsWhileOnScreen) {
    // A panel kept across scene changes stays on screen after the menu came in.
    Panel panel = Build<LoadingScript>();
    engine::DontDestroyOnLoad(panel.root.get());
    panel.Show();
    std::vector<int> requestedOn;
    std::vector<float> fillAtRequest;
    for (int frame = 1; frame <= 250; ++frame) {
        const bool before = SceneManager::LoadPending();
        Engine::Step(kFrame);
        if (!before && SceneManager::LoadPending()) {
            requestedOn.push_back(frame);
            fillAtRequest.push_back(panel.bar->fillAmount());
        }
    }
    EXPECT_EQ(requestedOn, (std::vector<int>{61, 121, 181, 241}));
    // One 32-bit step per pass: the second to fifth sums of 0.01f.
    const std::vector<float> fills = ExpectedFills();
    EXPECT_EQ(fillAtRequest, (std::vector<float>{fills[1], fills[2], fills[3], fills[4]}));
    EXPECT_EQ(Active(), 3);
}

TEST_F(LoaderTest, LoadingScriptStopsAskingOnceItsBarIsFull) {
    Panel panel = Build<LoadingScript>();
    engine::DontDestroyOnLoad(panel.root.get());
    panel.bar->SetFillAmount(0.985f);
    panel.Show();
    Frames(1);
    // The start step empties the bar whatever the scene gave it.
    EXPECT_EQ(panel.bar->fillAmount(), 0.01f);
    panel.bar->SetFillAmount(0.995f);  // one more step fills it
    int requests = 0;
    for (int frame = 2; frame <= 400; ++frame) {
        const bool before = SceneManager::LoadPending();
        Engine::Step(kFrame);
        if (!before && SceneManager::LoadPending()) ++requests;
    }
    EXPECT_EQ(requests, 2);  // after the first wait, and after the step that filled the bar
    EXPECT_EQ(panel.bar->fillAmount(), 1.0f);
    EXPECT_EQ(panel.loader->runningRoutines(), 0u);
}

}  // namespace
}  // namespace loader_test
