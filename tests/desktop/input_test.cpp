// Real SDL events pushed through the front end's event handling, then a frame stepped: buttons
// and sliders under the mouse, and aiming, scoping, firing and pausing in a mission.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/scenario.h"
#include "desktop/advert_overlay.h"
#include "desktop/frame_stats.h"
#include "desktop_fixture.h"
#include "hud/controls_card.h"
#include "hud/pause_manager.h"
#include "mission/mission_manager.h"
#include "mission_fixture.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/physics.h"
#include "platform/progress_store/memory_store.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "presentation/company_name.h"
#include "scenes/ui_builders.h"

namespace {

using engine::GameObject;

using desktop_test::PushButton;
using desktop_test::PushKey;
using desktop_test::PushMove;

// Adds nothing to the drawing fixture but a suite name. Its tests build or load the screen they
// need, while MissionInputTest starts with a mission already running.
class InputTest : public desktop_test::DrawingTest {};

TEST_F(InputTest, MouseClicksPressTheButtonTheyStartAndEndOn) {
    // The button covers x 100 to 400 and y 100 to 220, so (250, 160) is its centre, (450, 160)
    // lies 50 pixels past its right edge and (600, 400) is clear of it both ways. A press counts
    // when down and up both land on the shown button.
    struct Case {
        const char* name;
        int downX, downY, upX, upY;
        bool hidden;
        int presses;
    };
    const Case cases[] = {
        {"click on the button", 250, 160, 250, 160, false, 1},
        {"click beside it", 450, 160, 450, 160, false, 0},
        {"pressed, let go off it", 250, 160, 600, 400, false, 0},
        {"down beside, up on it", 600, 400, 250, 160, false, 0},
        {"hidden button", 250, 160, 250, 160, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        // The button's callback holds a reference to this iteration's counter, so the button must
        // not be clicked once the iteration has ended.
        int presses = 0;
        GameObject* root = GameObject::Create("Screen");
        engine::Button* b =
            scenes::ButtonAt(root, "Play", {100, 100, 300, 120}, [&] { ++presses; });
        b->gameObject().SetActive(!c.hidden);
        engine::Engine::FlushAwake();
        Frame();
        // The pointer is moved first, with no button held, so the press arrives with the mouse
        // already at that place.
        PushMove(c.downX, c.downY, 0, 0, false);
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.downX, c.downY);
        // A frame between press and release lets the press be handled on its own. Without it the
        // check below could not tell a button that acts on the press from one that waits for the
        // release.
        Frame();
        EXPECT_EQ(presses, 0) << c.name << ": a press waits for the release";
        // The move carries the held left button and the true distance, as a real drag would: from
        // (250, 160) to (600, 400) that is 350 and 240.
        PushMove(c.upX, c.upY, c.upX - c.downX, c.upY - c.downY, true);
        PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.upX, c.upY);
        Frame();
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

TEST_F(InputTest, AClickOnTheResultsScreensNextButtonStartsTheLoading) {
    progress::Prefs::SetInt("NextMissionNum", 1);
    engine::SceneManager::LoadScene(7);
    engine::Engine::ApplySceneLoadNow();
    for (int i = 0; i < 15 * 60; ++i) Frame();  // the entrance shows its buttons one by one
    const auto paths = app::ScenarioContext::FindAll("Results/Loading_Panel1");
    // The later lines index paths[0], so the test has to stop here unless exactly one panel was
    // found.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_FALSE(paths[0]->activeInHierarchy());
    // Next lies at (870, 600) 160x80.
    PushMove(950, 640, 0, 0, false);
    // The point is the button's centre: 870 + 80 and 600 + 40. Press and release are both queued
    // before one frame, so a click shorter than a frame has to count as well.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 950, 640);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 950, 640);
    Frame();
    EXPECT_TRUE(paths[0]->activeInHierarchy());
}

TEST_F(InputTest, DraggingASliderSetsItsValueFromThePointer) {
    GameObject* root = GameObject::Create("Screen");
    auto* slider = GameObject::Create("Zoom", root)->AddComponent<engine::Slider>();
    // The track runs from x 200 to 1000 for values 0 to 4, so a pointer at x 400 gives (400 - 200)
    // / 800 * 4 = 1.
    slider->rect = {200, 300, 800, 40};
    slider->minValue = 0;
    slider->maxValue = 4;
    std::vector<float> changes;
    slider->AddListener([&](float v) { changes.push_back(v); });
    engine::Engine::FlushAwake();
    Frame();
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 320);  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // x 1100 would work out as 4.5, so the value has to be clamped to the maximum of 4. y 500 is
    // below the slider's rect, which ends at 340, so the drag must hold on to the slider it began
    // on.
    PushMove(1100, 500, 700, 180, true);  // past its end, off its rect: still dragged
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1100, 500);
    // x 200 is the very start of the track, so a drag that had outlived the release would show as
    // a value of 0.
    PushMove(200, 500, -900, 0, false);  // let go: moves no more
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // One call for the press and one for the drag. The release and the free move after it must not
    // call the listener, since the value did not change.
    EXPECT_EQ(changes, (std::vector<float>{1, 4}));

