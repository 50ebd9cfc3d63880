// The sniper's shot: the field of view steps down a degree a frame from 150, snaps to 60 at the
// shot, and the shot sounds once; the firing gun plays its clip when shown; the skip button.
#include "presentation/snipershootinganimation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "opening_fixture.h"
#include "presentation/gunplayanim.h"
#include "presentation/skip.h"

namespace opening_test {
namespace {

// Builds the shot under one hidden part: the idle figure carries the camera and the component
// under test, and the firing figure waits hidden beside it. ShowPart starts the scene and sets 0
// s; the firing figure turning visible marks the shot.
class SniperShotTest : public OpeningTest {
public:
    void SetUp() override {
        OpeningTest::SetUp();
        part = GameObject::Create("TakeShot");
        idle = GameObject::Create("SniperIdle", part);
        idle->AddComponent<engine::AudioSource>();
        auto* clips = idle->AddComponent<engine::Animation>();
        clips->AddClip("idle", 2);
        clips->AddClip("aim", 2);
        clips->defaultClip = "aim";
        cam = GameObject::Create("ZoomCam", idle)->AddComponent<engine::Camera>();
        // Neither 150 nor 60, so the first change the zoom test sees is the zoom taking over the
        // camera.
        cam->fieldOfView = 40;
        firing = GameObject::Create("SniperFiring", part);
        firing->SetActive(false);
        keep = GameObject::Create("KeepCamera")->AddComponent<engine::Camera>();
        keep->gameObject().SetActive(false);
        shot = idle->AddComponent<snipershootinganimation>();
        shot->cam = cam;
        shot->keepbighorncamera = keep;
        shot->takeshot = firing;
        // Here the figure to hide is the object that carries the component, so hiding it affects
        // the component too; a later test names another object to cover the other case.
        shot->falseidle = idle;
        shot->playshoot = engine::MakeClip("playshoot");
        part->SetActive(false);
        Engine::FlushAwake();
    }
    void ShowPart() {
        engine::Log::Clear();
        part->SetActive(true);
        start = engine::Time::frameCount();
    }
    // Debug lines that are a bare number, in order.
    static std::vector<int> LoggedNumbers() {
        // strtol must consume the whole line: 149 counts, 60 fps does not. The empty line is ruled
        // out separately, since for it the end pointer also stands on the terminator and it would
        // read as 0.
        std::vector<int> out;
        for (const auto& line : engine::Log::Lines()) {
            char* end = nullptr;
            const long v = std::strtol(line.text.c_str(), &end, 10);
            if (!line.text.empty() && end && *end == '\0') out.push_back(static_cast<int>(v));
        }
        return out;
    }

