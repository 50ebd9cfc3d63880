/*
 * Turns requests from the player's devices into work posted to the engine, and answers questions
 * about the current state of play. Aim and Fire write into the shared InputState for whichever
 * controller is enabled, while scope, zoom, pause and slow motion act on the game objects
 * directly. Those posted steps look up their objects when they run, not when they are posted, so
 * they follow scene and pause changes in between. The queries at the end read the scene at once
 * and change nothing.
 */
#include "desktop/player_actions.h"

#include <algorithm>

#include "desktop/advert_overlay.h"
#include "hud/pause_manager.h"
#include "mission/mission_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_controller.h"
#include "platform/sniper_kit/input_state.h"
#include "presentation/company_name.h"
#include "presentation/skip.h"

namespace desktop::actions {
namespace {

// The player's controller that is switched on, keyboard-and-mouse first.
struct Controllers {
    sniper::FPSInputController* desk = nullptr;
    sniper::FPSInputControllerMobile* touch = nullptr;
};

// If several controllers of one kind are enabled, the last one found wins. A null pointer means
// none of that kind is on, and callers take both being null as a reason to do nothing.
Controllers Enabled() {
    Controllers c;
    for (auto* d : engine::FindObjectsOfType<sniper::FPSInputController>())
        if (d->enabled) c.desk = d;
    for (auto* t : engine::FindObjectsOfType<sniper::FPSInputControllerMobile>())
        if (t->enabled) c.touch = t;
    return c;
}

struct Point {
    float x, y;
};
Point Centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

sniper::Gun* CarriedGun() {
    auto* handler = engine::FindObjectOfType<sniper::GunHandler>();
    return handler ? handler->CurrentGun() : nullptr;
}

bool Paused() {
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    return pause && pause->gamePaused;
}

bool Viewing() {
    for (auto* b : engine::FindObjectsOfType<sniper::BulletTimeCamera>())
        if (b->viewing()) return true;
    return false;
}

}  // namespace

void Aim(float yaw, float pitch) {
    // The angles are captured by value because the posted step runs after Aim has returned.
    engine::Engine::PostInput([yaw, pitch] {
        // The shot's own view is up: the player's eyes stay where the shot left them.
        if (Viewing()) return;
        const Controllers c = Enabled();
        sniper::InputState& in = sniper::InputState::Current();
        if (c.desk) {
            // Added rather than assigned, so several movements posted before the input is read add
            // up.
            in.aimYaw += yaw;
            in.aimPitch += pitch;
        } else if (c.touch && c.touch->touchSensitivity > 0) {
            // The drag starts in the middle of the aim area and is divided by the sensitivity, so
            // 3 degrees at sensitivity 0.5 become a drag of 6. The test above keeps the divisor
            // positive.
            const auto at = Centre(c.touch->aimArea);
            const float k = c.touch->touchSensitivity;
            in.touches.push_back({at.x, at.y, yaw / k, -pitch / k, false});
        }
    });
}

void Fire() {
    engine::Engine::PostInput([] {
        const Controllers c = Enabled();
        sniper::InputState& in = sniper::InputState::Current();
        if (c.desk) {
            in.fire = true;
        } else if (c.touch) {
            const auto at = Centre(c.touch->shootArea);
            // No movement and a true last field set this touch apart from the aiming drag, which
            // passes false.
            in.touches.push_back({at.x, at.y, 0, 0, true});
        }
    });
}

void ToggleScope() {
    engine::Engine::PostInput([] {
        const Controllers c = Enabled();
        if (!c.desk && !c.touch) return;
        if (sniper::Gun* gun = CarriedGun()) gun->SetScope(!gun->isScoped);
    });
}

void Zoom(int steps) {
    engine::Engine::PostInput([steps] {
        const Controllers c = Enabled();
        if (!c.desk && !c.touch) return;
        sniper::Gun* gun = CarriedGun();
        // An empty zoom list must stop here: `last` would be -1 and std::clamp needs its lower
        // bound not to exceed its upper.
        if (!gun || !gun->isScoped || gun->zoomFOVs.empty()) return;
        const int last = static_cast<int>(gun->zoomFOVs.size()) - 1;
        // With three zoom steps `last` is 2, so step 1 plus 4 gives 2, and step 1 minus 3 gives 0.
        gun->zoomStep = std::clamp(gun->ClampedZoomStep() + steps, 0, last);
    });
}

void TogglePause() {
    engine::Engine::PostInput([] {
        // The controllers are not consulted here, since they are off during a pause and resuming
        // must still work.
        auto* pause = engine::FindObjectOfType<PauseControllerBase>();
        if (!pause) return;
        if (pause->gamePaused)
            pause->resumeGame();
        else
            pause->pauseGame();
    });
}

void SlowMotion() {
    engine::Engine::PostInput([] {
        const Controllers c = Enabled();
        if (!c.desk && !c.touch) return;  // paused: the HUD's button is under the pause panel
        if (MissionManager* mission = MissionManager::Instance())
            mission->functionkanaamkyarakhon();
    });
}

bool PressPrompt() {
    engine::Ref<engine::Button> prompt;
    for (Skip* skip : engine::FindObjectsOfType<Skip>())
        if (auto* b = skip->GetComponent<engine::Button>(); b && b->pressable()) prompt = b;
    // The splash is searched only when no skip button can be pressed.
    if (!prompt)
        for (CompanyName* splash : engine::FindObjectsOfType<CompanyName>())
            if (engine::GameObject* touch = splash->TouchScreenbtn.get())
                if (auto* b = touch->GetComponent<engine::Button>(); b && b->pressable())
                    prompt = b;
    if (!prompt) return false;
    engine::Engine::PostInput([prompt] {
        // Tested again because the button may have gone or stopped being pressable since it was
        // found. The true result therefore means that a press was posted, not that it took place.
        if (prompt && prompt->pressable()) prompt->Press();
    });
    return true;
}

bool Scoped() {
    sniper::Gun* gun = CarriedGun();
    return gun && gun->isScoped && !Paused();
}

float FieldOfView() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->fieldOfView : 60.0f;
}

bool InMission() { return engine::FindObjectOfType<sniper::GunHandler>() != nullptr; }

bool Playing() {
    if (!InMission() || AdvertOverlay::Shown()) return false;
    const Controllers c = Enabled();
    return c.desk || c.touch;
}

bool ShotView() { return Viewing(); }

}  // namespace desktop::actions
