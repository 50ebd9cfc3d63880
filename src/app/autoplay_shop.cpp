/*
 * Applies one buying rule and replays it over the missions before a given one, to work out the
 * coins, guns and world counts held on arrival. ProgressScenario then turns that result into
 * scenario lines.
 */
#include "app/autoplay_shop.h"

#include <algorithm>

#include "game/catalogue.h"
#include "game/progress_keys.h"

namespace app {

int GunPrice(int slot) { return game::GunPrice(slot); }

int GunToBuy(int coins, int bestOwned) {
    // Searching from the top slot down makes the first affordable gun the highest one. Stopping
    // above slot 0 leaves 0 free to mean no purchase.
    for (int slot = game::kGunCount - 1; slot > std::max(bestOwned, 0); --slot)
        if (GunPrice(slot) <= coins) return slot;
    return 0;
}

ReachedProgress ProgressAtMission(int mission) {
    mission = std::clamp(mission, game::kFirstMission, game::kLastMission);
    ReachedProgress p;
    p.mission = mission;
    p.worldCounts.assign(static_cast<std::size_t>(game::kWorldCount), 0);
    int best = 0;
    for (int won = game::kFirstMission; won < mission; ++won) {
        // The win's coins are added before the purchase, so they count towards it: a target of 5
        // adds 50. At most one gun is bought per win, and the rest carries over.
        p.coins += kCoinsPerDeer * game::MissionAt(won).target;
        if (const int buy = GunToBuy(p.coins, best)) {
            p.coins -= GunPrice(buy);
            p.gunsOwned.push_back(buy);
            best = buy;
        }
    }
    // Every mission of an earlier world is won; in the mission's own world those before it.
    const int world = game::WorldNumberOfMission(mission);
    // For the third mission of world 2, world 1 gets the full count, world 2 gets 2 and later
    // worlds 0.
    for (int w = 1; w <= game::kWorldCount; ++w)
        p.worldCounts[static_cast<std::size_t>(w - 1)] = w < world ? game::kMissionsPerWorld
                                                         : w == world
                                                             ? mission - game::FirstMissionOf(w)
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
    // Both bounds matter, as a caller may pass a list shorter or longer than the world table.
    for (std::size_t w = 0; w < progress.worldCounts.size() && w < game::kWorlds.size(); ++w) {
        setInt(game::kWorlds[w].wonKey, progress.worldCounts[w]);
        setInt(game::kWorlds[w].wonTotalKey, progress.worldCounts[w]);
    }
    setInt(keys::kDeerTotalCoin, progress.coins);
    for (int slot : progress.gunsOwned)
        text += "set-string " + std::string(game::GunOwnedKey(slot)) + " true\n";
    return text;
}

}  // namespace app
