#pragma once
// A loading panel that leads to the main menu by name. Unlike the other panels it does not hold
// the switch: the bar steps once every 6 s of game time, and after each step the menu is asked
// for with activation allowed, so the menu replaces this scene as soon as it has loaded.
#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class LoadingScript : public engine::Component {
public:
    // Scene setting: the bar image; its fill shows 1 % at first and 2 % after the first request.
    engine::Ref<engine::Image> loadingbar;

    // Seconds of game time between two bar steps (and two menu requests).
    static constexpr float kStepPeriod = 6;
    // Name of the scene this panel leads to.
    static constexpr const char* kTargetScene = game::kMenuSceneName;

    // On the panel's first shown frame: empties the bar and starts the one routine.
    void Start() override;
    // Steps the bar, waits, asks for the menu, and goes round again while the bar is below full.
    engine::Routine Loading();
};
