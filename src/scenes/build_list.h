#pragma once
// The game's build list: every scene by build index and name, each with the builder that creates
// its objects.
#include <vector>

#include "platform/engine/scene_manager.h"

namespace scenes {

std::vector<engine::SceneEntry> BuildList();
// Hands the build list to the scene manager.
void Install();

}  // namespace scenes
