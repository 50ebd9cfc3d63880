#pragma once
// The loading panel that ends the title sequence: the rating-check scene loads in the background
// while the loading bar fills for a little over ten seconds, and only then replaces this one.
#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class LoadingManager : public engine::Component {
public:
    // Scene settings.
    engine::Ref<engine::Image> rifleImage;  // the loading bar; its fill is the share shown
    engine::Ref<engine::Text> loading_txt;  // the label whose dots cycle

    // Build index of the scene this panel leads to.
    static constexpr int kTargetScene = game::kBridgeScene;

    // On the panel's first shown frame: empties the bar, starts the fill, then the dots.
    void Start() override;
    // Loads the target with the switch held, fills the bar and lets the scene in once it is full.
    engine::Routine startFill();
    // Cycles "LOADING." dots on the label every 0.4 s of game time.
    engine::Routine startDots();
};