    // A tall slider (the scope's zoom) runs upwards: its minimum is at the bottom.
    auto* tall = GameObject::Create("Tall", root)->AddComponent<engine::Slider>();
    // The rect spans y 200 to 500, and x 1210 is the middle of its width. The value is (500 - y) /
    // 300 * 3, rounded because of wholeNumbers: y 300 gives 2, y 390 gives 1.1 and so 1, y 495
    // gives 0.05 and so 0, y 205 gives 2.95 and so 3.
    tall->rect = {1180, 200, 60, 300};
    tall->maxValue = 3;
    tall->wholeNumbers = true;
    engine::Engine::FlushAwake();
    struct Case {
        int y;
        float value;
    };
    for (Case c : {Case{300, 2}, Case{495, 0}, Case{205, 3}, Case{390, 1}}) {
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1210, c.y);
        PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1210, c.y);
        Frame();
        EXPECT_FLOAT_EQ(tall->value(), c.value) << "pressed at y " << c.y;
    }
}

using MissionInputTest = desktop_test::MissionTest;

TEST_F(MissionInputTest, RightClickRaisesTheScopeAndALeftClickFiresAtTheDeer) {
    GameObject* deer = AimAtFirstDeer();
    // AimAtFirstDeer returns null when no head zone with a collider is found under the deer. The
    // camera has then not been aimed, and a shot would prove nothing.
    ASSERT_NE(deer, nullptr);
    // The press alone raises the scope; no release of the right button is sent in this test.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 640, 360);
    Frame();
    ASSERT_TRUE(guns->CurrentGun()->isScoped);
    for (int i = 0; i < 30; ++i) Frame();  // the view narrows to the scope
    AimAtFirstDeer();                      // the deer walked on meanwhile
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
    // The hit is reported some frames after the trigger, so the loop runs until the shot is
    // delivered. The limit of 600 frames keeps a shot that is never delivered from hanging the
    // test, and the assertion after it reports that case.
    for (int i = 0; i < 600 && !guns->lastShot().delivered; ++i) Frame();
    ASSERT_TRUE(guns->lastShot().delivered);
    EXPECT_TRUE(HitDeer(deer)) << "the shot went to " << guns->lastShot().receivers.size()
                               << " receivers";
    // Z lowers the scope again.
    PushKey(SDLK_z);
    Frame();
    EXPECT_FALSE(guns->CurrentGun()->isScoped);
}

TEST_F(MissionInputTest, UnscopedTheMouseAimsWithoutAButtonAndAPressFires) {
    engine::Camera* cam = guns->camera.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(view->input().aiming()) << "in play the pointer is held and every move aims";
    ASSERT_FALSE(guns->CurrentGun()->isScoped);
    // The turn is measured as a difference from this view, because the mission decides where the
    // camera looks at the start.
    const engine::Vec3 before = cam->transform().eulerAngles();
    PushMove(740, 310, 100, -50, false);  // no button held
    Frame();
    const engine::Vec3 after = cam->transform().eulerAngles();
    // 100 and 50 pixels at 0.1 degrees a pixel of a 60 degree view: right and up.
    EXPECT_NEAR(std::remainder(after.y - before.y, 360.0f), 10, 0.5f);
    // Looking up lowers the x angle, so the difference is taken the other way round to give a
    // positive 5.
    EXPECT_NEAR(std::remainder(before.x - after.x, 360.0f), 5, 0.5f);
    EXPECT_EQ(guns->bulletsFired, 0) << "moving is no shot";
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1) << "the press fires at once";
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1) << "the release does nothing";
}