    GameObject *part, *idle, *firing;
    engine::Camera *cam, *keep;
    snipershootinganimation* shot;
};

TEST_F(SniperShotTest, ZoomStepsDownThenSnapsToSixtyWithOneShot) {
    struct Case {
        int fps;
        // At 30 fps the zoom runs from 150 on frame 31 to frame 120, 89 steps later, which gives
        // 61. At 60 and 100 fps there are frames enough to pass zero, and the view must stop at 1.
        float narrowest;  // the least field of view before the shot
    };
    for (const Case c : {Case{30, 61}, Case{60, 1}, Case{100, 1}}) {
        SetUp();
        ShowPart();
        EXPECT_TRUE(keep->shown()) << c.fps << " fps: the bighorn's camera is kept on";
        const float dt = 1.0f / static_cast<float>(c.fps);
        float widest = 0, narrowest = 1000;
        int firstFrame = -1, stepsDown = 0;
        float last = cam->fieldOfView;
        int frame = 0;
        // The limit of 10 s ends the loop if the shot does not come; the frame count below then
        // fails.
        while (!Shown(firing) && frame < 10 * c.fps) {
            Engine::Step(dt);
            ++frame;
            const float fov = cam->fieldOfView;
            // Leaves before recording, because the snap to 60 belongs to the shot and must not
            // count as part of the zoom.
            if (Shown(firing)) break;
            if (fov != last) {
                if (firstFrame < 0) firstFrame = frame;
                // The first jump from 40 to 150 is not a step of one degree and stays uncounted.
                if (fov == last - 1) ++stepsDown;
            }
            last = fov;
            if (firstFrame >= 0) {
                widest = std::max(widest, fov);
                narrowest = std::min(narrowest, fov);
            }
        }
        // One frame for the first per-frame step, then the 1 s wait.
        EXPECT_EQ(firstFrame, 1 + c.fps) << c.fps << " fps";
        EXPECT_EQ(widest, 150) << c.fps << " fps: never above 150";
        EXPECT_EQ(narrowest, c.narrowest) << c.fps << " fps";
        EXPECT_GT(stepsDown, 50) << c.fps << " fps: a degree a frame";
        EXPECT_EQ(frame, 1 + 4 * c.fps) << c.fps << " fps: the shot 4 s after the first start";
        EXPECT_EQ(cam->fieldOfView, 60) << c.fps << " fps: at the shot";
        EXPECT_EQ(shot->fielvalue, 60) << c.fps << " fps";
        EXPECT_FALSE(Shown(idle)) << c.fps << " fps";
        const std::vector<int> logged = LoggedNumbers();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.front(), 149) << c.fps << " fps";
        EXPECT_EQ(logged.back(), 60) << c.fps << " fps";
        for (int i = 0; i < 3 * c.fps; ++i) Engine::Step(dt);
        EXPECT_EQ(engine::Audio::CountPlayed("playshoot"), 1) << c.fps << " fps: one shot sound";
        EXPECT_EQ(cam->fieldOfView, 60) << c.fps << " fps: nothing zooms after the shot";
    }
}

// Whatever `falseidle` names, the shot is taken once and the zoom stops with it.
TEST_F(SniperShotTest, OneShotEvenWhenTheIdleFigureIsAnotherObject) {
    // The idle figure now stays active after the shot, so hiding it no longer ends the zoom; the
    // component has to stop its own routines.
    shot->falseidle = GameObject::Create("Elsewhere");
    ShowPart();
    RunTo(4.5);
    EXPECT_TRUE(Shown(firing));
    EXPECT_EQ(engine::Audio::CountPlayed("playshoot"), 1);
    EXPECT_EQ(cam->fieldOfView, 60);
    RunTo(9);
    EXPECT_EQ(engine::Audio::CountPlayed("playshoot"), 1);
    EXPECT_EQ(cam->fieldOfView, 60);
    EXPECT_EQ(shot->runningRoutines(), 0u);
}

TEST_F(SniperShotTest, TheFiringGunPlaysItsClipWhenShown) {
    GameObject* gun = GameObject::Create("Gun", firing);
    auto* clips = gun->AddComponent<engine::Animation>();
    clips->AddClip("shoot", 0.5f, false);
    // With automatic play off, a clip that starts when the gun is shown was started by
    // gunplayanim.
    clips->playAutomatically = false;
    gun->AddComponent<gunplayanim>()->shoot = "shoot";
    Engine::FlushAwake();
    ShowPart();
    EXPECT_FALSE(clips->isPlaying());
    firing->SetActive(true);
    // No frame is stepped in between: the clip must be current as soon as the gun is shown.
    EXPECT_EQ(clips->current(), "shoot");
    EXPECT_EQ(gun->GetComponent<gunplayanim>()->anim.get(), clips);
}

// The skip button loads the splash at any moment: before the first frame, before the first
// card, in the middle, just before the end.
TEST_F(SniperShotTest, SkipLoadsTheSplashAtAnyMoment) {
    for (double at : {0.0, 0.05, 30.0, 86.0}) {
        SetUp();
        auto* skip = GameObject::Create("Skip")->AddComponent<Skip>();
        Engine::FlushAwake();
        RunTo(at);
        skip->SkipScene();
        // The scene is read one frame after the request, so the load has to be complete by the end
        // of this step.
        Engine::Step(kFrame);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, Skip::kNextScene) << at;
    }
}

}  // namespace
}  // namespace opening_test
