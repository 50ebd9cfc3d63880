/*
 * Builds a small mission world in code and drives it frame by frame, so tests need no scene
 * assets. Load() registers a mission scene and a bare results scene and switches to the first;
 * Build() then creates the objects that SceneOptions asks for and keeps handles to them. The spawn
 * point holds a template that makes deer with BuildDeer() during play. Tests write stored progress
 * before Load(), advance time with Frames() or Seconds(), and strike deer through their hit zones,
 * then read labels, stored keys and log lines.
 */
#pragma once
// Test scenes for mission play, built in code: a mission scene with its table, controller, HUD
// labels, player, waypoints, escape points, spawn point and sound manager, and a deer template
// with its behaviour, agent, clips, damage receiver and hit zones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/progress_keys.h"
#include "mission/damage_manager.h"
#include "mission/destroer_deer.h"
#include "mission/enemy_movement_script.h"
#include "mission/escape_area_detector.h"
#include "mission/hit_body.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/score_keeper.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/sniper_kit_setup.h"

namespace mission_test {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// Each step has this fixed length, so tests can place a check a known number of frames before or
// after an event.
inline constexpr float kFrame = 1.0f / 60;

// Clip lengths of the test deer, in seconds.
inline constexpr float kLayLength = 2;
inline constexpr float kUpLength = 1.5f;

// Settings copied onto each deer the template makes; the defaults give a deer with a ragdoll and
// its animation on the root object.
struct DeerOptions {
    std::string deer1 = "Deer_World";
    std::string deer2, deer3, deer4;
    float normalSpeed = 4;
    float runningSpeed = 8;
    float distance = 2;
    bool withRagdoll = true;
    // The clips sit on a first child object, as on models imported with their own root.
    bool allosaurus = false;
};

// A deer as the templates of the mission scenes build it.
inline GameObject* BuildDeer(const DeerOptions& o) {
    auto* deer = GameObject::Create("Deer");
    deer->tag = "Enemy";
    deer->AddComponent<engine::NavMeshAgent>();
    // The animation goes on the root or on a child, and the movement script is told which through
    // its own flag. The two must agree, so both are set from the same option.
    GameObject* animated = o.allosaurus ? GameObject::Create("Model", deer) : deer;
    auto* anim = animated->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    anim->AddClip("idle", 1);
    anim->AddClip("walk", 1);
    anim->AddClip("run", 0.8f);
    anim->AddClip("lay", kLayLength, false);
    anim->AddClip("up", kUpLength, false);
    deer->AddComponent<engine::AudioSource>();
    deer->AddComponent<engine::Rigidbody>();
    auto* hull = deer->AddComponent<engine::BoxCollider>();
    // The hull reaches from -1 to 1 along z. It encloses the body zone but ends before the head
    // zone.
    hull->center = {0, 1, 0};
    hull->size = {1, 1, 2};
    auto* ems = deer->AddComponent<EnemyMovementScript>();
    ems->Deer1 = o.deer1;
    ems->Deer2 = o.deer2;
    ems->Deer3 = o.deer3;
    ems->Deer4 = o.deer4;
    ems->normalSpeed = o.normalSpeed;
    ems->runningSpeed = o.runningSpeed;
    ems->distance = o.distance;
    ems->allosaurus = o.allosaurus;
    ems->DeerEscapeMusic = engine::MakeClip("deer_escape", 2);
    ems->DeerDeath = engine::MakeClip("deer_death", 1);
    ems->HitBoady = engine::MakeClip("hit_thud", 0.3f);
    ems->Bark = engine::MakeClip("bark", 0.5f);
    auto* damage = deer->AddComponent<DamageManager>();
    if (o.withRagdoll) {
        // The ragdoll's parts carry the same names as the deer's hit zones. The pose test moves
        // the deer's "Head" and expects the ragdoll's "Head" in the same place.
        damage->deadbody.push_back(engine::Template{"ragdoll", [] {
                                                        auto* r = GameObject::Create("Ragdoll");
                                                        GameObject::Create("Body", r);
                                                        GameObject::Create("Head", r);
                                                        return r;
                                                    }});
    }
    deer->AddComponent<DestroerDeer>();

    // Hit zones: the body at the middle, the head in front of it, both along +z.
    auto* body = GameObject::Create("Body", deer);
    body->tag = "hit_body";
    body->transform().localPosition = {0, 1, 0};
    body->AddComponent<engine::BoxCollider>()->size = {0.8f, 0.8f, 1};
    body->AddComponent<Hit_Body>();
    auto* head = GameObject::Create("Head", deer);
    head->tag = "hit_head";
    // The head spans 1.25 to 1.75 along z and the body -0.5 to 0.5, both at height 1. The boxes do
    // not overlap, yet one straight bullet along z passes through both.
    head->transform().localPosition = {0, 1, 1.5f};
    head->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    head->AddComponent<Hit_Body>();
    return deer;
}

inline engine::Template DeerTemplate(DeerOptions o) {
    // The options are captured by value because the template is called later, during play, when
    // the caller's object may be gone. Each call builds a separate deer.
    return engine::Template{"deer", [o] { return BuildDeer(o); }};
}

// The defaults describe a complete scene, so a test names only what it changes or leaves out.
struct SceneOptions {
    std::string sceneName = "Big Buck 1";
    bool gameOverSetting = false;
    bool missionCompleted = false;
    bool withMissionData = true;
    bool withController = true;
    bool withSpawnPoint = true;
    bool withSoundManager = true;
    bool withScoreKeeper = true;
    bool withLabels = true;
    std::vector<Vec3> waypoints = {{30, 0, 0}, {0, 0, 30}, {-30, 0, 0}};
    std::vector<Vec3> endPoints = {{80, 0, 0}, {0, 0, 80}};
    Vec3 playerPosition{0, 0, -200};
    DeerOptions deer;
};

// Build index the mission scene gets in the test build list; the results screen is 7.
inline constexpr int kMissionIndex = 4;
inline constexpr int kResultsIndex = 7;

class MissionSceneTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A world of its own with an empty store, as on a fresh install, and a quiet log.
    void Fresh() {
        // Replacing the value destroys the old world before the new one is built, so two worlds do
        // not exist side by side.
        world_.emplace();
        engine::Log::SetEcho(false);
    }

