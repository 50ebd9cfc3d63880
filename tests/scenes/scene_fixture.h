#pragma once
// A fresh game for scene tests: a clean engine, an empty store (a fresh install), the game's own
// build list, and helpers to load a scene, step frames and look at what it holds.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/build_list.h"

namespace scenes_test {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

inline constexpr float kFrame = 1.0f / 60;

class SceneTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    // A world of its own (an empty store, as on a fresh install), a quiet log and the game's
    // build list.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        scenes::Install();
    }

    // Switches to the scene at once; its creation steps have run, its first frame is next.
    static void Load(int buildIndex) {
        engine::SceneManager::LoadScene(buildIndex);
        engine::Engine::ApplySceneLoadNow();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    // Every active object carrying `tag`.
    static std::vector<GameObject*> Tagged(const char* tag) {
        return engine::FindGameObjectsWithTag(tag);
    }
    // Deer alive on the mission controller's list.
    static std::vector<GameObject*> ListedDeer() {
        std::vector<GameObject*> out;
        if (MissionManager* m = MissionManager::Instance())
            for (const auto& e : m->enemies)
                if (e && e->activeInHierarchy()) out.push_back(e.get());
        return out;
    }
    // The object at a path from the roots ("HUD/Coins"), or nullptr.
    static GameObject* At(const std::string& path) {
        const std::size_t cut = path.find('/');
        const std::string root = path.substr(0, cut);
        for (GameObject* r : engine::Engine::Roots()) {
            if (r->name != root || r->destroying()) continue;
            if (cut == std::string::npos) return r;
            if (GameObject* found = r->FindChild(path.substr(cut + 1))) return found;
        }
        return nullptr;
    }
};

// The first receiver a bullet from `from` aimed at `to` would reach, or nullptr.
inline sniper::HitReceiver* FirstReceiver(Vec3 from, Vec3 to) {
    sniper::Bullet bullet;
    bullet.origin = from;
    bullet.direction = (to - from).normalized();
    sniper::ShotTrace trace = sniper::TraceShot(bullet);
    return trace.targets.empty() ? nullptr : trace.targets.front().receiver.get();
}

}  // namespace scenes_test
