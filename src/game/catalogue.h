#pragma once
// The game's catalogue: its scenes, its worlds with their missions, its guns, the shop's prices
// and the links it opens. The scene builders, the components, the built-in player and the balance
// tool all read the game's data from here, so adding a world or a gun is one entry below plus its
// look (a world's ground, scenery and loading art in scenes/, a gun's silhouette in the window).
// The names here (scene names, object names, keys, captions) are the ones the scenes, scenarios
// and saved games already use; they stay as they are, odd spellings included.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress_keys.h"
#include "game/store_links.h"  // the store link below is accepted wherever it is read
#include "platform/sniper_kit/gun.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// Scenes of the build list: index and name. The mission scenes' are their worlds' (below).
inline constexpr int kIntroScene = 0;
inline constexpr int kSplashScene = 1;
inline constexpr int kBridgeScene = 2;  // the rating check between the title and the menu
inline constexpr int kMenuScene = 3;
inline constexpr int kResultsScene = 7;
inline constexpr const char* kIntroSceneName = "IntroCinematic";
inline constexpr const char* kSplashSceneName = "Splash";
inline constexpr const char* kBridgeSceneName = "RateCheck";
inline constexpr const char* kMenuSceneName = "MainMenu";
inline constexpr const char* kResultsSceneName = "GameOver";

// ---------------------------------------------------------------------------------------------
// Worlds and their missions. Missions are numbered across the worlds from 1, ten to a world, in
// the order of the worlds below.
inline constexpr int kMissionsPerWorld = 10;

// One mission: its time limit (seconds of game time) and the deer to take.
struct Mission {
    float timeLimit;
    int target;
};

struct World {
    int buildIndex;          // of its mission scene
    const char* sceneName;   // the mission scene's name
    const char* name;        // as the built-in player's log lines name it: "Big Buck"
    const char* caption;     // as the screens show it: "BIG BUCK"
    const char* menuEntry;   // the main menu's button that opens it
    const char* levelPanel;  // its panel of mission buttons in the level select
    const char* lockIcon;    // the padlock the menu hides at start; nullptr: none
    // Missions won in it (the level select opens one more), and the highest "NextMissionNum"
    // counted so far, so that a replay counts no win twice.
    std::string_view wonKey;
    std::string_view wonTotalKey;
    std::array<Mission, kMissionsPerWorld> missions;
};

inline constexpr std::array kWorlds = {
    World{4,
          "Big Buck 1",
          "Big Buck",
          "BIG BUCK",
          "BigBuckWorld",
          "BigBuckLevelPanel",
          nullptr,
          keys::kOpenWorldCompleted,
          keys::kOpenWorldCompletedTotal,
          {{{200, 2},
            {200, 3},
            {200, 5},
            {250, 6},
            {300, 8},
            {350, 9},
            {400, 11},
            {450, 12},
            {500, 14},
            {300, 15}}}},
    World{5,
          "red stag",
          "Red Stag",
          "RED STAG",
          "RedStagWorld",
          "redDeerLevelPanel",
          "RedStagLock",
          keys::kRedStagWorldCompleted,
          keys::kRedStagWorldCompletedTotal,
          {{{80, 2},
            {110, 3},
            {130, 5},
            {150, 6},
            {180, 8},
            {200, 9},
            {200, 11},
            {300, 12},
            {300, 14},
            {350, 15}}}},
    World{6,
          "Mission1",
          "Reindeer",
          "REINDEER",
          "ReinDeerWorld",
          "reinDeerLevelPanel",
          "ReinDeerLock",
          keys::kBigBuckWorldCompleted,
          keys::kBigBuckWorldCompletedTotal,
          {{{200, 2},
            {320, 3},
            {335, 5},
            {250, 6},
            {365, 8},
            {370, 9},
            {385, 11},
            {400, 12},
            {410, 14},
            {500, 15}}}},
};
inline constexpr int kWorldCount = static_cast<int>(kWorlds.size());
inline constexpr int kFirstMission = 1;
inline constexpr int kLastMission = kWorldCount * kMissionsPerWorld;

