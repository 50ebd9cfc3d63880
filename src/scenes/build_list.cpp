#include "scenes/build_list.h"

#include "platform/engine/engine.h"
#include "scenes/bridge_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/mission_scene.h"
#include "scenes/results_scene.h"
#include "scenes/splash_scene.h"

namespace scenes {

std::vector<engine::SceneEntry> BuildList() {
    return {IntroSceneEntry(),
            SplashSceneEntry(),
            {kBridgeIndex, kBridgeName, BuildBridgeScene},
            {kMenuIndex, kMenuName, BuildMenuScene},
            MissionSceneEntry(WorldOne()),
            MissionSceneEntry(WorldTwo()),
            MissionSceneEntry(WorldThree()),
            {kResultsIndex, kResultsName, BuildResultsScene}};
}

void Install() { engine::SceneManager::SetBuildList(BuildList()); }

}  // namespace scenes