    // Loads the mission scene (its creation steps run; its first frame is the next Step).
    void Load(SceneOptions o = {}) {
        // Kept in a member because the scene's build callback takes no arguments and reads the
        // options from the fixture when the load is applied.
        options = std::move(o);
        engine::SceneManager::SetBuildList({
            {kMissionIndex, options.sceneName, [this] { Build(); }},
            {kResultsIndex, "Results", [] { GameObject::Create("ResultsRoot"); }},
        });
        engine::SceneManager::LoadScene(kMissionIndex);
        // Carries out the requested load at once instead of on a later step. When Load() returns,
        // the handles are set and a test can still change objects before their first frame.
        engine::Engine::ApplySceneLoadNow();
    }

    void Build() {
        scenes::ArmSniperKit();  // as the game's mission builder does
        if (options.withMissionData) {
            auto* g = GameObject::Create("MissionData");
            data = g->AddComponent<MissionData>();
            data->isMissionCompleted = options.missionCompleted;
        }
        auto* hud = GameObject::Create("Hud");
        auto label = [&](const char* name) -> engine::Text* {
            // A null label is then assigned to the controller, which is how the missing-label case
            // reaches it.
            if (!options.withLabels) return nullptr;
            return GameObject::Create(name, hud)->AddComponent<engine::Text>();
        };
        coinText = label("Coins");
        slowText = label("Slowmo");
        headText = label("HeadShots");
        timeText = label("Clock");
        targetsText = label("Targets");
        missionText = label("Mission");
        if (options.withController) {
            auto* controller = GameObject::Create("MissionManager");
            manager = controller->AddComponent<MissionManager>();
            // The labels and the game-over setting are filled in by hand here, before the first
            // frame, in the place of values a scene would carry.
            manager->Cointext = coinText;
            manager->slomotext = slowText;
            manager->showheadshottext = headText;
            manager->missionTimeText = timeText;
            manager->missionTargetsText = targetsText;
            manager->missionNoText = missionText;
            manager->gameOver = options.gameOverSetting;
        }

        player = GameObject::Create("Player");
        player->tag = "Player";
        player->transform().SetPosition(options.playerPosition);
        for (Vec3 p : options.waypoints) {
            auto* w = GameObject::Create("Waypoint");
            // Waypoints, escape points and the player are marked by tag, so the tag text has to
            // match what the game code searches for.
            w->tag = "Destination";
            w->transform().SetPosition(p);
        }
        for (Vec3 p : options.endPoints) {
            auto* e = GameObject::Create("EndPoint");
            e->tag = "EndPoint";
            e->transform().SetPosition(p);
        }
        if (options.withSpawnPoint) {
            auto* s = GameObject::Create("SpawnPoint");
            spawnPoint = s->AddComponent<sniper::SpawnPoint>();
            // The deer options travel with the template, so they apply to each deer of the mission
            // and not just the first.
            spawnPoint->templates.push_back(DeerTemplate(options.deer));
        }
        if (options.withSoundManager) {
            auto* s = GameObject::Create("SoundManager");
            s->AddComponent<engine::AudioSource>();
            sounds = s->AddComponent<SoundManager>();
            sounds->headShot = engine::MakeClip("headshot", 1);
            sounds->bodyShot = engine::MakeClip("bodyshot", 1);
        }
        if (options.withScoreKeeper)
            GameObject::Create("Score")->AddComponent<sniper::ScoreKeeper>();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Rounds to the nearest whole number of frames, since the division may land just under one and
    // cutting it off would lose a step. Seconds(3 - 2 * kFrame) runs 178 steps.
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // Deer still alive on the controller's list.
    std::vector<GameObject*> Deer() const {
        std::vector<GameObject*> out;
        // The controller is gone once the results scene has replaced the mission, and then there
        // are no deer to list.
        if (!manager) return out;
        for (auto& e : manager->enemies)
            if (e) out.push_back(e.get());
        return out;
    }
    // Steps until the controller lists `count` deer; false after `limit` seconds.
    bool WaitForDeer(std::size_t count, float limit = 60) {
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            // Tested before stepping, so deer that are already there cost no time. The test after
            // the loop covers a deer that came with the last step.
            if (Deer().size() >= count) return true;
            engine::Engine::Step(kFrame);
        }
        return Deer().size() >= count;
    }

