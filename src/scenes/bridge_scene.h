#pragma once
// The rating-check bridge (build index 2): a short screen between the title sequence and the main
// menu. Its loading label cycles while `loadnextscene` asks the remote rating switch, and the
// menu follows 10 s of game time after the answer. A rate button grants the dragnov.
#include "game/catalogue.h"

namespace scenes {

inline constexpr int kBridgeIndex = game::kBridgeScene;
inline constexpr const char* kBridgeName = game::kBridgeSceneName;

void BuildBridgeScene();

}  // namespace scenes