TEST_F(MissionInputTest, TheLookFollowsTheSensitivityAndInvertSettings) {
    engine::Camera* cam = guns->camera.get();
    ASSERT_NE(cam, nullptr);
    struct Case {
        const char* name;
        // Percent of the standard feel, held between 25 and 400. The standard is 0.1 degrees a
        // pixel, so a move of 40 and 20 pixels gives 4 and 2 degrees; at 5 percent the floor of 25
        // makes that 1 and 0.5, and at 9000 the ceiling of 400 makes it 16 and 8.
        int percent;  // -1: not stored
        // A null leaves the key out of the store. The text has to match "true" exactly to invert,
        // so "True" counts as off.
        const char* invert;
        float yaw, up;  // degrees for a move of 40 pixels right and 20 up
    };
    const Case cases[] = {
        {"no settings: the standard feel", -1, nullptr, 4, 2},
        {"half", 50, nullptr, 2, 1},
        {"double", 200, "false", 8, 4},
        {"below the lowest: a quarter", 5, nullptr, 1, 0.5f},
        {"above the highest: four times", 9000, nullptr, 16, 8},
        {"inverted", 100, "true", 4, -2},
        {"not quite true is not inverted", 100, "True", 4, 2},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that a setting of the case before cannot reach one that
        // leaves it unset.
        progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
        if (c.percent >= 0) progress::Prefs::SetInt("SettingsMouseSensitivity", c.percent);
        if (c.invert) progress::Prefs::SetString("SettingsInvertY", c.invert);
        // Starting from zero angles makes the angles after the move the turn itself, so no earlier
        // view has to be subtracted.
        cam->transform().SetEulerAngles({0, 0, 0});
        Frame();  // the mapping reads the settings each frame
        PushMove(680, 340, 40, -20, false);
        Frame();
        const engine::Vec3 e = cam->transform().eulerAngles();
        EXPECT_NEAR(std::remainder(e.y, 360.0f), c.yaw, 0.05f) << c.name;
        // The sign is turned because looking up gives a negative x angle; the inverted case then
        // reads -2.
        EXPECT_NEAR(-std::remainder(e.x, 360.0f), c.up, 0.05f) << c.name;
    }
}

TEST_F(MissionInputTest, WithTheScopeUpAClickOnTheDrawnPauseButtonFiresAndEscPauses) {
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 640, 360);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 640, 360);
    Frame();
    ASSERT_TRUE(guns->CurrentGun()->isScoped);
    // The pause button is drawn at (20, 620) 90x80; the slow-motion and zoom buttons on the
    // right. With the pointer held, a click there is a shot like any other.
    progress::Prefs::SetInt("slowspeed", 3);
    for (auto [x, y] : {std::pair{65, 660}, std::pair{1180, 244}, std::pair{1180, 420}}) {
        // Taken anew for each click, so each has to add exactly one shot of its own.
        const int fired = guns->bulletsFired;
        PushMove(x, y, 0, 0, false);
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
        Frame();
        EXPECT_EQ(guns->bulletsFired, fired + 1) << "a click at " << x << ", " << y;
        EXPECT_FALSE(pause->gamePaused) << "a click at " << x << ", " << y;
        EXPECT_TRUE(guns->CurrentGun()->isScoped) << "a click at " << x << ", " << y;
        // Without this wait the next click could fall within the fire interval and give no shot,
        // which would look like a click taken by a button.
        for (int i = 0; i < 70; ++i) Frame();  // the gun's fire interval
    }
    EXPECT_EQ(progress::Prefs::GetInt("slowspeed", 0), 3) << "no slow motion was spent";
    PushKey(SDLK_ESCAPE);
    Frame();
    EXPECT_TRUE(pause->gamePaused);
    // Whether the view still aims is checked one frame after the pause took hold, not in the same
    // frame.
    Frame();
    EXPECT_FALSE(view->input().aiming()) << "paused, the pointer is free to work the panel";
}

