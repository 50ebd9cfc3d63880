#include "app/autoplay_shop.h"

#include <algorithm>
#include <array>

#include "menu/button_controll.h"
#include "mission/mission_data.h"
#include "mission/progress_keys.h"

namespace app {

namespace {

constexpr std::array<int, keys::kGunCount> kPrices = {
    0,
    ButtonControll::kRiflePrice,
    ButtonControll::kDragnovPrice,
    ButtonControll::kHawkPrice,
    ButtonControll::kMk14Price,
    ButtonControll::kMiniGunPrice,
};

// The world counters and their totals, world 1 to 3.
constexpr std::array<std::string_view, 3> kCounters = {
    keys::kOpenWorldCompleted, keys::kRedStagWorldCompleted, keys::kBigBuckWorldCompleted};
constexpr std::array<std::string_view, 3> kTotals = {keys::kOpenWorldCompletedTotal,
                                                     keys::kRedStagWorldCompletedTotal,
                                                     keys::kBigBuckWorldCompletedTotal};

}  // namespace

int GunPrice(int slot) {
    return slot >= 1 && slot < keys::kGunCount ? kPrices[static_cast<std::size_t>(slot)] : 0;
}

int GunToBuy(int coins, int bestOwned) {
    for (int slot = keys::kGunCount - 1; slot > std::max(bestOwned, 0); --slot)
        if (GunPrice(slot) <= coins) return slot;
    return 0;
}

ReachedProgress ProgressAtMission(int mission) {
    mission = std::clamp(mission, keys::kFirstMission, keys::kLastMission);
    const MissionData table;
    ReachedProgress p;
    p.mission = mission;
    int best = 0;
    for (int won = keys::kFirstMission; won < mission; ++won) {
        p.coins += kCoinsPerDeer * table.targetHunts[static_cast<std::size_t>(won - 1)];
        if (const int buy = GunToBuy(p.coins, best)) {
            p.coins -= GunPrice(buy);
            p.gunsOwned.push_back(buy);
            best = buy;
        }
    }
    // Every mission of an earlier world is won; in the mission's own world those before it.
    const int world = keys::WorldOfMission(mission);
    for (int w = 1; w <= 3; ++w)
        p.worldCounts[w - 1] = w < world    ? keys::kMissionsPerWorld
                               : w == world ? mission - 1 - (w - 1) * keys::kMissionsPerWorld
                                            : 0;
    return p;
}

std::string ProgressScenario(const ReachedProgress& progress) {
    std::string text = "# The progress of a player who has reached mission " +
                       std::to_string(progress.mission) + ".\n";
    const auto setInt = [&text](std::string_view key, int value) {
        text += "set-int " + std::string(key) + " " + std::to_string(value) + "\n";
    };
    setInt(keys::kNextMissionNum, progress.mission);
    for (int w = 0; w < 3; ++w) {
        setInt(kCounters[static_cast<std::size_t>(w)], progress.worldCounts[w]);
        setInt(kTotals[static_cast<std::size_t>(w)], progress.worldCounts[w]);
    }
    setInt(keys::kDeerTotalCoin, progress.coins);
    for (int slot : progress.gunsOwned)
        text += "set-string " + std::string(keys::GunBuyedKey(slot)) + " true\n";
    return text;
}

}  // namespace app
