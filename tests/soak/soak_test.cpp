// The soak: a seeded random player plays the whole game for many frames, in process against the
// game's build list and a memory store. It presses any shown pressable button at a random point
// of it, drags sliders, aims and fires at random, raises and lowers the scope, pauses and
// resumes, and sets the time scale, also at moments no person would choose: during loading, in
// the three-second hand-off after a mission, twice in one frame, and on the frame a scene
// switches. After every frame the store must hold its invariants; from one menu visit to the
// next the objects, components and waiting routines must not grow; and nothing may crash (the
// sanitizer build also checks every access).
//
// 200,000 frames by default; `soak_tests --soak-frames N` runs N for a longer soak.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay_skill.h"
#include "app/deer_targets.h"
#include "app/game_reset.h"
#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "hud/pause_manager.h"
#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"

namespace {

std::int64_t soakFrames = 200000;

using engine::GameObject;
using progress::Prefs;

constexpr float kFrame = 1.0f / 60;

// What one menu visit looks like on its first frame, before any input.
struct Counts {
    std::size_t objects = 0, components = 0, waits = 0;
};

// The range every integer key of the store must stay in.
struct Range {
    std::string_view key;
    std::int64_t low, high;
};
constexpr std::int64_t kMany = 100000000;
const Range kRanges[] = {
    {keys::kNextMissionNum, 0, game::kLastMission + 1},
    {keys::kLastMissionCompleted, 0, game::kLastMission},
    {keys::kDidUserWin, 0, 1},
    {keys::kTotalTargetHunt, 0, 15},
    {keys::kMissionTargetHunt, -15, 0},
    {keys::kCheckHeadShot, 0, kMany},
    {keys::kDeerTotalHunt, 0, kMany},
    {keys::kAllTotalHunt, 0, kMany},
    {keys::kOpenWorldCompleted, 0, game::kLastMission},
    {keys::kRedStagWorldCompleted, 0, kMany},
    {keys::kBigBuckWorldCompleted, 0, kMany},
    {keys::kOpenWorldCompletedTotal, 0, game::kLastMission},
    {keys::kRedStagWorldCompletedTotal, 0, kMany},
    {keys::kBigBuckWorldCompletedTotal, 0, kMany},
    {keys::kDeerTotalCoin, 0, kMany},
    {keys::kSlowSpeed, 0, kMany},
    {keys::kGameOverCounter, 0, kMany},
    {keys::kMainMenuCount, 0, kMany},
};
constexpr std::string_view kWorldCounters[3][2] = {
    {keys::kOpenWorldCompleted, keys::kOpenWorldCompletedTotal},
    {keys::kRedStagWorldCompleted, keys::kRedStagWorldCompletedTotal},
    {keys::kBigBuckWorldCompleted, keys::kBigBuckWorldCompletedTotal},
};

// What is wrong with the store now, or "".
std::string BrokenInvariant() {
    int selected = 0;
    for (const game::Gun& gun : game::kGuns) selected += keys::IsFlagSet(gun.selectKey) ? 1 : 0;
    if (selected > 1) return std::to_string(selected) + " gun-selection flags read \"true\"";
    for (const auto& [counter, total] : kWorldCounters)
        if (Prefs::GetInt(total, 0) < Prefs::GetInt(counter, 0))
            return std::string(total) + " " + std::to_string(Prefs::GetInt(total, 0)) +
                   " is below " + std::string(counter) + " " +
                   std::to_string(Prefs::GetInt(counter, 0));
    for (const Range& r : kRanges) {
        const std::int64_t v = Prefs::GetInt(r.key, 0);
        if (v < r.low || v > r.high)
            return std::string(r.key) + " = " + std::to_string(v) + " is outside " +
                   std::to_string(r.low) + ".." + std::to_string(r.high);
    }
    return "";
}

// The seeded random player.
class RandomPlayer {
public:
    explicit RandomPlayer(std::uint64_t seed) : random_(seed) {}

