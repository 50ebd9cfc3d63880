#include "app/autoplay.h"

#include <algorithm>
#include <array>

#include "app/deer_targets.h"
#include "app/scenario.h"
#include "mission/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun.h"
#include "scenes/bridge_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/results_scene.h"
#include "scenes/splash_scene.h"

namespace app {

namespace {

using engine::GameObject;

// The menu's world entries and their mission panels, world 1 to 3.
struct WorldNames {
    const char* entry;
    const char* panel;
    const char* caption;
};
constexpr std::array<WorldNames, 3> kWorlds = {{
    {"Menu/BigBuckWorld", "Menu/LevelSelect/BigBuckLevelPanel", "Big Buck"},
    {"Menu/RedStagWorld", "Menu/LevelSelect/redDeerLevelPanel", "Red Stag"},
    {"Menu/ReinDeerWorld", "Menu/LevelSelect/reinDeerLevelPanel", "Reindeer"},
}};

// The gun panel's cards (each with its hunt button "Hunt" + name) by gun slot.
constexpr std::array<const char*, 6> kGunCards = {"DefaultGun", "Rifle", "Dragnov",
                                                  "Hawk",       "Mk14",  "MiniGun"};
constexpr const char* kStore = "Menu/Storepanel";
// SceneMemory::gunPicked once a purchase popup came up: the starting gun is taken instead.
constexpr int kStartingGunInstead = -2;

// Popups that hide what the player came for, with the button that puts each away.
struct Popup {
    const char* panel;
    const char* close;
};
constexpr std::array<Popup, 3> kMenuPopups = {{
    {"Menu/YouDontHaveCoins", "Ok"},
    {"Menu/MainMenuRateUsPanel", "Later"},
    {"Menu/RateUsPanel", "Close"},
}};

constexpr std::array<const char*, 3> kMenuLoadingPanels = {
    "Menu/Loading_Panel1", "Menu/Loading_Panel2", "Menu/Loading_Panel3"};
constexpr std::array<const char*, 4> kResultsLoadingPanels = {
    "Results/Loading_Panel1", "Results/Loading_Panel2", "Results/Loading_Panel3",
    "Results/LoadMenupanel"};

double Now() { return engine::Time::realtimeSinceStartup(); }

// The one object at `path`, or nullptr.
GameObject* Find(std::string_view path) {
    const std::vector<GameObject*> found = ScenarioContext::FindAll(path);
    return found.size() == 1 ? found.front() : nullptr;
}

template <std::size_t N>
bool AnyShown(const std::array<const char*, N>& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const char* p) {
        const GameObject* g = Find(p);
        return g && g->activeInHierarchy();
    });
}

// The world (0..2) that holds the mission "NextMissionNum" names; world 1 while it is unset.
int WorldOfNextMission() {
    const int mission = progress::Prefs::GetInt(keys::kNextMissionNum, 0);
    if (mission <= 10) return 0;
    return mission <= 20 ? 1 : 2;
}

// The best gun the player owns: the highest slot bought (slot 0 is always owned).
int BestOwnedGun() {
    for (int slot = static_cast<int>(kGunCards.size()) - 1; slot > 0; --slot)
        if (keys::IsFlagSet(keys::GunBuyedKey(slot), keys::kFalse)) return slot;
    return 0;
}

std::string StoreCard(int slot) { return std::string(kStore) + "/" + kGunCards[slot]; }
std::string HuntButton(int slot) { return std::string(kStore) + "/Hunt" + kGunCards[slot]; }

}  // namespace

Autoplay::Autoplay(AutoplayOptions options) : options_(options) {}

bool Autoplay::Shown(std::string_view path) {
    const GameObject* g = Find(path);
    return g && g->activeInHierarchy();
}

bool Autoplay::Thought() { return Now() - lastPress_ + 1e-9 >= kThinkSeconds; }

bool Autoplay::Tap(std::string_view path, const std::string& what) {
    GameObject* object = Find(path);
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    std::string refusal;
    float x = 0, y = 0;
    if (!button) {
        refusal = "there is no button there";
    } else if (!button->pressable()) {
        refusal = "it is hidden or locked";
    } else {
        x = button->rect.x + button->rect.width / 2;
        y = button->rect.y + button->rect.height / 2;
        if (engine::ui::ButtonAt(x, y) != button) {
            const engine::Widget* top = engine::ui::RaycastAt(x, y);
            refusal = "a tap at its middle reaches " +
                      (top ? top->gameObject().Path() : std::string("nothing"));
        }
    }
    if (!refusal.empty()) {
        const std::string line = "autoplay: cannot press " + std::string(path) + ": " + refusal;
        if (line != lastRefusal_) engine::Log::Debug(line);
        lastRefusal_ = line;
        return false;
    }
    lastRefusal_.clear();
    if (!what.empty()) engine::Log::Debug("autoplay: pressing " + what);
    lastPress_ = Now();
    engine::ui::Click(x / engine::ui::kScreenWidth, y / engine::ui::kScreenHeight);
    return true;
}

