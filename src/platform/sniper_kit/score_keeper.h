#pragma once
// The mission's running score. Every point scored is also added to the player's coin balance,
// the saved value the game names in KitSettings::coinKey.
#include "platform/engine/game_object.h"

namespace sniper {

class ScoreKeeper : public engine::Component {
public:
    int score = 0;
    float lastDistance = 0;  // distance of the last scoring shot, metres

    // Adds `points` to the score and to the saved coins (sums are kept within the int range;
    // without a coin key from the game, to the score only).
    void AddScore(int points, float distance);

    // The first score keeper on an active object of the loaded scenes, or nullptr.
    static ScoreKeeper* Find();
};

}  // namespace sniper
