#include "platform/sniper_kit/score_keeper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

namespace sniper {

namespace {
int SaturatingAdd(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(std::clamp(a + b, lo, hi));
}
}  // namespace

void ScoreKeeper::AddScore(int points, float distance) {
    score = SaturatingAdd(score, points);
    lastDistance = distance;
    const int coins = progress::Prefs::GetInt(kCoinKey, 0);
    progress::Prefs::SetInt(kCoinKey, SaturatingAdd(coins, points));
    const std::string metres = std::isfinite(distance) && std::fabs(distance) < 1e9f
                                   ? std::to_string(static_cast<long long>(distance))
                                   : "?";
    engine::Log::Debug("score " + std::string(points < 0 ? "" : "+") + std::to_string(points) +
                       " at " + metres + " m");
}

ScoreKeeper* ScoreKeeper::Find() { return engine::FindObjectOfType<ScoreKeeper>(); }

}  // namespace sniper
