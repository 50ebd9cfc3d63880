#include "scenes/build_list.h"

#include <utility>

#include "game/player_settings.h"
#include "platform/engine/engine.h"
#include "scenes/bridge_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/mission_scene.h"
#include "scenes/results_scene.h"
#include "scenes/splash_scene.h"

namespace scenes {

std::vector<engine::SceneEntry> BuildList() {
    std::vector<engine::SceneEntry> list = {IntroSceneEntry(),
                                            SplashSceneEntry(),
                                            {kBridgeIndex, kBridgeName, BuildBridgeScene},
                                            {kMenuIndex, kMenuName, BuildMenuScene}};
    // The mission scene of every world of the catalogue.
    for (WorldSettings& world : MissionWorlds())
        list.push_back(MissionSceneEntry(std::move(world)));
    list.push_back({kResultsIndex, kResultsName, BuildResultsScene});
    return list;
}

void Install() {
    std::vector<engine::SceneEntry> list = BuildList();
    // Every scene starts with the player's audio mix, whatever the store held before (a
    // scenario may have set it, a test may have put in another store).
    for (engine::SceneEntry& entry : list)
        entry.build = [build = std::move(entry.build)] {
            settings::ApplyAudio();
            if (build) build();
        };
    engine::SceneManager::SetBuildList(std::move(list));
}

}  // namespace scenes
