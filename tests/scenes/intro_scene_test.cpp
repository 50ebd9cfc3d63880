// The intro cinematic as the game builds it: what it holds, what the window shows on its
// timetable, the hand-over to the splash and the skip button.
#include "scenes/intro_scene.h"

#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "game/looks.h"
#include "platform/engine/camera.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "presentation/bighorn.h"
#include "presentation/deer_run_ai.h"
#include "presentation/reindeer.h"
#include "presentation/run_stag.h"
#include "presentation/snipershootinganimation.h"
#include "presentation/spotdeer.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

// Loads the intro afresh for each test. RunTo only moves forward: asked for a moment already
// passed, it returns without stepping a frame.
class IntroSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Load(scenes::kIntroIndex);
    }
    // Steps 1/60 s frames until `seconds` of game time have passed since the scene was loaded.
    static void RunTo(double seconds) {
        while (engine::Time::time() < seconds - 1e-6) engine::Engine::Step(kFrame);
    }
    // Gives the path of the camera in view, or "none" when there is no main camera, so a gap
    // between shots shows up as a readable mismatch and not a crash.
    static std::string MainCamera() {
        engine::Camera* c = engine::Camera::main();
        return c ? c->gameObject().Path() : "none";
    }
};

// Checks the wiring before any frame has run, so the parts are seen in their starting state and a
// reference left unset is reported here, not halfway through the timetable.
TEST_F(IntroSceneTest, HoldsTheCinematic) {
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kIntroName);
    EXPECT_NE(engine::Terrain::activeTerrain(), nullptr);
    EXPECT_NE(engine::SceneLook::active(), nullptr);
    EXPECT_GE(Tagged("Destinations").size(), 3u);

    GameObject* grey = At("GreyDeer");
    ASSERT_NE(grey, nullptr);
    auto* director = grey->GetComponent<DeerRunAI>();
    ASSERT_NE(director, nullptr);
    // Compared with the tagged objects in the scene, so a destination added to the scene but not
    // handed to the director is noticed.
    EXPECT_EQ(director->Destinations.size(), Tagged("Destinations").size());
    auto* figure = grey->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(game::IsDeer(*figure));
    EXPECT_EQ(game::DeerKindOf(*figure), game::DeerKind::Grey);

    // Every setting of the director is wired.
    EXPECT_TRUE(director->shoot && director->sniperbackground && director->Loadingflipsound);
    EXPECT_TRUE(director->deercam && director->Snipercam && director->runsound);
    EXPECT_TRUE(director->SpotDeer && director->stagdeer && director->reindeer &&
                director->bighorn);
    EXPECT_TRUE(director->loadingreydeer && director->loadingspot && director->loadingstag &&
                director->loadingrein && director->loadingbighorn);

    // Each part's deer has its own runner type, so the table carries a function that looks for it.
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Part {
        const char* path;
        bool (*hasRunner)(GameObject*);
    };
    const Part parts[] = {
        {"SpotDeerPart/SpotDeer",
         [](GameObject* g) { return g->GetComponent<spotdeer>() != nullptr; }},
        {"StagPart/Stag", [](GameObject* g) { return g->GetComponent<RunStag>() != nullptr; }},
        {"ReindeerPart/Reindeer",
         [](GameObject* g) { return g->GetComponent<reindeer>() != nullptr; }},
        {"BighornPart/Bighorn",
         [](GameObject* g) { return g->GetComponent<bighorn>() != nullptr; }},
    };
    for (const Part& p : parts) {
        GameObject* deer = At(p.path);
        ASSERT_NE(deer, nullptr) << p.path;
        // Tests activity through the whole hierarchy, so a deer under a hidden part counts as
        // hidden even if its own flag is on.
        EXPECT_FALSE(deer->activeInHierarchy()) << p.path << ": its part starts hidden";
        EXPECT_TRUE(p.hasRunner(deer)) << p.path;
        auto* look = deer->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr) << p.path;
        EXPECT_TRUE(game::IsDeer(*look)) << p.path;
    }
    auto* shot =
        At("BighornPart/TakeShotBySniper/SniperIdle")->GetComponent<snipershootinganimation>();
    ASSERT_NE(shot, nullptr);
    // The shot animation has to refer to the very object it sits on, SniperIdle.
    EXPECT_EQ(shot->falseidle.get(), &shot->gameObject());
    EXPECT_EQ(shot->fielvalue, 150);

    EXPECT_NE(At("AdManager")->GetComponent<AdManager>(), nullptr) << "the first scene's ads";
    EXPECT_TRUE(At("IntroUI/Skip")->GetComponent<engine::Button>()->pressable());
}