TEST_F(MissionInputTest, QAndShiftStartSlowMotionButNotWhilePaused) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        bool paused;
        int left;  // charges left of 2
    };
    const Case cases[] = {
        {"Q", SDLK_q, false, 1},
        {"left shift", SDLK_LSHIFT, false, 1},
        {"right shift", SDLK_RSHIFT, false, 1},
        {"Q while paused", SDLK_q, true, 2},
    };
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    for (const Case& c : cases) {
        // Refilled for each case, because the case before may have spent one: 2 goes to 1 in play
        // and stays 2 while paused.
        progress::Prefs::SetInt("slowspeed", 2);
        if (c.paused) pause->pauseGame();
        // The pause gets a frame to take hold before the key arrives.
        Frame();
        PushKey(c.key);
        Frame();
        EXPECT_EQ(progress::Prefs::GetInt("slowspeed", 0), c.left) << c.name;
        // Play has to go on again before the next case or the end of the test, since all cases
        // share one mission.
        if (c.paused) pause->resumeGame();
    }
}

TEST_F(MissionInputTest, TheWheelAndThePlusAndMinusKeysMoveTheZoomSlider) {
    PushKey(SDLK_z);
    Frame();
    sniper::Gun* gun = guns->CurrentGun();
    ASSERT_TRUE(gun->isScoped);
    // A second frame after the scope went up, so that the slider has followed the gun before it is
    // looked up and checked as shown.
    Frame();
    const auto sliders = app::ScenarioContext::FindAll("HUD/ZoomSlider");
    ASSERT_EQ(sliders.size(), 1u);
    auto* slider = sliders[0]->GetComponent<engine::Slider>();
    ASSERT_TRUE(slider && slider->shown());
    auto wheel = [](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        SDL_PushEvent(&e);
    };
    // Each expected step builds on the one before: 1, 2, 1, 2, 0. The order of the table matters,
    // and a step cannot be moved or run alone.
    struct Step {
        const char* name;
        std::function<void()> act;
        int step;
    };
    // The plus key is sent as SDLK_EQUALS, the code of that key without shift. The last entry
    // queues two wheel events before one frame, and both have to count to get from 2 to 0.
    const Step steps[] = {
        {"wheel up", [&] { wheel(1); }, 1},
        {"wheel up again", [&] { wheel(1); }, 2},
        {"minus", [] { PushKey(SDLK_MINUS); }, 1},
        {"plus", [] { PushKey(SDLK_EQUALS); }, 2},
        {"wheel down twice",
         [&] {
             wheel(-1);
             wheel(-1);
         },
         0},
    };
    for (const Step& st : steps) {
        st.act();
        Frame();
        Frame();  // the slider follows in the frame after the step changed
        EXPECT_EQ(gun->zoomStep, st.step) << st.name;
        EXPECT_FLOAT_EQ(slider->value(), static_cast<float>(st.step)) << st.name;
    }
}

