#pragma once
// What the built-in player buys between missions, and the progress a player who played up to a
// mission that way would hold (the balance runs start each mission from it).
#include <string>
#include <vector>

namespace app {

// Coins a taken deer brings (the score the deer hands the score keeper).
inline constexpr int kCoinsPerDeer = 10;

// The price in coins of the gun in `slot` (the catalogue's); 0 for the starting gun and unknown
// slots.
int GunPrice(int slot);

// The gun the player buys with `coins` when the best gun it owns is `bestOwned`: the best gun
// above it that the coins pay for, or 0 when there is none.
int GunToBuy(int coins, int bestOwned);

// The progress of a player who has won every mission before `mission` with every deer, buying
// after each win the gun GunToBuy names.
struct ReachedProgress {
    int mission = 1;
    int coins = 0;
    std::vector<int> gunsOwned;  // slots bought, in the order bought
    // The level select's counts, world 1 first, that open `mission` and every mission before it
    // in its world.
    std::vector<int> worldCounts;
};
ReachedProgress ProgressAtMission(int mission);

// A scenario that writes that progress into an empty store (set-int and set-string lines).
std::string ProgressScenario(const ReachedProgress& progress);

}  // namespace app