// Every scene of the build list has an index of its own: a new world's mission scene takes the
// next free one (8 for a fourth world, after the results screen, whose index scenarios use).
constexpr bool SceneIndicesDistinct() {
    std::array<int, kWorldCount + 5> all{kIntroScene, kSplashScene, kBridgeScene, kMenuScene,
                                         kResultsScene};
    for (std::size_t w = 0; w < kWorlds.size(); ++w) all[5 + w] = kWorlds[w].buildIndex;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            if (all[i] == all[j]) return false;
    return true;
}
static_assert(SceneIndicesDistinct(), "two scenes of the build list share an index");

// The world 1..kWorldCount that holds `mission`: up to 10 is world 1, 11 to 20 world 2, and so
// on; anything below the first mission counts as world 1 and above the last as the last world.
constexpr int WorldNumberOfMission(int mission) {
    const int world = mission < kFirstMission ? 1 : (mission - 1) / kMissionsPerWorld + 1;
    return world > kWorldCount ? kWorldCount : world;
}
// World `number` (1..kWorldCount), held within that range.
constexpr const World& WorldAt(int number) {
    const int n = number < 1 ? 1 : number > kWorldCount ? kWorldCount : number;
    return kWorlds[static_cast<std::size_t>(n - 1)];
}
constexpr const World& WorldOfMission(int mission) {
    return WorldAt(WorldNumberOfMission(mission));
}
constexpr int FirstMissionOf(int worldNumber) {
    return (worldNumber - 1) * kMissionsPerWorld + kFirstMission;
}
constexpr int LastMissionOf(int worldNumber) { return worldNumber * kMissionsPerWorld; }
// The world whose mission scene is named `sceneName`, or nullptr.
constexpr const World* WorldOfScene(std::string_view sceneName) {
    for (const World& w : kWorlds)
        if (sceneName == w.sceneName) return &w;
    return nullptr;
}
// Mission `mission` (held within the first and the last).
constexpr const Mission& MissionAt(int mission) {
    const int m = mission < kFirstMission  ? kFirstMission
                  : mission > kLastMission ? kLastMission
                                           : mission;
    return WorldOfMission(m).missions[static_cast<std::size_t>((m - 1) % kMissionsPerWorld)];
}
// The loading panels that lead into world `number`, in the menu and on the results screen.
std::string LoadingPanelName(int worldNumber);
// A component's setting for world `number` (1 on) where the first three worlds have fields of
// their own (`Loading_Panel1` to `Loading_Panel3`) and the later ones a list, grown to reach it.
template <class T>
T& WorldSetting(int number, T& first, T& second, T& third, std::vector<T>& later) {
    if (number <= 1) return first;
    if (number == 2) return second;
    if (number == 3) return third;
    const auto index = static_cast<std::size_t>(number - 4);
    if (index >= later.size()) later.resize(index + 1);
    return later[index];
}
// "missions 1-10" and "MISSIONS 1 TO 10": the range of world `number` as its menu entry and its
// loading card put it.
std::string MissionRangeText(int worldNumber);
std::string MissionRangeCaption(int worldNumber);

// ---------------------------------------------------------------------------------------------
// Guns, by slot: the slot is the gun's place in the player's list in a mission. Slot 0 is the
// starting gun, always owned; every other slot is bought with coins (or given by a reward).
struct Gun {
    const char* caption;         // its name on its card and in its offer: "DRAGNOV"
    const char* cardObject;      // its card on the menu's gun panel ("Hunt" + this: its button)
    const char* missionObject;   // its object under the player in a mission
    const char* sprite;          // the picture on its card
    std::string_view selectKey;  // the flag that carries it into missions
    std::string_view ownedKey;   // the flag that it is owned; empty for the starting gun
    int price;                   // in coins; 0 for the starting gun
    int firstDeerTemplate;       // the deer a mission's spawn points start with while it is chosen
    sniper::GunPreset figures;   // its name in the log ("shot: dragnov"), damage, rate and scope
};