TEST_F(MissionInputTest, EscPausesAndResumesAndNothingFiresWhilePaused) {
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    PushKey(SDLK_ESCAPE);
    Frame();
    EXPECT_TRUE(pause->gamePaused);
    // The right button is tried first and then the left, so both raising the scope and firing are
    // covered while the pause is on.
    for (Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_LEFT}) {
        PushButton(SDL_MOUSEBUTTONDOWN, button, 640, 200);
        PushButton(SDL_MOUSEBUTTONUP, button, 640, 200);
        Frame();
    }
    EXPECT_EQ(guns->bulletsFired, 0) << "both input controllers are off while paused";
    EXPECT_FALSE(guns->CurrentGun()->isScoped);
    PushKey(SDLK_ESCAPE);
    Frame();
    EXPECT_FALSE(pause->gamePaused);
    // Resuming has to give the game its normal speed back as well as clear the flag; at a scale of
    // 0 the mission would stand still.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(MissionInputTest, AFingerDraggedOverTheViewTurnsItAndATapOnFirePressesTheButton) {
    engine::Camera* cam = guns->camera.get();
    ASSERT_NE(cam, nullptr);
    const float yaw = cam->transform().eulerAngles().y;
    auto finger = [](Uint32 type, float x, float y) {
        // Down, motion and up share one finger id, so they belong to one touch. The event's dx and
        // dy stay 0, so the turn has to come from the change in position.
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;  // fractions of the window
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Frame();
    // 0.05 of the reference width of 1280 is 64 pixels, and at 0.1 degrees each that makes a turn
    // of 6.4 degrees.
    finger(SDL_FINGERMOTION, 0.55f, 0.5f);
    Frame();
    finger(SDL_FINGERUP, 0.55f, 0.5f);
    Frame();
    // 64 reference pixels at the touch controller's 0.1 degrees a pixel.
    EXPECT_NEAR(std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f), 6.4f, 0.3f);
    // Neither the touch in the middle of the view nor its release counts as a shot; only the fire
    // button does that for a finger.
    EXPECT_EQ(guns->bulletsFired, 0);
    // The HUD's fire button lies at (1100, 520) 160x160.
    finger(SDL_FINGERDOWN, 1180.0f / 1280, 600.0f / 720);
    // Lifted at the same point, the button's centre, before a frame has run: a tap shorter than a
    // frame still has to fire.
    finger(SDL_FINGERUP, 1180.0f / 1280, 600.0f / 720);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
}

TEST_F(MissionInputTest, TheWheelAndTheGamepadWorkTheScopeTheAimTheTriggerAndThePause) {
    sniper::Gun* gun = guns->CurrentGun();
    engine::Camera* cam = guns->camera.get();
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_TRUE(gun && cam && pause);
    // The second argument is an axis or a button depending on the event type, and the value counts
    // for an axis alone. The two parts share memory in SDL_Event, so only the one that belongs to
    // the type is filled.
    auto pad = [](Uint32 type, Uint8 what, Sint16 value) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_CONTROLLERAXISMOTION) {
            e.caxis.axis = what;
            e.caxis.value = value;
        } else {
            e.cbutton.button = what;
        }
        SDL_PushEvent(&e);
    };
    auto wheel = [](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        SDL_PushEvent(&e);
    };
    wheel(1);
    Frame();
    EXPECT_EQ(gun->zoomStep, 0) << "the wheel does nothing while the scope is down";
    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    Frame();
    ASSERT_TRUE(gun->isScoped);
    // The gun's own table of views sets the highest zoom step, so the limit is read from it and
    // not written here as a number.
    const int last = static_cast<int>(gun->zoomFOVs.size()) - 1;
    struct Step {
        int wheel, want;
    };
    // The steps add up from zoom step 0. The last notch down comes when the gun is already at 0
    // and has to leave it there.
    for (Step s : {Step{1, 1}, Step{1, 2}, Step{-1, 1}, Step{-1, 0}, Step{-1, 0}}) {
        for (int i = 0; i < std::abs(s.wheel); ++i) wheel(s.wheel > 0 ? 1 : -1);
        Frame();
        EXPECT_EQ(gun->zoomStep, std::min(s.want, last)) << "after wheel " << s.wheel;
    }
    // The gun is at step 0 here, so last + 1 notches are one more than it has steps, and the extra
    // one must be dropped.
    for (int i = 0; i < last + 1; ++i) wheel(1);
    Frame();
    EXPECT_EQ(gun->zoomStep, last) << "kept at the last step";

    // A stick held right turns the view every frame; let go, it stops.
    const float yaw = cam->transform().eulerAngles().y;
    // One event stands for a stick held at its full range: SDL reports an axis when it changes, so
    // the turning has to go on from the remembered position over ten frames.
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    for (int i = 0; i < 10; ++i) Frame();
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    // This frame takes in the centred stick. The angle is sampled after it, so the next frame can
    // be compared with a view that should be at rest.
    Frame();
    const float turned = std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f);
    EXPECT_GT(turned, 0.05f);
    Frame();
    EXPECT_FLOAT_EQ(std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f), turned);

    // The trigger fires once per pull.
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // A second reading while the trigger is still pulled, as the axis gives in real use. It must
    // not count as a new pull, so one shot is expected.
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
    // Letting the trigger back to 0 ends the pull, before Start is tried.
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Frame();

    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START, 0);
    Frame();
    EXPECT_TRUE(pause->gamePaused);
    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START, 0);
    Frame();
    EXPECT_FALSE(pause->gamePaused);
}

