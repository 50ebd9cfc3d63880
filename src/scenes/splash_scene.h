#pragma once
// The company splash and the title (build index 1). The splash, on the root "Splash": the
// maker's logo, name, `eclipse` and two lines over a dark backdrop, the touch prompt and the
// full-screen touch button. The title group "Splash/gameLogo" (hidden until the touch): its
// backdrop, the title, guns, year, extra caption, star, three fire bursts and the load panel
// "Splash/gameLogo/Loadpanel" with the loader that leads to the rating check (build index 2).
//
// Every piece that a tween moves is placed by its transform (engine::UiPlacement): the screen
// pieces on a canvas of pixels from the bottom-left corner, the maker's name on a canvas of
// 100-pixel units whose origin lies under the logo, so that its world height 1.5 puts it just
// below the logo.
#include "game/catalogue.h"
#include "platform/engine/scene_manager.h"

namespace scenes {

inline constexpr int kSplashIndex = game::kSplashScene;
inline constexpr const char* kSplashName = game::kSplashSceneName;

// The maker's name as the splash shows it (our own studio).
inline constexpr const char* kStudioName = "COPPERFERN STUDIO";

void BuildSplashScene();
// The build-list entry.
engine::SceneEntry SplashSceneEntry();

}  // namespace scenes
