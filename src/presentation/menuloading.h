#pragma once
// The main menu's mission loading panel, one per world: asks for an interstitial, then loads the
// world's mission scene held back while the loading bar fills for a little over ten seconds.
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `Menuloading`.
class Menuloading : public engine::Component {
public:
    // Scene settings.
    engine::Ref<engine::Image> rifleImage;  // the loading bar; its fill is the share shown
    engine::Ref<engine::Text> loading_txt;  // the label whose dots cycle
    // Build index of the scene to load, set per panel. A value that names no scene of the build
    // (the unset -1 included) sends the player to the main menu instead, with an error line.
    std::int32_t loadvel = -1;

    // On the panel's first shown frame: asks for the interstitial before anything else, then
    // empties the bar and starts the fill and the dots.
    void Start() override;
    // Loads `loadvel` with the switch held, fills the bar and lets the scene in once it is full.
    engine::Routine gunfilling();
    // Cycles "LOADING." dots on the label every 0.4 s of game time.
    engine::Routine MovingDots();
};
