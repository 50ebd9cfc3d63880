#pragma once
// A fixture for tests of a mission in the window: mission 1 of world 1 loaded and played a few
// frames through the front end, its gun handler and mission controller at hand, and SDL events
// to push into the event handling.
#include <SDL.h>

#include <vector>

#include "desktop_fixture.h"
#include "mission/mission_manager.h"
#include "platform/engine/physics.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"

namespace desktop_test {

inline void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

inline void PushMove(int x, int y, int dx, int dy, bool leftHeld) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    SDL_PushEvent(&e);
}

inline void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class MissionTest : public DrawingTest {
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
    engine::GameObject* AimAtFirstDeer() {
        engine::GameObject* deer = mission->enemies[0].get();
        std::vector<engine::GameObject*> open{deer};
        while (!open.empty()) {
            engine::GameObject* at = open.back();
            open.pop_back();
            if (at->CompareTag("hit_head"))
                if (auto* zone = at->GetComponent<engine::Collider>()) {
                    guns->AimAt(zone->bounds().center);
                    return deer;
                }
            for (engine::GameObject* child : at->children()) open.push_back(child);
        }
        return nullptr;
    }
    bool HitDeer(const engine::GameObject* deer) const {
        for (const auto& r : guns->lastShot().receivers)
            if (r && r->rootObject.get() == deer) return true;
        return false;
    }
    sniper::GunHandler* guns = nullptr;
    MissionManager* mission = nullptr;
};

}  // namespace desktop_test