bool Autoplay::BeforeFrame() {
    if (stopped_) return true;
    if (engine::SceneManager::LoadPending()) return false;
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    if (active.buildIndex != scene_.buildIndex) {
        scene_ = SceneMemory{};
        scene_.buildIndex = active.buildIndex;
        scene_.since = Now();
        if (active.IsValid())
            engine::Log::Debug("autoplay: on " + active.name + " (" +
                               std::to_string(active.buildIndex) + ")");
        // The results screen follows the end of a mission even when the player did not see the
        // game over itself (an advert covered the screen then).
        if (active.buildIndex == scenes::kResultsIndex) CountMissionEnd();
    }
    // Enough played: stop on the last results screen before pressing anything there.
    if (options_.missions && missionsEnded_ >= *options_.missions &&
        active.buildIndex == scenes::kResultsIndex) {
        engine::Log::Debug("autoplay: " + std::to_string(missionsEnded_) +
                           (missionsEnded_ == 1 ? " mission" : " missions") + " played, stopping");
        stopped_ = true;
        return true;
    }
    switch (active.buildIndex) {
        case scenes::kIntroIndex:
            Intro();
            break;
        case scenes::kSplashIndex:
            Splash();
            break;
        case scenes::kBridgeIndex:
            break;  // it leads into the menu by itself
        case scenes::kMenuIndex:
            Menu();
            break;
        case scenes::kResultsIndex:
            Results();
            break;
        default:
            if (!active.IsValid()) break;
            if (MissionManager* mission = MissionManager::Instance()) Mission(*mission);
            break;
    }
    return false;
}

void Autoplay::CountMissionEnd() {
    if (!missionUnderway_) return;
    missionUnderway_ = false;
    ++missionsEnded_;
    const bool won = progress::Prefs::GetInt(keys::kDidUserWin, 0) == 1;
    engine::Log::Debug(std::string("autoplay: the mission is ") + (won ? "won" : "lost") + " (" +
                       std::to_string(missionsEnded_) + " ended so far)");
}

void Autoplay::Intro() {
    // A moment of the cinematic, then the skip button, as an impatient player does.
    if (Now() - scene_.since < 1 || !Thought()) return;
    Tap("IntroUI/Skip", "Skip on the intro cinematic");
}

void Autoplay::Splash() {
    if (scene_.touched || !Shown("Splash/TouchScreenbtn")) return;
    if (Tap("Splash/TouchScreenbtn", "the splash screen to start")) scene_.touched = true;
}

void Autoplay::Menu() {
    if (AnyShown(kMenuLoadingPanels) || !Thought()) return;
    for (const Popup& popup : kMenuPopups) {
        if (!Shown(popup.panel)) continue;
        const std::string panel = popup.panel;
        Tap(panel + "/" + popup.close,
            std::string(popup.close) + " on " + panel.substr(panel.find('/') + 1));
        return;
    }

    if (Shown(kStore)) {
        // A purchase popup means the card was not owned after all: close it and hunt with the
        // starting gun.
        for (int slot = 1; slot < static_cast<int>(kGunCards.size()); ++slot) {
            const std::string popup = StoreCard(slot) + "Popup";
            if (!Shown(popup)) continue;
            Tap(popup + "/Close", "Close on the " + std::string(kGunCards[slot]) + " offer");
            scene_.gunPicked = kStartingGunInstead;
            return;
        }
        const int slot = scene_.gunPicked == kStartingGunInstead ? 0 : BestOwnedGun();
        if (scene_.gunPicked != slot && scene_.gunPicked != kStartingGunInstead) {
            if (Tap(StoreCard(slot), "the " + std::string(kGunCards[slot]) + " gun card"))
                scene_.gunPicked = slot;
            return;
        }
        Tap(HuntButton(slot),
            "Hunt for mission " +
                std::to_string(progress::Prefs::GetInt(keys::kNextMissionNum, 0)) + " with the " +
                kGunCards[slot]);
        return;
    }

    if (Shown("Menu/LevelSelect")) {
        for (const WorldNames& world : kWorlds) {
            GameObject* panel = Find(world.panel);
            if (!panel || !panel->activeInHierarchy()) continue;
            // The highest mission whose padlock is off.
            for (std::size_t i = panel->children().size(); i-- > 0;) {
                GameObject* button = panel->children()[i];
                if (!button->name.starts_with("Mission")) continue;
                const GameObject* lock = button->FindChild("Lock");
                if (lock && lock->activeSelf()) continue;
                Tap(std::string(world.panel) + "/" + button->name, button->name.substr(0, 7) + " " +
                                                                       button->name.substr(7) +
                                                                       " in " + world.caption);
                return;
            }
            Tap(std::string(world.panel) + "/Back",
                "Back: no mission of " + std::string(world.caption) + " is open");
            return;
        }
    }

    // The world of the next mission; when its entry opened nothing, world 1.
    int world = WorldOfNextMission();
    if (scene_.worldTried == world && world != 0) {
        engine::Log::Debug(std::string("autoplay: ") + kWorlds[world].caption +
                           " did not open, trying " + kWorlds[0].caption);
        world = 0;
    }
    if (Tap(kWorlds[world].entry, std::string("the world ") + kWorlds[world].caption))
        scene_.worldTried = world;
}

