#pragma once
// Shared pieces of the sniper kit tests (each in a fresh world): a player with its camera and
// guns, and deer made of hit zones.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/sniper_kit.h"

namespace kit_test {

inline constexpr float kFrame = 1.0f / 60;

// The kit as a game gives it its guns: six slots, each chosen by its saved flag, with the spawn
// points' first template and the stock figures of each (the deer game's guns, as its scene
// builders hand them to the kit).
inline constexpr int kGunSlots = 6;
inline void ArmLikeTheGame() {
    sniper::KitSettings& kit = sniper::KitSettings::Current();
    kit.flagSet = "true";
    kit.coinKey = "DeerTotalcoin";
    kit.slots = {
        {"GunSelectOne", 0, {"starting gun", 50, 1.0f, 4, {30, 20, 12, 6}}},
        {"GunSelectTwo", 1, {"rifle", 60, 1.0f, 4, {30, 20, 12, 6}}},
        {"GunSelectThree", 2, {"dragnov", 70, 0.8f, 4, {30, 20, 12, 6}}},
        {"GunSelectFour", 3, {"hawk", 80, 1.0f, 4, {30, 20, 12, 6}}},
        {"GunSelectFive", 3, {"mk14", 100, 0.5f, 4, {30, 20, 12, 6}}},
        {"GunSelectSix", 3, {"mini gun", 100, 0.2f, 4, {30, 20, 12, 6}}},
    };
}

class KitTest : public ::testing::Test {
protected:
    // A world of its own (an empty store, no input) with the kit armed as the game arms it,
    // and a quiet log.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        ArmLikeTheGame();
    }
    std::optional<engine::World> world_;
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
};

// A hit zone that writes down every bullet it takes and can be told to call a shot lethal.
class RecordingReceiver : public sniper::HitReceiver {
public:
    struct Taken {
        int id;
        int damage;
        float distance;
    };
    std::vector<Taken> taken;
    bool lethal = false;
    mutable int killQuestions = 0;
    mutable bool askedHead = false;

    void OnHit(const engine::RaycastHit& hit, const sniper::Bullet& bullet) override {
        taken.push_back({bullet.id, bullet.damage, bullet.distance});
        HitReceiver::OnHit(hit, bullet);
    }
    bool WouldKill(const sniper::Bullet&, bool headZone) const override {
        ++killQuestions;
        askedHead = headZone;
        return lethal;
    }
};

struct Player {
    engine::GameObject* root = nullptr;
    engine::Camera* camera = nullptr;
    sniper::GunHandler* handler = nullptr;
    std::vector<sniper::Gun*> guns;
};

// A player at the origin, eyes 1.6 m up looking along +z, with one gun per slot (stock
// figures) under it.
// Nothing has had its creation step yet: set flags first, then call engine::Engine::FlushAwake.
inline Player MakePlayer(int gunCount = kGunSlots) {
    Player p;
    p.root = engine::GameObject::Create("Player");
    auto* eyes = engine::GameObject::Create("Eyes", p.root);
    eyes->transform().localPosition = {0, 1.6f, 0};
    p.camera = eyes->AddComponent<engine::Camera>();
    p.handler = p.root->AddComponent<sniper::GunHandler>();
    for (int slot = 0; slot < gunCount; ++slot) {
        auto* g = engine::GameObject::Create("Gun" + std::to_string(slot), p.root);
        auto* gun = g->AddComponent<sniper::Gun>();
        gun->UsePreset(slot);
        p.guns.push_back(gun);
        p.handler->guns.emplace_back(gun);
    }
    return p;
}

// A box collider object at `position`; tagged and given a recording receiver when asked.
inline engine::GameObject* MakeBox(const std::string& name, engine::Vec3 position,
                                   engine::Vec3 size, engine::GameObject* parent = nullptr) {
    auto* g = engine::GameObject::Create(name, parent);
    g->transform().SetPosition(position);
    g->AddComponent<engine::BoxCollider>()->size = size;
    return g;
}

inline RecordingReceiver* MakeZone(const std::string& name, engine::Vec3 position,
                                   engine::GameObject* parent = nullptr) {
    auto* g = MakeBox(name, position, {0.5f, 0.5f, 0.5f}, parent);
    return g->AddComponent<RecordingReceiver>();
}

}  // namespace kit_test
