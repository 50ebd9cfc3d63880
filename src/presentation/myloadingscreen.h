#pragma once
// A loading label for a screen whose scene change is made by another component: it only cycles
// the "LOADING." dots, quickly, every 0.1 s of game time.
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `myloadingscreen`.
class myloadingscreen : public engine::Component {
public:
    // Scene setting: the label whose dots cycle.
    engine::Ref<engine::Text> loading_txt;

    // Seconds of game time between two label texts.
    static constexpr float kDotsPeriod = 0.1f;

    // On the label's first shown frame: starts the dots.
    void Start() override;
    engine::Routine startDots();
};
