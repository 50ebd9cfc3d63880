/*
 * Leaves the intro by loading another scene by build index.
 */
#include "presentation/skip.h"

void Skip::SkipScene() { engine::SceneManager::LoadScene(kNextScene); }
