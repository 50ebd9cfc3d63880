#pragma once
// The mission's running score. Every point scored is also added to the player's coin balance.
#include "platform/engine/game_object.h"

namespace sniper {

class ScoreKeeper : public engine::Component {
public:
    // The saved coin balance that scores are added to.
    static constexpr const char* kCoinKey = "DeerTotalcoin";

    int score = 0;
    float lastDistance = 0;  // distance of the last scoring shot, metres

    // Adds `points` to the score and to the saved coins (sums are kept within the int range).
    void AddScore(int points, float distance);

    // The first score keeper on an active object of the loaded scenes, or nullptr.
    static ScoreKeeper* Find();
};

}  // namespace sniper
