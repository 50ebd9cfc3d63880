#pragma once
// The intro cinematic (build index 0): a meadow with waypoints tagged "Destinations", the grey
// deer with the director, the spotted deer's, stag's, reindeer's and bighorn's parts with their
// runners, the five cards, the sniper's and the deer's cameras, the running sound, the sniper's
// shot with its zooming camera, and the skip button. It also brings the ad controller, which the
// first scene keeps for the whole run.
//
// Objects the tests and scenarios name: "GreyDeer" (the director), "SpotDeerPart",
// "StagPart", "ReindeerPart", "BighornPart" (each holding its deer, named after the part without
// "Part"), "IntroUI/Cards/<card field>", "IntroUI/Scope", "IntroUI/Skip", "RunSound",
// "SniperCam", "GreyDeer/DeerCam", and under "BighornPart": "TakeShotBySniper/SniperIdle"
// (the shot's component), "TakeShotBySniper/SniperIdle/ZoomCam", "TakeShotBySniper/SniperFiring"
// and "DeerDies".
#include "game/catalogue.h"
#include "platform/engine/scene_manager.h"

namespace scenes {

inline constexpr int kIntroIndex = game::kIntroScene;
inline constexpr const char* kIntroName = game::kIntroSceneName;

void BuildIntroScene();
// The build-list entry.
engine::SceneEntry IntroSceneEntry();

}  // namespace scenes
