#pragma once
// The results screen (build index 7): the outcome panels and figures, the entrance sequence of
// its buttons, the rate-us panel and the four loading panels that lead on.
namespace scenes {

inline constexpr int kResultsIndex = 7;
inline constexpr const char* kResultsName = "GameOver";

void BuildResultsScene();

}  // namespace scenes