    // One act of the player, chosen at random (most frames: none). In a mission it shoots more
    // and presses less, or the pause button would take it out of most missions at once.
    void Act() {
        const bool hunting = Guns() != nullptr;
        const double roll = random_.Uniform();
        const double press = hunting ? 0.01 : 0.05;
        if (roll < press) {
            PressSomething();
        } else if (roll < press + 0.01) {
            DragASlider();
        } else if (roll < press + 0.09) {
            Shoot();
        } else if (roll < press + 0.10) {
            if (sniper::Gun* gun = Gun()) gun->SetScope(!gun->isScoped);
        } else if (roll < press + 0.105) {
            if (sniper::Gun* gun = Gun()) gun->zoomStep = static_cast<int>(random_.Uniform() * 5);
        } else if (roll < press + 0.11) {
            TogglePause();
        } else if (roll < press + 0.113) {
            constexpr float kScales[] = {0, 0.2f, 0.5f, 1, 1, 1, 2};
            engine::Time::SetTimeScale(kScales[static_cast<int>(random_.Uniform() * 7)]);
        }
    }

    // At a moment no person would choose: act now, most likely by pressing a button.
    void ActAtAnOddMoment() {
        if (random_.Chance(0.7))
            PressSomething();
        else
            Act();
    }

    bool Chance(double p) { return random_.Chance(p); }
    int presses() const { return presses_; }
    int shots() const { return shots_; }

private:
    static sniper::GunHandler* Guns() { return engine::FindObjectOfType<sniper::GunHandler>(); }
    static sniper::Gun* Gun() {
        sniper::GunHandler* guns = Guns();
        return guns ? guns->CurrentGun() : nullptr;
    }

    // A tap at a random point of any shown pressable button (whatever is on top there gets it).
    void PressSomething() {
        std::vector<engine::Button*> buttons;
        for (engine::Widget* w : engine::ui::DrawOrder())
            if (auto* b = dynamic_cast<engine::Button*>(w); b && b->pressable())
                buttons.push_back(b);
        if (buttons.empty()) return;
        engine::Button* b = buttons[static_cast<std::size_t>(random_.Uniform() * buttons.size())];
        const float x = b->rect.x + b->rect.width * static_cast<float>(random_.Uniform());
        const float y = b->rect.y + b->rect.height * static_cast<float>(random_.Uniform());
        engine::ui::Click(x / engine::ui::kScreenWidth, y / engine::ui::kScreenHeight);
        ++presses_;
    }

    void DragASlider() {
        std::vector<engine::Slider*> sliders;
        for (engine::Widget* w : engine::ui::DrawOrder())
            if (auto* s = dynamic_cast<engine::Slider*>(w)) sliders.push_back(s);
        if (sliders.empty()) return;
        engine::Slider* s = sliders[static_cast<std::size_t>(random_.Uniform() * sliders.size())];
        s->SetValue(s->minValue +
                    (s->maxValue - s->minValue) * static_cast<float>(random_.Uniform()));
    }

    // Aims at a live deer's head or body (half the time), or anywhere, and fires.
    void Shoot() {
        sniper::GunHandler* guns = Guns();
        if (!guns) return;
        MissionManager* mission = MissionManager::Instance();
        const int deer = mission ? app::NearestLiveDeer(*mission, *guns) : -1;
        engine::Collider* zone = nullptr;
        if (deer >= 0 && random_.Chance(0.5))
            zone = app::DeerZone(*mission->enemies[static_cast<std::size_t>(deer)].get(),
                                 random_.Chance(0.5) ? "hit_head" : "hit_body");
        if (zone) {
            guns->AimAt(zone->bounds().center);
        } else {
            const engine::Vec3 eye = guns->transform().position();
            guns->AimAt(eye + engine::Vec3{static_cast<float>(random_.Normal()),
                                           static_cast<float>(random_.Normal() * 0.3),
                                           static_cast<float>(random_.Normal())} *
                                  50);
        }
        if (guns->Fire()) ++shots_;
    }

    static void TogglePause() {
        auto* pause = engine::FindObjectOfType<PauseControllerBase>();
        if (!pause) return;
        if (pause->gamePaused)
            pause->resumeGame();
        else
            pause->pauseGame();
    }