TEST_F(InputTest, F3ShowsTheFrameFiguresOverTheGame) {
    GameObject* root = GameObject::Create("Screen");
    // A black picture over the whole 1280x720 view, so that bright pixels in the strip checked
    // below come from the line of figures and not from the scene.
    auto* backdrop = root->AddComponent<engine::Image>();
    backdrop->rect = {0, 0, 1280, 720};
    backdrop->color = engine::Color::black();
    engine::Engine::FlushAwake();
    auto f3 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F3;
        SDL_PushEvent(&e);
    };
    Frame();
    EXPECT_EQ(desktop_test::BrightPixels(Shot(), 8, 8, 600, 38, 150), 0);
    f3();
    Frame();
    EXPECT_TRUE(view->input().statsShown());
    EXPECT_GT(desktop_test::BrightPixels(Shot(), 8, 8, 600, 38, 150), 100) << "the figures' line";
    // The same key takes the figures away again, and the strip has to be as dark as before the
    // first press.
    f3();
    Frame();
    EXPECT_EQ(desktop_test::BrightPixels(Shot(), 8, 8, 600, 38, 150), 0);
}

TEST(FrameStatsTest, FiguresComeFromTheLastFrames) {
    desktop::FrameStats stats;
    // With no frame added there is no mean to divide by, and the rate has to be 0.
    EXPECT_EQ(stats.fps(), 0);
    // 100 frames of 50 ms and then 200 of 20 ms. The last 120 are all 20 ms, so the mean is 20 and
    // the rate 1000 / 20 = 50; over all 300 the mean would be 30 and the worst 50.
    for (int i = 0; i < 300; ++i) stats.Add(i < 100 ? 50 : 20, 1.5, 0.25, 42, 7);
    EXPECT_NEAR(stats.meanFrameMs(), 20, 1e-9) << "only the last 120 frames count";
    EXPECT_NEAR(stats.fps(), 50, 1e-9);
    EXPECT_NEAR(stats.worstFrameMs(), 20, 1e-9);
    // A single slow frame has to show at once as the worst, though it moves the mean only from 20
    // to 20.5.
    stats.Add(80, 1.5, 0.25, 42, 7);
    EXPECT_NEAR(stats.worstFrameMs(), 80, 1e-9);
    const std::string line = stats.Line();
    // The pieces are looked for one by one, so their order and the text between them may change
    // without breaking the test.
    for (const char* part :
         {"fps", "worst 80.0", "scene 1.50 ms", "UI 0.25 ms", "42 objects", "7 draw calls"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}

TEST_F(InputTest, ClosingTheWindowEndsTheRunLikeAStopSignal) {
    // A second front end beside the fixture's own, with a smaller window, so that ending its run
    // leaves the shared one open for the check at the end.
    desktop::FrontEnd own;
    ASSERT_TRUE(own.Open({desktop::WindowMode::Offscreen, 640, 360, false}));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Two windows are open, so the event has to name the one that is closing.
    close.window.windowID = SDL_GetWindowID(own.window());
    // Handed over directly and before Run, not through the queue. Run then finds the end already
    // asked for and returns after 0 frames, having loaded the opening scene.
    own.HandleEvent(close);
    EXPECT_EQ(own.Run(nullptr), 0);
    EXPECT_TRUE(engine::Log::Contains("desktop: window closed after 0 frames"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0) << "the opening was loaded";
    own.Close();
    // The shared view draws on after another view came and went.
    Frame();
    EXPECT_EQ(Shot().width, 1280);
}

}  // namespace

namespace {

// Sends the press without a release, which is what the tests below rely on: each action has to
// come from the button going down.
void PushPadButton(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    SDL_PushEvent(&e);
}

class PromptTest : public desktop_test::DrawingTest {};

TEST_F(PromptTest, SpaceEnterOrTheGamepadsASkipTheIntroAndTouchTheSplash) {
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Space", [] { PushKey(SDLK_SPACE); }},
        {"Enter", [] { PushKey(SDLK_RETURN); }},
        {"the gamepad's A", [] { PushPadButton(SDL_CONTROLLER_BUTTON_A); }},
    };
    for (const Case& c : cases) {
        // The hand-made SetUp also undoes the scene the case before left behind, as each case has
        // to start from the intro.
        SetUp();  // a world of its own: no advert of the last case is ready to show over the intro
        engine::SceneManager::LoadScene(0);
        engine::Engine::ApplySceneLoadNow();
        for (int i = 0; i < 30; ++i) Frame();
        c.press();
        Frame();  // the skip button's load happens at the end of the frame
        Frame();
        ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1) << c.name;
        auto* splash = engine::FindObjectOfType<CompanyName>();
        ASSERT_NE(splash, nullptr) << c.name;
        // The same key does both jobs, so the splash has to ignore it until its touch button is
        // up; otherwise a second tap meant for the intro would start the title too early.
        c.press();  // before its touch button is up, nothing happens
        Frame();
        EXPECT_FALSE(splash->gameLogo->activeSelf()) << c.name;
        // 420 frames are seven seconds at 60 a second, enough for the splash to bring up its touch
        // button.
        for (int i = 0; i < 7 * 60; ++i) Frame();
        ASSERT_TRUE(splash->TouchScreenbtn->activeInHierarchy()) << c.name;
        c.press();
        Frame();
        EXPECT_TRUE(splash->gameLogo->activeSelf()) << c.name << ": the title starts";
    }
}

TEST_F(PromptTest, TheSplashsKeyShowsWhileTheTouchWaitsAndGoesOnceItIsTaken) {
    // The key's gold rim beside "TOUCH TO START", at about (810, 612) 80x26.
    auto rim = [](const desktop::Picture& p) {
        int n = 0;
        for (int y = 606; y < 644; ++y)
            for (int x = 800; x < 900; ++x) {
                const auto c = p.At(x, y);
                if (c.r > 200 && c.g > 170 && c.g < 240 && c.b < 130) ++n;
            }
        return n;
    };
    engine::SceneManager::LoadScene(0);
    engine::Engine::ApplySceneLoadNow();
    for (int i = 0; i < 30; ++i) Frame();
    PushKey(SDLK_SPACE);  // skips the intro, and the keyboard is in use
    for (int i = 0; i < 7 * 60; ++i) Frame();
    auto* splash = engine::FindObjectOfType<CompanyName>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->TouchScreenbtn->activeInHierarchy());
    EXPECT_GT(rim(Shot()), 60) << "the key beside the prompt";
    PushKey(SDLK_SPACE);
    // Three seconds for the title and its card to come in over the prompt before the pixels are
    // counted again.
    for (int i = 0; i < 3 * 60; ++i) Frame();
    ASSERT_TRUE(splash->gameLogo->activeSelf());
    EXPECT_LT(rim(Shot()), 10) << "the title and its loading card cover the prompt and its key";
}