// What the window shows: the camera in view at moments of the timetable.
TEST_F(IntroSceneTest, TheCameraInViewFollowsTheStory) {
    struct Case {
        double at;
        const char* camera;
    };
    // The moments must stay in ascending order, since one run of the scene serves them all. A row
    // placed after a later one would be checked at that later time.
    const Case cases[] = {
        {1, "SniperCam"},
        {10, "SniperCam"},  // the grazing deer through the sniper's eyes
        {18, "GreyDeer/DeerCam"},
        {26, "SpotDeerPart/SpotDeer/Camera"},
        {40, "StagPart/Stag/Camera"},
        {51, "ReindeerPart/Reindeer/Camera"},
        {61, "BighornPart/Bighorn/Camera"},
        {80.5, "BighornPart/TakeShotBySniper/SniperIdle/ZoomCam"},
        {84, "BighornPart/KeepBighornCamera"},
        {85.5, "BighornPart/DeerDies/Camera"},
    };
    for (const Case& c : cases) {
        RunTo(c.at);
        EXPECT_EQ(MainCamera(), c.camera) << "at " << c.at;
    }
}

// Follows the whole cinematic without input. The hand-over has to fall between 86.0 s and 86.2 s,
// a window of 12 frames at 1/60 s.
TEST_F(IntroSceneTest, HandsOverToTheSplashAtAboutEightySixSeconds) {
    GameObject* stag = At("StagPart/Stag");
    // Noted before any frame runs, while the stag's part is still hidden. By 40 s the stag's
    // camera is in view, so 41 s leaves it time to cover more than 5 units.
    const engine::Vec3 stood = stag->transform().position();
    RunTo(41);
    EXPECT_GT(engine::Vec3::Distance(stag->transform().position(), stood), 5)
        << "the stag runs once its part shows";
    RunTo(86.0);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, scenes::kIntroIndex);
    RunTo(86.2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(engine::Audio::CountPlayed("sniper_shot"), 2) << "the opening shot and the sniper's";
    ASSERT_TRUE(AdManager::instance()) << "the ad controller is kept";
    EXPECT_EQ(AdManager::instance()->gameObject().sceneHandle(), 0);
    // The splash has to start with game time running; a scale left at 0 would hold up whatever
    // waits on it.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// A click on the skip button goes to the splash at any moment, also while a card covers the
// screen.
TEST_F(IntroSceneTest, SkipByClickAtAnyMoment) {
    // Copied by value, because the loop sets the scene up again and the button this was read from
    // does not last.
    const engine::Rect r = At("IntroUI/Skip")->GetComponent<engine::Button>()->rect;
    // At 0.0 RunTo steps no frame at all, so the first click arrives before the intro has begun to
    // play.
    for (double at : {0.0, 1.0, 26.0, 70.0}) {
        // Each click leaves the intro, so every moment needs a newly loaded scene. The first pass
        // repeats the SetUp that the fixture has already run.
        SetUp();
        RunTo(at);
        // Click takes fractions of the screen, so the button's centre is divided by the screen's
        // width and height. A null result means that nothing took the click, for example because a
        // card on top blocked it.
        ASSERT_NE(engine::ui::Click((r.x + r.width / 2) / engine::ui::kScreenWidth,
                                    (r.y + r.height / 2) / engine::ui::kScreenHeight),
                  nullptr)
            << at;
        // The scene change is checked one frame after the click, not right away.
        Frames(1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1) << at;
    }
}

}  // namespace
}  // namespace scenes_test