void Autoplay::Results() {
    if (AnyShown(kResultsLoadingPanels) || !Thought()) return;
    if (Shown("Results/RateUS")) {
        Tap("Results/RateUS/Later", "Later on the rate-us question");
        return;
    }
    if (Shown("Results/Entrance/Next"))
        Tap("Results/Entrance/Next", "Next for mission " + std::to_string(progress::Prefs::GetInt(
                                                               keys::kNextMissionNum, 0)));
}

void Autoplay::Mission(MissionManager& mission) {
    if (mission_.get() != &mission) {
        mission_ = engine::Ref<MissionManager>(&mission);
        missionUnderway_ = true;
        guns_ = engine::Ref<sniper::GunHandler>();
        shotInAir_ = false;
        shotTarget_ = engine::Ref<GameObject>();
        lastShotTime_ = -1e9;
        missed_.clear();
        engine::Log::Debug("autoplay: playing mission " +
                           std::to_string(progress::Prefs::GetInt(keys::kNextMissionNum, 0)));
    }
    if (mission.isGameOver) {
        CountMissionEnd();
        return;
    }
    if (!guns_)
        guns_ = engine::Ref<sniper::GunHandler>(engine::FindObjectOfType<sniper::GunHandler>());
    sniper::GunHandler* guns = guns_.get();
    if (!guns) return;

    // A shot in bullet time flies on while the clock is slowed: wait for it to land.
    if (shotInAir_) {
        const sniper::ShotResult& shot = guns->lastShot();
        if (!shot.delivered) return;
        shotInAir_ = false;
        if (shot.receivers.empty()) {
            engine::Log::Debug("autoplay: missed deer " + std::to_string(shotDeer_) +
                               ", aiming at another for a while");
            missed_.push_back({shotTarget_, engine::Time::time() + kMissedDeerRest});
        }
    }
    if (Shown("HUD/PausePanel")) {
        if (Thought()) Tap("HUD/PausePanel/Resume", "Resume");
        return;
    }
    if (engine::Time::timeScale() != 1) return;  // frozen or in bullet time

    sniper::Gun* gun = guns->CurrentGun();
    if (!gun) return;
    if (!gun->isScoped) {
        if (Thought()) Tap("HUD/ZoomButton", "the zoom button to raise the scope");
        return;
    }
    if (engine::Time::time() - lastShotTime_ + 1e-6 < gun->fireInterval) return;

    const double now = engine::Time::time();
    std::erase_if(missed_, [now](const MissedDeer& m) { return !m.deer || m.until <= now; });
    const int index = NearestLiveDeer(mission, *guns, [this](const GameObject& deer) {
        return std::none_of(missed_.begin(), missed_.end(),
                            [&deer](const MissedDeer& m) { return m.deer.get() == &deer; });
    });
    if (index < 0) return;
    GameObject* deer = mission.enemies[static_cast<std::size_t>(index)].get();
    engine::Collider* head = DeerZone(*deer, "hit_head");
    if (!head) return;

    guns->AimAt(head->bounds().center);
    const int before = guns->bulletsFired;
    if (!Tap("HUD/FireButton", "") || guns->bulletsFired == before) return;
    engine::Log::Debug("autoplay: head shot at deer " + std::to_string(index));
    ++shotsFired_;
    lastShotTime_ = engine::Time::time();
    shotInAir_ = true;
    shotDeer_ = index;
    shotTarget_ = engine::Ref<GameObject>(deer);
}

}  // namespace app
