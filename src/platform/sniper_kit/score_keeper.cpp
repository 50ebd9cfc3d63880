/*
 * Adds a shot's points to the running score and, when a coin key is set, to the saved balance,
 * then logs the shot.
 */
#include "platform/sniper_kit/score_keeper.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/kit_settings.h"

namespace sniper {

void ScoreKeeper::AddScore(int points, float distance) {
    score = progress::SaturatingAdd(score, points);
    lastDistance = distance;
    const std::string& coinKey = KitSettings::Current().coinKey;
    if (!coinKey.empty()) progress::Prefs::AddInt(coinKey, points);
    // Converting a float that long long cannot hold is undefined, so NaN, infinities and
    // magnitudes from 1e9 up log as "?"; 87.9 logs as 87.
    const std::string metres = std::isfinite(distance) && std::fabs(distance) < 1e9f
                                   ? std::to_string(static_cast<long long>(distance))
                                   : "?";
    engine::Log::Debug("score " + std::string(points < 0 ? "" : "+") + std::to_string(points) +
                       " at " + metres + " m");
}

ScoreKeeper* ScoreKeeper::Find() { return engine::FindObjectOfType<ScoreKeeper>(); }

}  // namespace sniper