inline constexpr std::array kGuns = {
    Gun{"HUNTER",
        "DefaultGun",
        "StartingGun",
        "gun_hunter",
        keys::kGunSelectOne,
        "",
        0,
        0,
        {"starting gun", 50, 1.0f, 4, {30, 20, 12, 6}}},
    Gun{"RIFLE",
        "Rifle",
        "Rifle",
        "gun_rifle",
        keys::kGunSelectTwo,
        keys::kGunOneBuyed,
        300,
        1,
        {"rifle", 60, 1.0f, 4, {30, 20, 12, 6}}},
    Gun{"DRAGNOV",
        "Dragnov",
        "Dragnov",
        "gun_dragnov",
        keys::kGunSelectThree,
        keys::kGunTwoBuyed,
        600,
        2,
        {"dragnov", 70, 0.8f, 4, {30, 20, 12, 6}}},
    Gun{"HAWK",
        "Hawk",
        "Hawk",
        "gun_hawk",
        keys::kGunSelectFour,
        keys::kGunThreeBuyed,
        1000,
        3,
        {"hawk", 80, 1.0f, 4, {30, 20, 12, 6}}},
    Gun{"MK14",
        "Mk14",
        "Mk14",
        "gun_mk14",
        keys::kGunSelectFive,
        keys::kGunFourBuyed,
        1400,
        3,
        {"mk14", 100, 0.5f, 4, {30, 20, 12, 6}}},
    Gun{"MINI GUN",
        "MiniGun",
        "MiniGun",
        "gun_minigun",
        keys::kGunSelectSix,
        keys::kGunFiveBuyed,
        1800,
        3,
        {"mini gun", 100, 0.2f, 4, {30, 20, 12, 6}}},
};
inline constexpr int kGunCount = static_cast<int>(kGuns.size());

// The gun of `slot`, or nullptr outside 0..kGunCount-1.
constexpr const Gun* GunAt(int slot) {
    return slot >= 0 && slot < kGunCount ? &kGuns[static_cast<std::size_t>(slot)] : nullptr;
}
// Its selection flag, or "" for a slot outside the list.
constexpr std::string_view GunSelectKey(int slot) {
    return GunAt(slot) ? GunAt(slot)->selectKey : std::string_view{};
}
// Its ownership flag; "" for the starting gun (always owned) and for slots outside the list.
constexpr std::string_view GunOwnedKey(int slot) {
    return GunAt(slot) ? GunAt(slot)->ownedKey : std::string_view{};
}
// Its price in coins; 0 for the starting gun and for slots outside the list.
constexpr int GunPrice(int slot) { return GunAt(slot) ? GunAt(slot)->price : 0; }
// Whether the saved progress owns the gun of `slot` (the starting gun always). A missing flag
// reads as `def`.
bool GunOwned(int slot, std::string_view def = keys::kFalse);
// Whether every gun is owned, however they were bought ("allgun", or each one).
bool AllGunsOwned();

// ---------------------------------------------------------------------------------------------
// The shop's other prices, in coins.
inline constexpr int kSlowMotionPrice = 100;
inline constexpr int kSlowMotionCharges = 5;  // charges one purchase adds
inline constexpr int kAllGunsPrice = 6000;
inline constexpr int kNoAdsPrice = 700;

// The shop's captions, built from the prices: "SLOW MO: 5 FOR 100", "ALL GUNS: 6000",
// "NO ADS: 700", a gun card's "300 coins", and a purchase popup's question.
std::string SlowMotionOffer();
std::string AllGunsOffer();
std::string NoAdsOffer();
std::string PriceText(int coins);
std::string GunQuestion(int slot);
std::string AllGunsQuestion();

// ---------------------------------------------------------------------------------------------
// The links the game opens. The one store link is the game's page in the store application,
// opened by the results screen's rate and free-gun buttons and by the menu's rate-us reward
// alike; the web store page is the same page in a browser.
inline constexpr const char* kStoreAppLink = "market://details?id=com.deerhunt.sniper";
inline constexpr const char* kStoreWebPage = "https://deerhunt.example/store/deer-hunt";
inline constexpr const char* kDeveloperPage = "https://deerhunt.example/store/games";
inline constexpr const char* kOtherGamePage = "https://deerhunt.example/store/deer-hunt-winter";
inline constexpr const char* kSocialPage = "https://deerhunt.example/community";

}  // namespace game
