// Real SDL events pushed through the front end's event handling, then a frame stepped: buttons
// and sliders under the mouse, and aiming, scoping, firing and pausing in a mission.
#include <gtest/gtest.h>

#include <vector>

#include "app/scenario.h"
#include "desktop/frame_stats.h"
#include "desktop_fixture.h"
#include "hud/pause_manager.h"
#include "mission/mission_manager.h"
#include "platform/engine/physics.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "scenes/ui_builders.h"

namespace {

using engine::GameObject;

void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushMove(int x, int y, int dx, int dy, bool leftHeld) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class InputTest : public desktop_test::DrawingTest {};

TEST_F(InputTest, MouseClicksPressTheButtonTheyStartAndEndOn) {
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
        int presses = 0;
        GameObject* root = GameObject::Create("Screen");
        engine::Button* b =
            scenes::ButtonAt(root, "Play", {100, 100, 300, 120}, [&] { ++presses; });
        b->gameObject().SetActive(!c.hidden);
        engine::Engine::FlushAwake();
        Frame();
        PushMove(c.downX, c.downY, 0, 0, false);
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.downX, c.downY);
        Frame();
        EXPECT_EQ(presses, 0) << c.name << ": a press waits for the release";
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
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_FALSE(paths[0]->activeInHierarchy());
    // Next lies at (870, 600) 160x80.
    PushMove(950, 640, 0, 0, false);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 950, 640);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 950, 640);
    Frame();
    EXPECT_TRUE(paths[0]->activeInHierarchy());
}

TEST_F(InputTest, DraggingASliderSetsItsValueFromThePointer) {
    GameObject* root = GameObject::Create("Screen");
    auto* slider = GameObject::Create("Zoom", root)->AddComponent<engine::Slider>();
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
    PushMove(1100, 500, 700, 180, true);  // past its end, off its rect: still dragged
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1100, 500);
    PushMove(200, 500, -900, 0, false);  // let go: moves no more
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_EQ(changes, (std::vector<float>{1, 4}));

    // A tall slider (the scope's zoom) runs upwards: its minimum is at the bottom.
    auto* tall = GameObject::Create("Tall", root)->AddComponent<engine::Slider>();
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

class MissionInputTest : public desktop_test::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        if (IsSkipped()) return;
        engine::SceneManager::LoadScene("Big Buck 1");
        engine::Engine::ApplySceneLoadNow();
        for (int i = 0; i < 5; ++i) Frame();
        guns = engine::FindObjectOfType<sniper::GunHandler>();
        mission = MissionManager::Instance();
        ASSERT_NE(guns, nullptr);
        ASSERT_NE(mission, nullptr);
        ASSERT_FALSE(mission->enemies.empty());
    }
    // Aims the camera at the centre of deer 0's head, as the scenario's shoot command does.
    GameObject* AimAtFirstDeer() {
        GameObject* deer = mission->enemies[0].get();
        std::vector<GameObject*> open{deer};
        while (!open.empty()) {
            GameObject* at = open.back();
            open.pop_back();
            if (at->CompareTag("hit_head"))
                if (auto* zone = at->GetComponent<engine::Collider>()) {
                    guns->AimAt(zone->bounds().center);
                    return deer;
                }
            for (GameObject* child : at->children()) open.push_back(child);
        }
        return nullptr;
    }
    bool HitDeer(const GameObject* deer) const {
        for (const auto& r : guns->lastShot().receivers)
            if (r && r->rootObject.get() == deer) return true;
        return false;
    }
    sniper::GunHandler* guns = nullptr;
    MissionManager* mission = nullptr;
};

TEST_F(MissionInputTest, RightClickRaisesTheScopeAndALeftClickFiresAtTheDeer) {
    GameObject* deer = AimAtFirstDeer();
    ASSERT_NE(deer, nullptr);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 640, 360);
    Frame();
    ASSERT_TRUE(guns->CurrentGun()->isScoped);
    for (int i = 0; i < 30; ++i) Frame();  // the view narrows to the scope
    AimAtFirstDeer();                      // the deer walked on meanwhile
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
    for (int i = 0; i < 600 && !guns->lastShot().delivered; ++i) Frame();
    ASSERT_TRUE(guns->lastShot().delivered);
    EXPECT_TRUE(HitDeer(deer)) << "the shot went to " << guns->lastShot().receivers.size()
                               << " receivers";
    // Z lowers the scope again.
    PushKey(SDLK_z);
    Frame();
    EXPECT_FALSE(guns->CurrentGun()->isScoped);
}