    app::AutoplayRandom random_;
    int presses_ = 0;
    int shots_ = 0;
};

TEST(Soak, RandomInputAcrossAllScenesKeepsTheStoreSoundAndTheMenuFromGrowing) {
    app_test::FreshGame();
    engine::Random::InitState(7);
    // A player who has earned some coins, so that the purchases are tried with and without
    // enough of them.
    Prefs::SetInt(keys::kDeerTotalCoin, 2500);
    RandomPlayer player(7);
    engine::SceneManager::LoadScene(0);
    engine::Engine::ApplySceneLoadNow();

    std::vector<Counts> menuVisits;
    int lastScene = -1;
    int scenesSeen = 0;
    bool seenScene[8] = {};
    int missionsPlayed = 0;
    std::int64_t oddMoments = 0;
    int restarts = 0;
    for (std::int64_t frame = 0; frame < soakFrames; ++frame) {
        // A press that ended the game (nothing loaded or coming) starts it again, as a player
        // starts the game again.
        if (!engine::SceneManager::GetActiveScene().IsValid() &&
            !engine::SceneManager::LoadPending()) {
            ++restarts;
            engine::SceneManager::LoadScene(0);
            engine::Engine::ApplySceneLoadNow();
        }
        const engine::Scene scene = engine::SceneManager::GetActiveScene();
        const bool arrived = scene.buildIndex != lastScene;
        lastScene = scene.buildIndex;
        if (arrived && scene.buildIndex >= 0 && scene.buildIndex < 8 &&
            !seenScene[scene.buildIndex]) {
            seenScene[scene.buildIndex] = true;
            ++scenesSeen;
        }
        if (arrived && scene.buildIndex >= 4 && scene.buildIndex <= 6) ++missionsPlayed;
        // A menu visit is measured after its first frame, which the player leaves alone.
        if (arrived && scene.buildIndex == 3) {
            engine::Engine::Step(kFrame);
            menuVisits.push_back({engine::Engine::ObjectCount(), engine::Engine::ComponentCount(),
                                  engine::Engine::LiveRoutineWaits()});
            continue;
        }

        // The moments no person would choose.
        const MissionManager* mission = MissionManager::instance().get();
        const bool odd = engine::SceneManager::LoadPending() || (mission && mission->isGameOver);
        if (odd && player.Chance(0.3)) {
            player.ActAtAnOddMoment();
            ++oddMoments;
        }
        player.Act();
        if (player.Chance(0.02)) player.Act();  // twice in one frame
        engine::Engine::Step(kFrame);

        const std::string broken = BrokenInvariant();
        ASSERT_EQ(broken, "") << "after frame " << frame << " in " << scene.name << "\n"
                              << app::DescribeStore();
    }

    EXPECT_GE(scenesSeen, 6) << "the random player should reach most scenes";
    EXPECT_GT(missionsPlayed, 0);
    EXPECT_GT(oddMoments, 0);
    ASSERT_FALSE(menuVisits.empty());
    for (std::size_t i = 1; i < menuVisits.size(); ++i) {
        EXPECT_LE(menuVisits[i].objects, menuVisits[0].objects) << "menu visit " << i + 1;
        EXPECT_LE(menuVisits[i].components, menuVisits[0].components) << "menu visit " << i + 1;
        EXPECT_LE(menuVisits[i].waits, menuVisits[0].waits) << "menu visit " << i + 1;
    }
    std::cout << "soak: " << soakFrames << " frames, " << player.presses() << " presses, "
              << player.shots() << " shots, " << oddMoments << " odd moments, " << menuVisits.size()
              << " menu visits, " << missionsPlayed << " missions, " << scenesSeen << " scenes, "
              << restarts << " restarts, " << Prefs::GetInt(keys::kDeerTotalCoin, 0)
              << " coins left\n";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string value;
        if (arg == "--soak-frames" && i + 1 < argc)
            value = argv[++i];
        else if (arg.starts_with("--soak-frames="))
            value = std::string(arg.substr(std::strlen("--soak-frames=")));
        else
            continue;
        char* end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || n < 1) {
            std::cerr << "soak_tests: --soak-frames needs a whole number above 0, got '" << value
                      << "'\n";
            return 2;
        }
        soakFrames = n;
    }
    return RUN_ALL_TESTS();
}