TEST_F(PromptTest, EscOrEnterClosesAnAdvertOnceItsCloseShowsAndNoKeyReachesTheGameBefore) {
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Esc", [] { PushKey(SDLK_ESCAPE); }},
        {"Enter", [] { PushKey(SDLK_KP_ENTER); }},
        {"the gamepad's A", [] { PushPadButton(SDL_CONTROLLER_BUTTON_A); }},
    };
    for (const Case& c : cases) {
        SetUp();
        engine::SceneManager::LoadScene("Big Buck 1");
        engine::Engine::ApplySceneLoadNow();
        for (int i = 0; i < 5; ++i) Frame();
        // The service is reached through its general interface, while the test needs the test
        // network's own Tick to move the advert's clock by hand.
        auto* network = dynamic_cast<ads::TestBannerNetwork*>(&ads::Services::Banner());
        ASSERT_NE(network, nullptr);
        auto advert = desktop_test::ShowTestInterstitial(*network);
        network->Tick(1);
        ASSERT_TRUE(desktop::AdvertOverlay::Shown()) << c.name;
        auto* pause = engine::FindObjectOfType<PauseControllerBase>();
        auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
        // Too early to close: the advert has had one second of its five. Z and Esc follow because
        // in play they would raise the scope and pause, so the two checks below show whether a key
        // got through to the game.
        c.close();
        PushKey(SDLK_z);
        PushKey(SDLK_ESCAPE);
        Frame();
        network->Tick(0.01);
        EXPECT_TRUE(desktop::AdvertOverlay::Shown()) << c.name << ": no close before five seconds";
        EXPECT_FALSE(pause->gamePaused) << c.name;
        EXPECT_FALSE(guns->CurrentGun()->isScoped) << c.name;
        // With 1 and 0.01 seconds already gone this comes to 5.51, past the five seconds before
        // which the advert cannot be closed.
        network->Tick(4.5);
        c.close();
        Frame();
        // A small step of the network's clock after the key, before the overlay is checked as
        // gone.
        network->Tick(0.01);
        EXPECT_FALSE(desktop::AdvertOverlay::Shown()) << c.name;
        // This matters most for Esc, which pauses the mission when no advert is up: one press must
        // not do both.
        EXPECT_FALSE(pause->gamePaused) << c.name << ": the key that closed it paused nothing";
        EXPECT_TRUE(engine::Log::Contains("desktop: advert closed by the player with a key"))
            << c.name;
    }
}

