#include "scenes/build_list.h"

#include "platform/engine/engine.h"
#include "scenes/mission_scene.h"

namespace scenes {

namespace {
// A scene whose content is still to come: one root object named after it.
engine::SceneEntry Placeholder(int index, const char* name) {
    return {index, name, [name] { engine::GameObject::Create(name); }};
}
}  // namespace

std::vector<engine::SceneEntry> BuildList() {
    return {Placeholder(0, "IntroCinematic"), Placeholder(1, "Splash"),
            Placeholder(2, "RateCheck"),      Placeholder(3, "MainMenu"),
            MissionSceneEntry(WorldOne()),    MissionSceneEntry(WorldTwo()),
            MissionSceneEntry(WorldThree()),  Placeholder(7, "GameOver")};
}

void Install() { engine::SceneManager::SetBuildList(BuildList()); }

}  // namespace scenes
