#include "scenes/build_list.h"

#include "ads/ad_manager.h"
#include "platform/engine/engine.h"
#include "scenes/intro_scene.h"
#include "scenes/mission_scene.h"
#include "scenes/results_scene.h"
#include "scenes/splash_scene.h"

namespace scenes {

namespace {
// A scene whose content is still to come: one root object named after it.
engine::SceneEntry Placeholder(int index, const char* name) {
    return {index, name, [name] { engine::GameObject::Create(name); }};
}

// A placeholder that also carries an ad controller. The first scene's controller is kept across
// scene changes; one brought by a later scene removes itself.
engine::SceneEntry WithAdController(int index, const char* name) {
    return {index, name, [name] {
                engine::GameObject::Create(name);
                engine::GameObject::Create("AdManager")->AddComponent<_AdManager>();
            }};
}
}  // namespace

std::vector<engine::SceneEntry> BuildList() {
    return {IntroSceneEntry(/* index 0 */),  SplashSceneEntry(/* index 1 */),
            Placeholder(2, "RateCheck"),     WithAdController(3, "MainMenu"),
            MissionSceneEntry(WorldOne()),   MissionSceneEntry(WorldTwo()),
            MissionSceneEntry(WorldThree()), {kResultsIndex, kResultsName, BuildResultsScene}};
}

void Install() { engine::SceneManager::SetBuildList(BuildList()); }

}  // namespace scenes
