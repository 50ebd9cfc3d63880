#pragma once
// A title-sequence loading panel that leads to the company splash and title scene: the scene
// loads held back while the loading bar fills for a little over ten seconds.
#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `myloadingscript`.
class myloadingscript : public engine::Component {
public:
    // Scene settings.
    engine::Ref<engine::Image> rifleImage;  // the loading bar; its fill is the share shown
    engine::Ref<engine::Text> loading_txt;  // the label whose dots cycle

    // Build index of the scene this panel leads to.
    static constexpr int kTargetScene = game::kSplashScene;

    // On the panel's first shown frame: empties the bar, starts the fill, then the dots.
    void Start() override;
    // Loads the target with the switch held, fills the bar and lets the scene in once it is full.
    engine::Routine startFill();
    // Cycles "LOADING." dots on the label every 0.4 s of game time.
    engine::Routine startDots();
};