    // Head-shots every deer as it appears until the game is over; false after `limit` seconds.
    bool TakeAllTargets(float limit = 120) {
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            // Deer() returns a fresh vector, so a shot that removes a deer from the controller's
            // list does not disturb this loop.
            for (GameObject* deer : Deer()) {
                if (!deer->activeInHierarchy()) continue;
                Shoot(deer, "hit_head", 100);
                // Returns before another step, so the caller sees the state at the very shot that
                // ended the game and can time the hand-off from it.
                if (manager->isGameOver) return true;
            }
            engine::Engine::Step(kFrame);
        }
        return manager->isGameOver;
    }
    static int ActiveSceneIndex() { return engine::SceneManager::GetActiveScene().buildIndex; }

    static Hit_Body* Zone(GameObject* deer, const char* tag) {
        // Inactive children are included, because a taken deer is hidden at once and tests still
        // fire at it afterwards.
        for (auto* zone : deer->GetComponentsInChildren<Hit_Body>(true))
            if (zone->CompareTag(tag)) return zone;
        return nullptr;
    }
    // One bullet striking one zone, as the kit delivers it.
    static sniper::Bullet Shoot(GameObject* deer, const char* tag, int damage) {
        sniper::Bullet bullet;
        // A new id for each call makes the damage receiver treat it as a separate bullet. To send
        // one bullet into two zones, call Hit() twice with the same bullet.
        bullet.id = sniper::Bullet::NextId();
        bullet.damage = damage;
        Hit(deer, tag, bullet);
        return bullet;
    }
    static void Hit(GameObject* deer, const char* tag, const sniper::Bullet& bullet) {
        Hit_Body* zone = Zone(deer, tag);
        // A fatal assertion needs a function that returns void. It leaves only Hit(), so the
        // calling test goes on after the failure.
        ASSERT_NE(zone, nullptr) << tag;
        engine::RaycastHit hit;
        hit.point = zone->transform().position();
        zone->OnHit(hit, bullet);
    }

    static int CountLines(engine::LogStream stream, const std::string& text) {
        int n = 0;
        for (const auto& line : engine::Log::Lines())
            if (line.stream == stream && line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    static int Int(std::string_view key, int def = -999) {
        // The odd default tells a key that was not written from one holding 0 or -1, which are
        // both real results.
        return progress::Prefs::GetInt(key, def);
    }

    // Declared first, so it is destroyed last and the handles below go while their world still
    // exists.
    std::optional<engine::World> world_;
    SceneOptions options;
    // These handles empty themselves when their object is destroyed. Build() sets only those whose
    // objects the options ask for.
    Ref<MissionData> data;
    Ref<MissionManager> manager;
    Ref<engine::Text> coinText, slowText, headText, timeText, targetsText, missionText;
    Ref<GameObject> player;
    Ref<sniper::SpawnPoint> spawnPoint;
    Ref<SoundManager> sounds;
};

}  // namespace mission_test
