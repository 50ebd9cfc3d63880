#pragma once
// The results screen (build index 7): the outcome panels and figures, the entrance sequence of
// its buttons, the rate-us panel and the four loading panels that lead on.
#include "game/catalogue.h"

namespace scenes {

inline constexpr int kResultsIndex = game::kResultsScene;
inline constexpr const char* kResultsName = game::kResultsSceneName;

void BuildResultsScene();

}  // namespace scenes