TEST_F(MissionInputTest, DraggingAimsWithoutFiringAndAClickFires) {
    engine::Camera* cam = guns->camera.get();
    ASSERT_NE(cam, nullptr);
    const float yaw = cam->transform().eulerAngles().y;
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    PushMove(740, 360, 100, 0, true);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 740, 360);
    Frame();
    // 100 pixels at 0.1 degrees a pixel of a 60 degree view.
    EXPECT_NEAR(std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f), 10, 0.5f);
    EXPECT_EQ(guns->bulletsFired, 0) << "a drag is no shot";
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
}

TEST_F(MissionInputTest, EscPausesAndResumesAndNothingFiresWhilePaused) {
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    PushKey(SDLK_ESCAPE);
    Frame();
    EXPECT_TRUE(pause->gamePaused);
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
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(MissionInputTest, AFingerDraggedOverTheViewTurnsItAndATapOnFirePressesTheButton) {
    engine::Camera* cam = guns->camera.get();
    ASSERT_NE(cam, nullptr);
    const float yaw = cam->transform().eulerAngles().y;
    auto finger = [](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;  // fractions of the window
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Frame();
    finger(SDL_FINGERMOTION, 0.55f, 0.5f);
    Frame();
    finger(SDL_FINGERUP, 0.55f, 0.5f);
    Frame();
    // 64 reference pixels at the touch controller's 0.1 degrees a pixel.
    EXPECT_NEAR(std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f), 6.4f, 0.3f);
    EXPECT_EQ(guns->bulletsFired, 0);
    // The HUD's fire button lies at (1100, 520) 160x160.
    finger(SDL_FINGERDOWN, 1180.0f / 1280, 600.0f / 720);
    finger(SDL_FINGERUP, 1180.0f / 1280, 600.0f / 720);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
}

TEST_F(MissionInputTest, TheWheelAndTheGamepadWorkTheScopeTheAimTheTriggerAndThePause) {
    sniper::Gun* gun = guns->CurrentGun();
    engine::Camera* cam = guns->camera.get();
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_TRUE(gun && cam && pause);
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
    const int last = static_cast<int>(gun->zoomFOVs.size()) - 1;
    struct Step {
        int wheel, want;
    };
    for (Step s : {Step{1, 1}, Step{1, 2}, Step{-1, 1}, Step{-1, 0}, Step{-1, 0}}) {
        for (int i = 0; i < std::abs(s.wheel); ++i) wheel(s.wheel > 0 ? 1 : -1);
        Frame();
        EXPECT_EQ(gun->zoomStep, std::min(s.want, last)) << "after wheel " << s.wheel;
    }
    for (int i = 0; i < last + 1; ++i) wheel(1);
    Frame();
    EXPECT_EQ(gun->zoomStep, last) << "kept at the last step";

    // A stick held right turns the view every frame; let go, it stops.
    const float yaw = cam->transform().eulerAngles().y;
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    for (int i = 0; i < 10; ++i) Frame();
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Frame();
    const float turned = std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f);
    EXPECT_GT(turned, 0.05f);
    Frame();
    EXPECT_FLOAT_EQ(std::remainder(cam->transform().eulerAngles().y - yaw, 360.0f), turned);

    // The trigger fires once per pull.
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad(SDL_CONTROLLERAXISMOTION, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    Frame();
    EXPECT_EQ(guns->bulletsFired, 1);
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
    f3();
    Frame();
    EXPECT_EQ(desktop_test::BrightPixels(Shot(), 8, 8, 600, 38, 150), 0);
}

TEST(FrameStatsTest, FiguresComeFromTheLastFrames) {
    desktop::FrameStats stats;
    EXPECT_EQ(stats.fps(), 0);
    for (int i = 0; i < 300; ++i) stats.Add(i < 100 ? 50 : 20, 1.5, 0.25, 42, 7);
    EXPECT_NEAR(stats.meanFrameMs(), 20, 1e-9) << "only the last 120 frames count";
    EXPECT_NEAR(stats.fps(), 50, 1e-9);
    EXPECT_NEAR(stats.worstFrameMs(), 20, 1e-9);
    stats.Add(80, 1.5, 0.25, 42, 7);
    EXPECT_NEAR(stats.worstFrameMs(), 80, 1e-9);
    const std::string line = stats.Line();
    for (const char* part :
         {"fps", "worst 80.0", "scene 1.50 ms", "UI 0.25 ms", "42 objects", "7 draw calls"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}

TEST_F(InputTest, ClosingTheWindowEndsTheRunLikeAStopSignal) {
    desktop::FrontEnd own;
    ASSERT_TRUE(own.Open({desktop::WindowMode::Offscreen, 640, 360, false}));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(own.window());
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