TEST_F(PromptTest, F1OrHShowsTheControlsCardAnyOtherKeyOrAClickPutsItAway) {
    GameObject* root = GameObject::Create("Screen");
    int presses = 0;
    scenes::ButtonAt(root, "Play", {100, 100, 300, 120}, [&] { ++presses; });
    engine::Engine::FlushAwake();
    Frame();
    PushKey(SDLK_F1);
    Frame();
    EXPECT_TRUE(hud::ControlsCardShown());
    PushKey(SDLK_h);
    Frame();
    EXPECT_FALSE(hud::ControlsCardShown()) << "F1 and H flip it";
    PushKey(SDLK_h);
    Frame();
    ASSERT_TRUE(hud::ControlsCardShown());
    PushKey(SDLK_a);
    Frame();
    EXPECT_FALSE(hud::ControlsCardShown()) << "any other key";
    PushKey(SDLK_F1);
    Frame();
    ASSERT_TRUE(hud::ControlsCardShown());
    // Outside a mission the click that puts it away does nothing else.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 250, 160);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 250, 160);
    Frame();
    EXPECT_FALSE(hud::ControlsCardShown());
    EXPECT_EQ(presses, 0);
    // The same click again, now with no card up. It reaches the button, which shows that the count
    // of 0 above was the card's doing and not a click that missed.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 250, 160);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 250, 160);
    Frame();
    EXPECT_EQ(presses, 1);
}

TEST_F(MissionInputTest, TheCardPutAwayByAClickInPlayLetsTheClickFire) {
    hud::ShowControlsCard();
    Frame();
    // Unlike outside a mission, the press does two things here: it puts the card away and fires.
    // The pointer is held for aiming in play, so a click there is meant as a shot.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_FALSE(hud::ControlsCardShown());
    EXPECT_EQ(guns->bulletsFired, 1);
    hud::ShowControlsCard();
    Frame();
    PushKey(SDLK_ESCAPE);  // Esc only puts the card away
    Frame();
    EXPECT_FALSE(hud::ControlsCardShown());
    EXPECT_FALSE(engine::FindObjectOfType<PauseControllerBase>()->gamePaused);
}

}  // namespace
