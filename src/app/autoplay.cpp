/*
 * Plays the game by itself, pressing its buttons as a person would. BeforeFrame picks a handler by
 * the active scene, and a handler makes at most one press per call, so a longer errand such as
 * buying a gun spreads over many calls with its progress kept in scene_. In a mission the path
 * runs from looking around, through choosing a target, to scanning or shooting, and a fired shot
 * holds all that up until it has landed. A mission's record is opened by StartMission, closed by
 * CountMissionEnd and written out once by ReportMission.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "app/autoplay_shop.h"
#include "app/deer_targets.h"
#include "app/scenario.h"
#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "mission/enemy_movement_script.h"
#include "mission/mission_data.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "scenes/bridge_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/results_scene.h"
#include "scenes/splash_scene.h"

namespace app {

namespace {

using engine::GameObject;
using engine::Vec3;
using progress::Prefs;

// Multiply by this to turn degrees into radians (90 gives about 1.571); Scan divides by it to go
// back.
constexpr float kDegrees = 3.14159265358979f / 180;

// The menu's world entries and their mission panels, by world (0 is world 1), with the name the
// log lines give the world.
struct WorldNames {
    std::string entry;
    std::string panel;
    const char* caption;
};
const std::vector<WorldNames>& Worlds() {
    // Built on the first call and kept, so references to it stay good. The captions are borrowed
    // pointers into game::kWorlds, not copies.
    static const std::vector<WorldNames> worlds = [] {
        std::vector<WorldNames> out;
        for (const game::World& w : game::kWorlds)
            out.push_back({std::string("Menu/") + w.menuEntry,
                           std::string("Menu/LevelSelect/") + w.levelPanel, w.name});
        return out;
    }();
    return worlds;
}

// The gun panel's card of a gun slot (its hunt button is "Hunt" + the card's name).
const char* GunCard(int slot) { return game::kGuns[static_cast<std::size_t>(slot)].cardObject; }
constexpr const char* kStore = "Menu/Storepanel";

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

// The loading panels of the worlds under `root`, and `more` after them.
std::vector<std::string> LoadingPanels(const char* root, const char* more = nullptr) {
    std::vector<std::string> paths;
    // Counts worlds from 1, as LoadingPanelName is given them here, while Worlds() is indexed from
    // 0.
    for (int w = 1; w <= game::kWorldCount; ++w)
        paths.push_back(std::string(root) + "/" + game::LoadingPanelName(w));
    if (more) paths.push_back(std::string(root) + "/" + more);
    return paths;
}
const std::vector<std::string>& MenuLoadingPanels() {
    static const std::vector<std::string> paths = LoadingPanels("Menu");
    return paths;
}
const std::vector<std::string>& ResultsLoadingPanels() {
    static const std::vector<std::string> paths = LoadingPanels("Results", "LoadMenupanel");
    return paths;
}

// The spread of one act around the player's own figure (a deviation on the log scale).
constexpr double kActSpread = 0.35;
// Degrees below level the player looks while it looks around.
constexpr float kLookDown = 7;
// Width over height of the screen the view is shown on.
constexpr float kAspect = engine::ui::kScreenWidth / engine::ui::kScreenHeight;

// Real time paces the button presses, so the player can still press Resume while the game clock
// stands. GameNow paces noticing, aiming and resting, which have to wait along with the game.
double Now() { return engine::Time::realtimeSinceStartup(); }
double GameNow() { return engine::Time::time(); }

// The one object at `path`, or nullptr.
GameObject* FindOne(std::string_view path) {
    // A path that matches several objects gives nullptr just like one that matches none, so an
    // ambiguous name is refused instead of pressing whichever object came first.
    const std::vector<GameObject*> found = ScenarioContext::FindAll(path);
    return found.size() == 1 ? found.front() : nullptr;
}

bool AnyShown(const std::vector<std::string>& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const std::string& p) {
        const GameObject* g = FindOne(p);
        return g && g->activeInHierarchy();
    });
}

int Coins() { return Prefs::GetInt(keys::kDeerTotalCoin, 0); }
int NextMission() { return Prefs::GetInt(keys::kNextMissionNum, 0); }

// The world (0..2) that holds the mission "NextMissionNum" names; world 1 while it is unset.
int WorldOfNextMission() { return game::WorldNumberOfMission(std::max(NextMission(), 1)) - 1; }

// The best gun the player owns: the highest slot bought (slot 0 is always owned).
int BestOwnedGun() {
    // Slot 0 is left out of the loop because it is the answer when nothing higher is owned.
    for (int slot = game::kGunCount - 1; slot > 0; --slot)
        if (game::GunOwned(slot)) return slot;
    return 0;
}

std::string StoreCard(int slot) { return std::string(kStore) + "/" + GunCard(slot); }
std::string HuntButton(int slot) { return std::string(kStore) + "/Hunt" + GunCard(slot); }

// Whether `part` is `root` or lies under it.
bool PartOf(const GameObject* part, const GameObject* root) {
    for (; part; part = part->parent())
        if (part == root) return true;
    return false;
}

// The middle of a deer's body (its position when it has no body zone).
Vec3 BodyCentre(GameObject& deer) {
    if (engine::Collider* body = DeerZone(deer, "hit_body")) return body->bounds().center;
    return deer.transform().position();
}

// Whether the camera at `eye`, looking along `forward` with a vertical field of view of
// `fovDegrees`, sees `point` on `deer`: inside the view, within sight range, and with nothing
// but the deer itself on the line to it.
bool InView(Vec3 eye, Vec3 forward, float fovDegrees, Vec3 point, const GameObject& deer,
            float range) {
    const Vec3 to = point - eye;
    const float distance = to.magnitude();
    // Written as a negated comparison so that a NaN distance is refused too. The lower bound also
    // keeps the division by distance further down away from zero.
    if (!(distance > 0.01f) || distance > range) return false;
    const Vec3 ahead = forward.normalized();
    Vec3 right = Vec3::Cross(Vec3::up(), ahead).normalized();
    // Looking straight up or down makes the cross product vanish, which leaves no sideways
    // direction; any level one will do then.
    if (right.magnitude() < 0.5f) right = Vec3::right();
    const Vec3 up = Vec3::Cross(ahead, right);
    const float depth = Vec3::Dot(to, ahead);
    if (depth <= 0) return false;
    // Half the view's height at a depth of 1. With a field of view of 60 degrees it is 0.577, so
    // at depth 100 a point may lie 57.7 above or below the middle and, on a 16:9 screen, 102.6 to
    // either side.
    const float tanUp = std::tan(fovDegrees * kDegrees / 2);
    if (std::fabs(Vec3::Dot(to, up)) > depth * tanUp ||
        std::fabs(Vec3::Dot(to, right)) > depth * tanUp * kAspect)
        return false;
    engine::RaycastHit hit;
    // The ray runs half a unit past the point. Hitting nothing counts as a clear line; a hit
    // counts as seen only when the collider belongs to this deer, so a tree or another deer in
    // front hides it.
    if (!engine::Physics::Raycast(eye, to / distance, hit, distance + 0.5f)) return true;
    return hit.collider && PartOf(&hit.collider->gameObject(), &deer);
}

bool Running(const GameObject& deer) {
    const auto* behaviour = deer.GetComponent<EnemyMovementScript>();
    return behaviour && behaviour->enemyState == EnemyState::running;
}

Vec3 Velocity(const GameObject& deer) {
    // A deer without an agent is treated as standing still.
    const auto* agent = deer.GetComponent<engine::NavMeshAgent>();
    return agent ? agent->velocity() : Vec3{};
}

std::string Quantity(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

AutoplayOptions AutoplayOptionsFor(const Options& options) {
    AutoplayOptions a;
    a.missions = options.autoplayMissions;
    // A skill name that does not parse falls back to the average player.
    a.skill = ParseSkill(options.autoplaySkill).value_or(AutoplaySkill::Average);
    a.seed = options.seed;
    a.lines = &std::cout;
    a.reportFile = options.autoplayReport;
    return a;
}

std::string CheckReportFile(const std::string& path) {
    // The test is a real opening for writing: it creates the file, or empties one that is already
    // there, before any mission is played.
    std::ofstream file(path, std::ios::trunc);
    if (file) return "";
    return "deerhunt: cannot write the autoplay report " + path + ": " + std::strerror(errno);
}

// The skill's number goes into the bits below the shifted seed, so one seed gives different skills
// different sequences: seed 3 starts from 768 combined with the skill. The figures are the first
// draws from random_, so drawing anything before them would change every replay of a seed.
Autoplay::Autoplay(AutoplayOptions options)
    : options_(options),
      random_((static_cast<std::uint64_t>(options.seed) << 8) ^
              static_cast<std::uint64_t>(options.skill)) {
    figures_ = DrawPlayer(options_.skill, random_);
    if (!options_.reportFile.empty()) {
        reportFile_.open(options_.reportFile, std::ios::trunc);
        if (reportFile_)
            options_.report = &reportFile_;
        else
            engine::Log::Error("autoplay: cannot write the report " + options_.reportFile + ": " +
                               std::strerror(errno));
    }
    // Flushed at once, like each row later, so the report can be read while the run goes on and
    // keeps its rows if the run is cut short.
    if (options_.report) *options_.report << ReportHeader() << '\n' << std::flush;
    engine::Log::Debug(
        "autoplay: " + std::string(SkillName(options_.skill)) + " player: notices in " +
        Seconds(figures_.noticeSeconds) + " s, aims in " + Seconds(figures_.aimSeconds) +
        " s, shoots every " + Seconds(figures_.betweenShotsSeconds) + " s, aims at the head " +
        std::to_string(static_cast<int>(figures_.headAimChance * 100 + 0.5)) + "% of the time");
}

bool Autoplay::Shown(std::string_view path) {
    const GameObject* g = FindOne(path);
    return g && g->activeInHierarchy();
}

// The tiny allowance keeps rounding in the subtraction from costing one more frame when exactly
// kThinkSeconds have passed.
bool Autoplay::Thought() { return Now() - lastPress_ + 1e-9 >= kThinkSeconds; }

// Finds the button, checks that a tap at its middle would really reach it, then sends that tap
// through the UI as a fraction of the screen. A button at 100, 200 of size 80 by 40 has its middle
// at 140, 220, which on a 1280x720 screen is sent as about 0.109, 0.306. True means the tap was
// sent, not that the game did what was wanted, so callers that care check the outcome themselves.
bool Autoplay::Tap(std::string_view path, const std::string& what) {
    GameObject* object = FindOne(path);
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
        // Something lying on top, such as a popup or an advert, would take the tap instead; the
        // refusal then names what is in the way.
        if (engine::ui::ButtonAt(x, y) != button) {
            const engine::Widget* top = engine::ui::RaycastAt(x, y);
            refusal = "a tap at its middle reaches " +
                      (top ? top->gameObject().Path() : std::string("nothing"));
        }
    }
    if (!refusal.empty()) {
        const std::string line = "autoplay: cannot press " + std::string(path) + ": " + refusal;
        // Handlers repeat a refused press call after call, so the same refusal in a row is logged
        // once. A press that goes through clears the memory, and the refusal can be logged again.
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

// Returns true once the wanted number of missions is played, and keeps returning true from then
// on. While a scene load is pending it does nothing, since a press would go to a scene about to
// leave.
bool Autoplay::BeforeFrame() {
    if (stopped_) return true;
    if (engine::SceneManager::LoadPending()) return false;
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    if (active.buildIndex != scene_.buildIndex) {
        // What was tried in the last scene (the world entry, the offer, the gun card) says nothing
        // about a new one, so a fresh visit starts with a clean memory.
        scene_ = SceneMemory{};
        scene_.buildIndex = active.buildIndex;
        scene_.since = Now();
        if (active.IsValid())
            engine::Log::Debug("autoplay: on " + active.name + " (" +
                               std::to_string(active.buildIndex) + ")");
        // The results screen follows the end of a mission even when the player did not see the
        // game over itself (an advert covered the screen then).
        if (active.buildIndex == scenes::kResultsIndex) {
            // Has to come before the check on the number played, so that the last mission is
            // counted and reported before the player stops.
            CountMissionEnd();
            ReportMission();
        }
    }
    // Enough played: stop on the last results screen before pressing anything there.
    if (options_.missions && missionsEnded_ >= *options_.missions &&
        active.buildIndex == scenes::kResultsIndex) {
        engine::Log::Debug("autoplay: " + Quantity(missionsEnded_, "mission", "missions") +
                           " played, stopping");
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
            // Any valid scene without a case of its own is played as a mission, provided a mission
            // manager exists in it.
            if (MissionManager* mission = MissionManager::Instance()) Mission(*mission);
            break;
    }
    return false;
}

void Autoplay::Finish(std::ostream& out, const std::string& saveFile) {
    // Covers a mission that was counted as ended but had not reached the results screen when the
    // run stopped.
    ReportMission();
    out << SummaryLine(records_, saveFile) << '\n' << std::flush;
}

void Autoplay::CountMissionEnd() {
    // Both Mission, on seeing the game over, and BeforeFrame, on the results screen, call this for
    // the same mission; the flag makes the second call do nothing.
    if (!missionUnderway_) return;
    missionUnderway_ = false;
    ++missionsEnded_;
    if (MissionManager* mission = mission_.get()) {
        // The manager counts down the deer still to take: with a target of 5 and 2 left, 3 were
        // taken. Once the manager is gone the saved total stands in, and the time used stays as
        // Mission last noted it.
        current_.deerTaken = current_.target - mission->targetHunt;
        current_.secondsUsed =
            std::clamp(current_.timeLimit - static_cast<double>(mission->missionTime), 0.0,
                       current_.timeLimit);
    } else {
        current_.deerTaken = Prefs::GetInt(keys::kTotalTargetHunt, 0);
    }
    current_.won = Prefs::GetInt(keys::kDidUserWin, 0) >= 1;
    lossesInARow_ = current_.won ? 0 : lossesInARow_ + 1;
    reportPending_ = true;
    engine::Log::Debug(std::string("autoplay: the mission is ") + (current_.won ? "won" : "lost") +
                       " (" + std::to_string(missionsEnded_) + " ended so far)");
}

void Autoplay::ReportMission() {
    // Kept apart from the counting so that the coins are those held on the results screen, or at
    // Finish, and not at the moment of the game over.
    if (!reportPending_) return;
    reportPending_ = false;
    current_.coins = Coins();
    records_.push_back(current_);
    engine::Log::Debug(EndedLine(current_));
    if (options_.lines) *options_.lines << MissionLine(current_) << '\n' << std::flush;
    if (options_.report) *options_.report << ReportRow(current_) << '\n' << std::flush;
}

void Autoplay::Intro() {
    // A moment of the cinematic, then the skip button, as an impatient player does.
    if (Now() - scene_.since < 1 || !Thought()) return;
    Tap("IntroUI/Skip", "Skip on the intro cinematic");
}

void Autoplay::Splash() {
    // One tap that goes through is enough. A refused one leaves the flag off, so the next call
    // tries again.
    if (scene_.touched || !Shown("Splash/TouchScreenbtn")) return;
    if (Tap("Splash/TouchScreenbtn", "the splash screen to start")) scene_.touched = true;
}

bool Autoplay::WantsSlowMotion() const {
    // Slow motion is wanted only after enough losses in a row, with no charge left and the price
    // in hand; a win sets the row back to 0.
    return lossesInARow_ >= kLossesBeforeSlowMotion && Prefs::GetInt(keys::kSlowSpeed, 0) <= 0 &&
           Coins() >= game::kSlowMotionPrice;
}

bool Autoplay::WantsToShop() const {
    return GunToBuy(Coins(), BestOwnedGun()) > 0 || WantsSlowMotion();
}

void Autoplay::Menu() {
    // From here on the layers are answered from the front backwards: popups, the store, the
    // mission list, then the world entries. Each layer returns after its press, so nothing
    // underneath is pressed in the same call.
    if (AnyShown(MenuLoadingPanels()) || !Thought()) return;
    for (const Popup& popup : kMenuPopups) {
        if (!Shown(popup.panel)) continue;
        const std::string panel = popup.panel;
        Tap(panel + "/" + popup.close,
            std::string(popup.close) + " on " + panel.substr(panel.find('/') + 1));
        return;
    }
    if (Shown(kStore)) {
        Store();
        return;
    }

    if (Shown("Menu/LevelSelect")) {
        for (const WorldNames& world : Worlds()) {
            GameObject* panel = FindOne(world.panel);
            if (!panel || !panel->activeInHierarchy()) continue;
            // The highest mission whose padlock is off.
            for (std::size_t i = panel->children().size(); i-- > 0;) {
                // Walks the children from last to first, so the first open one is the highest
                // mission only as long as the panel holds them in rising order. A button without a
                // "Lock" child counts as open.
                GameObject* button = panel->children()[i];
                if (!button->name.starts_with("Mission")) continue;
                const GameObject* lock = button->FindChild("Lock");
                if (lock && lock->activeSelf()) continue;
                // The first 7 letters are "Mission", so a button named "Mission12" is logged as
                // "Mission 12".
                Tap(world.panel + "/" + button->name, button->name.substr(0, 7) + " " +
                                                          button->name.substr(7) + " in " +
                                                          world.caption);
                return;
            }
            Tap(world.panel + "/Back",
                "Back: no mission of " + std::string(world.caption) + " is open");
            return;
        }
    }

    // The world of the next mission; when its entry opened nothing, world 1.
    int world = WorldOfNextMission();
    // Coming back here with the same world already tried means its entry opened no panel. If the
    // next mission lies in world 2, index 1 is pressed first, then index 0. That press is
    // remembered in turn, so a further pass would try index 1 again.
    if (scene_.worldTried == world && world != 0) {
        engine::Log::Debug(std::string("autoplay: ") + Worlds()[world].caption +
                           " did not open, trying " + Worlds()[0].caption);
        world = 0;
    }
    if (Tap(Worlds()[world].entry, std::string("the world ") + Worlds()[world].caption))
        scene_.worldTried = world;
}

// Buying takes several calls: press the gun's card, press Buy on the offer that opens, then press
// the card of the best owned gun and at last its hunt button.
bool Autoplay::Store() {
    // An open offer: buy the gun it came for, else put it away and hunt with what is owned.
    for (int slot = 1; slot < game::kGunCount; ++slot) {
        const std::string popup = StoreCard(slot) + "Popup";
        if (!Shown(popup)) continue;
        // Buy is pressed once per offer. If the offer is still up on a later call, the purchase
        // did not close it, and the player puts it away below.
        if (slot == scene_.buying && !scene_.buyPressed && GunPrice(slot) <= Coins()) {
            if (Tap(popup + "/Buy", "Buy on the " + std::string(GunCard(slot)) + " offer for " +
                                        std::to_string(GunPrice(slot)) + " coins"))
                scene_.buyPressed = true;
            return true;
        }
        Tap(popup + "/Close", "Close on the " + std::string(GunCard(slot)) + " offer");
        // Stops buying until the scene memory is renewed; otherwise the same card would open the
        // same offer for ever. Clearing gunPicked makes the player choose an owned gun again
        // before hunting.
        scene_.gaveUpBuying = true;
        scene_.gunPicked = -1;
        return true;
    }
    // The best gun the coins pay for.
    const int buy = scene_.gaveUpBuying ? 0 : GunToBuy(Coins(), BestOwnedGun());
    // A card already pressed is not pressed again, so a purchase that opened no offer falls
    // through to the hunt.
    if (buy > 0 && buy != scene_.buying) {
        if (Tap(StoreCard(buy), "the " + std::string(GunCard(buy)) + " gun card to buy it")) {
            scene_.buying = buy;
            scene_.buyPressed = false;
        }
        return true;
    }
    if (WantsSlowMotion() && !scene_.slowMotionTried) {
        Tap(std::string(kStore) + "/SlowMotion", "slow motion: 5 charges for 100 coins");
        // Set even when the tap was refused, so a locked button cannot hold the player in the
        // store.
        scene_.slowMotionTried = true;
        return true;
    }
    const int slot = BestOwnedGun();
    // The hunt button is pressed only after the gun's own card, on a later call.
    if (scene_.gunPicked != slot) {
        if (Tap(StoreCard(slot), "the " + std::string(GunCard(slot)) + " gun card"))
            scene_.gunPicked = slot;
        return true;
    }
    Tap(HuntButton(slot),
        "Hunt for mission " + std::to_string(NextMission()) + " with the " + GunCard(slot));
    return true;
}

void Autoplay::Results() {
    if (AnyShown(ResultsLoadingPanels()) || !Thought()) return;
    if (Shown("Results/RateUS")) {
        Tap("Results/RateUS/Later", "Later on the rate-us question");
        return;
    }
    const bool won = Prefs::GetInt(keys::kDidUserWin, 0) >= 1;
    std::string button, what;
    // Shopping goes before the next mission: the way to the store is through the menu, and that
    // holds after a win as well as a loss.
    if (WantsToShop()) {
        const int buy = GunToBuy(Coins(), BestOwnedGun());
        button = "Results/Entrance/Menu";
        what = "Menu to buy " +
               (buy > 0 ? "the " + std::string(GunCard(buy)) : std::string("slow motion"));
    } else {
        button = won ? "Results/Entrance/Next" : "Results/Entrance/Restart";
        what =
            std::string(won ? "Next" : "Restart") + " for mission " + std::to_string(NextMission());
    }
    // The entrance shows the buttons one after another.
    if (Shown(button)) Tap(button, what);
}

Autoplay::Sighting* Autoplay::Find(const GameObject* deer) {
    // The pointer leads into the vector and goes stale as soon as a sighting is added or erased,
    // so it must not be kept from one call to the next.
    for (Sighting& s : sightings_)
        if (s.deer.get() == deer) return &s;
    return nullptr;
}

int Autoplay::DeerIndex(const MissionManager& mission, const GameObject* deer) const {
    for (std::size_t i = 0; i < mission.enemies.size(); ++i)
        if (mission.enemies[i].get() == deer) return static_cast<int>(i);
    return -1;
}

void Autoplay::StartMission(MissionManager& mission) {
    mission_ = engine::Ref<MissionManager>(&mission);
    missionUnderway_ = true;
    guns_ = engine::Ref<sniper::GunHandler>();
    sightings_.clear();
    target_ = engine::Ref<GameObject>();
    shotInAir_ = false;
    shotTarget_ = engine::Ref<GameObject>();
    aimReadyAt_ = nextShotAt_ = 0;
    // Far enough in the past that the first look happens at once, and likewise that slow motion
    // counts as long over.
    lastLook_ = -1e9;
    slowUntil_ = -1e9;
    scanning_ = false;
    scanTurn_ = random_.Chance(0.5) ? 1 : -1;
    current_ = MissionRecord{};
    const MissionData* data = MissionData::Instance();
    current_.mission = data ? data->missionNum : NextMission();
    current_.timeLimit = data ? data->missionTime : 0;
    current_.target = data ? data->targetHunt : 0;
    const std::string skill(SkillName(options_.skill));
    engine::Log::Debug("autoplay: playing mission " + std::to_string(current_.mission) + " as " +
                       (skill.front() == 'n' ? "a " : "an ") + skill + " player");
}

void Autoplay::Mission(MissionManager& mission) {
    // A new manager object marks a new mission, and all that was remembered about the last one's
    // deer, shot and gun is dropped.
    if (mission_.get() != &mission) StartMission(mission);
    // The clock as last seen, for a mission whose end the player does not see (an advert
    // covers it in the window).
    if (!mission.isGameOver)
        current_.secondsUsed = std::clamp(
            current_.timeLimit - static_cast<double>(mission.missionTime), 0.0, current_.timeLimit);
    if (!guns_)
        guns_ = engine::Ref<sniper::GunHandler>(engine::FindObjectOfType<sniper::GunHandler>());
    sniper::GunHandler* guns = guns_.get();
    // A shot in bullet time flies on while the clock is slowed: wait for it to land. The last
    // deer's shot lands on the frame that ends the mission, so it counts before the end does.
    if (shotInAir_ && guns) {
        const sniper::ShotResult& shot = guns->lastShot();
        // Nothing else is done while the bullet flies. If the mission ends before it is delivered,
        // the shot is dropped and counts as neither a hit nor a miss.
        if (!shot.delivered && !mission.isGameOver) return;
        shotInAir_ = false;
        if (shot.delivered) LandShot(shot);
    }
    if (mission.isGameOver) {
        CountMissionEnd();
        return;
    }
    if (!guns) return;
    if (Shown("HUD/PausePanel")) {
        if (Thought()) Tap("HUD/PausePanel/Resume", "Resume");
        return;
    }
    if (engine::Time::timeScale() != 1) return;  // frozen or in bullet time
    sniper::Gun* gun = guns->CurrentGun();
    if (!gun) return;

    // Must run before ChooseTarget: it adds and erases sightings, which would leave the chosen
    // pointer hanging.
    LookAround(mission, *guns);
    Sighting* target = ChooseTarget(mission, *guns);
    if (!target) {
        Scan(*guns);
        return;
    }
    scanning_ = false;
    Shoot(mission, *guns, *gun, *target);
}

void Autoplay::LandShot(const sniper::ShotResult& shot) {
    MissionManager* mission = mission_.get();
    Sighting* aimed = Find(shotTarget_.get());
    const int aimedIndex = shotIndex_;
    // No receiver means the bullet struck no deer. The miss is held against the deer aimed at, and
    // after kMissesBeforeRest of them without a hit between, that deer is left alone for a while
    // so the player does not waste the mission on it.
    if (shot.receivers.empty() || !shot.receivers.front()) {
        if (!aimed) return;
        if (++aimed->misses >= kMissesBeforeRest) {
            aimed->misses = 0;
            aimed->restUntil = GameNow() + kMissedDeerRest;
            if (target_ == shotTarget_) target_ = engine::Ref<GameObject>();
            engine::Log::Debug("autoplay: missed deer " + std::to_string(aimedIndex) +
                               " again, looking for another for a while");
        } else {
            engine::Log::Debug("autoplay: missed deer " + std::to_string(aimedIndex));
        }
        return;
    }
    // A hit counts whichever deer it struck, and only the first receiver decides whether it was a
    // head shot.
    ++current_.hits;
    const sniper::HitReceiver* zone = shot.receivers.front().get();
    if (zone->gameObject().CompareTag("hit_head")) ++current_.headShots;
    GameObject* struck = zone->Root();
    // A taken deer has left the list already: name it by its place when the shot went out.
    int index = mission ? DeerIndex(*mission, struck) : -1;
    if (index < 0 && struck == shotTarget_.get()) index = shotIndex_;
    if (aimed) aimed->misses = 0;
    if (LiveDeer(struck)) {
        if (Sighting* s = Find(struck)) {
            // A stray bullet can wound a deer the player never saw. Marking it noticed as well
            // lets ChooseTarget pick it.
            s->wounded = true;
            s->noticed = true;
        }
        engine::Log::Debug("autoplay: wounded deer " + std::to_string(index));
    } else {
        engine::Log::Debug("autoplay: took deer " + std::to_string(index));
    }
}

void Autoplay::LookAround(MissionManager& mission, sniper::GunHandler& guns) {
    const double now = GameNow();
    if (now - lastLook_ + 1e-9 < kLookEvery) return;
    // The cap matters on the first look, when lastLook_ lies far in the past, and after long gaps:
    // one look adds at most a second of seeing.
    const double elapsed = std::min(now - lastLook_, 1.0);
    lastLook_ = now;
    std::erase_if(sightings_, [](const Sighting& s) { return !LiveDeer(s.deer.get()); });
    engine::Camera* camera = guns.camera.get();
    if (!camera) return;
    const Vec3 eye = camera->transform().position();
    const Vec3 forward = camera->transform().forward();
    for (std::size_t i = 0; i < mission.enemies.size(); ++i) {
        GameObject* deer = mission.enemies[i].get();
        if (!LiveDeer(deer)) continue;
        Sighting* s = Find(deer);
        if (!s) {
            Sighting fresh;
            fresh.deer = engine::Ref<GameObject>(deer);
            // Drawn once per deer and kept, so the delay does not change while the deer is
            // watched.
            fresh.noticeAfter = random_.Around(figures_.noticeSeconds, kActSpread);
            sightings_.push_back(fresh);
            s = &sightings_.back();
        }
        if (s->noticed) continue;
        if (!InView(eye, forward, camera->fieldOfView, BodyCentre(*deer), *deer, kSightRange)) {
            // Seeing has to be unbroken. With a delay of 0.5 and looks 0.2 apart, the deer is
            // noticed at the third look in a row (0.6); one look without it starts the count over.
            // Once noticed, it stays so even out of view.
            s->seenFor = 0;
            continue;
        }
        s->seenFor += elapsed;
        if (s->seenFor + 1e-9 < s->noticeAfter) continue;
        s->noticed = true;
        engine::Log::Debug(
            "autoplay: noticed deer " + std::to_string(i) + " at " +
            std::to_string(static_cast<int>(Vec3::Distance(eye, deer->transform().position()))) +
            " m");
    }
}

Autoplay::Sighting* Autoplay::ChooseTarget(MissionManager& mission, sniper::GunHandler& guns) {
    const double now = GameNow();
    const Vec3 from = PlayerPosition(guns);
    Sighting* current = Find(target_.get());
    // A target that was taken, or is resting after misses, no longer has a claim to be kept.
    if (current && (!LiveDeer(current->deer.get()) || current->restUntil > now)) current = nullptr;
    // A wounded deer comes first; else the one aimed at stays the target; else the nearest.
    Sighting* best = nullptr;
    float bestDistance = 0;
    for (Sighting& s : sightings_) {
        if (!s.noticed || s.restUntil > now || !LiveDeer(s.deer.get())) continue;
        const float d = Vec3::Distance(from, s.deer->transform().position());
        // Wounded beats unwounded at any distance, and distance decides between equals: a wounded
        // deer at 150 wins over a sound one at 40.
        if (!best || (s.wounded && !best->wounded) ||
            (s.wounded == best->wounded && d < bestDistance)) {
            best = &s;
            bestDistance = d;
        }
    }
    // Keeps the player from flitting between deer: aiming at one 80 away, a sound deer at 30 does
    // not draw the aim off, but a wounded one does. A target that is itself wounded is kept even
    // when another wounded deer is nearer.
    Sighting* chosen = current && (current->wounded || !best || !best->wounded) ? current : best;
    if (!chosen) {
        target_ = engine::Ref<GameObject>();
        return nullptr;
    }
    if (chosen != current) {
        // The settling time is drawn only on a change of target, so staying on one deer never
        // starts it again.
        target_ = chosen->deer;
        // Turning onto a new deer and settling the aim there takes its time.
        aimReadyAt_ = now + random_.Around(figures_.aimSeconds, kActSpread);
        engine::Log::Debug("autoplay: aiming at deer " +
                           std::to_string(DeerIndex(mission, chosen->deer.get())) +
                           (chosen->wounded ? " (wounded)" : ""));
    }
    return chosen;
}

void Autoplay::Scan(sniper::GunHandler& guns) {
    engine::Camera* camera = guns.camera.get();
    if (!camera) return;
    if (sniper::Gun* gun = guns.CurrentGun(); gun && gun->isScoped) {
        // The wide view finds deer: the scope comes down to look around.
        gun->SetScope(false);
        engine::Log::Debug("autoplay: lowering the scope to look around");
    }
    const Vec3 forward = camera->transform().forward();
    if (!scanning_) {
        scanning_ = true;
        // The turn starts from where the camera looks now. With x before z, 0 degrees is along +z
        // and 90 along +x, which matches how the look vector is built below.
        scanYaw_ = std::atan2(forward.x, forward.z) / kDegrees;
    }
    scanYaw_ +=
        static_cast<float>(scanTurn_ * figures_.scanDegreesPerSecond) * engine::Time::deltaTime();
    // Adding 360 first keeps a turn to the left in range: -0.5 becomes 359.5.
    scanYaw_ = std::fmod(scanYaw_ + 360.0f, 360.0f);
    const float yaw = scanYaw_ * kDegrees;
    const float pitch = kLookDown * kDegrees;
    // A direction of length 1, tilted down by kLookDown: 7 degrees puts the point aimed at, 100
    // units out, about 12.2 below the eye.
    const Vec3 look{std::sin(yaw) * std::cos(pitch), -std::sin(pitch),
                    std::cos(yaw) * std::cos(pitch)};
    guns.AimAt(camera->transform().position() + look * 100);
}

void Autoplay::Shoot(MissionManager& mission, sniper::GunHandler& guns, sniper::Gun& gun,
                     Sighting& target) {
    GameObject* deer = target.deer.get();
    engine::Collider* head = DeerZone(*deer, "hit_head");
    engine::Collider* body = DeerZone(*deer, "hit_body");
    // Both zones are needed, because the choice between head and body is made only when the shot
    // is due.
    if (!head || !body) return;
    // The scope follows the deer while the aim settles.
    guns.AimAt(body->bounds().center);
    if (!gun.isScoped) {
        // The scope takes a call of its own; the settling time keeps running meanwhile, as it was
        // set when the target was chosen.
        Tap("HUD/ZoomButton", "the zoom button to raise the scope");
        return;
    }
    const double now = GameNow();
    if (now + 1e-9 < aimReadyAt_ || now + 1e-9 < nextShotAt_) return;

    const bool running = Running(*deer);
    // No chance is drawn for a running deer, so whether deer run also shapes the random sequence
    // that follows.
    const bool atHead = !running && random_.Chance(figures_.headAimChance);
    engine::Collider* zone = atHead ? head : body;
    engine::Camera* camera = guns.camera.get();
    const Vec3 eye = camera ? camera->transform().position() : PlayerPosition(guns);
    // Drawn into variables because the order in which function arguments are evaluated is not
    // fixed; drawn inside the call, one seed could aim differently from one compiler to another.
    const double acrossX = random_.Normal(), acrossY = random_.Normal(), along = random_.Normal();
    guns.AimAt(
        AimedPoint(figures_, eye, zone->bounds().center, Velocity(*deer), acrossX, acrossY, along));

    // Slow motion first, on a running deer, when the player holds a charge.
    if (running && now >= slowUntil_ && Prefs::GetInt(keys::kSlowSpeed, 0) > 0) {
        if (Tap("HUD/SlowMotionButton", "slow motion on a running deer"))
            slowUntil_ = now + kSlowMotionSeconds;
        // The shot waits for a later call, which draws a fresh aim for where the deer is by then.
        return;
    }
    // A tap on the fire button need not fire the gun. Only a changed bullet count is recorded as a
    // shot; otherwise nothing is noted and the next call tries again.
    const int before = guns.bulletsFired;
    if (!Tap("HUD/FireButton", "") || guns.bulletsFired == before) return;
    const int index = DeerIndex(mission, deer);
    engine::Log::Debug(std::string("autoplay: ") + (atHead ? "head" : "body") + " shot at deer " +
                       std::to_string(index) + (running ? " (running)" : ""));
    ++shotsFired_;
    ++current_.shotsFired;
    // The longer of the gun's own interval and the player's pace: an interval of 1.5 with a drawn
    // pace of 1.1 waits 1.5.
    nextShotAt_ = now + std::max(static_cast<double>(gun.fireInterval),
                                 random_.Around(figures_.betweenShotsSeconds, kActSpread));
    shotInAir_ = true;
    shotTarget_ = target.deer;
    // Kept from now, since a deer that is taken may no longer be in the mission's list when the
    // shot lands.
    shotIndex_ = index;
}

}  // namespace app
