#pragma once
// The results screen's loading panel, one per world to replay or go on and one back to the menu:
// loads its scene held back while the loading bar fills for a little over ten seconds, and asks
// for an interstitial once both routines are running.
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `Gameoverloading_panel`,
// `Barfilling`.
class Gameoverloading_panel : public engine::Component {
public:
    // Scene settings.
    engine::Ref<engine::Image> rifleImage;  // the loading bar; its fill is the share shown
    engine::Ref<engine::Text> loading_txt;  // the label whose dots cycle
    // Build index of the scene to load, set per panel. A value that names no scene of the build
    // (the unset -1 included) sends the player to the main menu instead, with an error line.
    std::int32_t loadvel = -1;

    // On the panel's first shown frame: empties the bar, starts the fill and the dots, and asks
    // for the interstitial last.
    void Start() override;
    // Loads `loadvel` with the switch held, fills the bar and lets the scene in once it is full.
    engine::Routine Barfilling();
    // Cycles "LOADING." dots on the label every 0.4 s of game time.
    engine::Routine MovingDots();
};
