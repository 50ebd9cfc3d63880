#pragma once
// The intro cinematic's skip button: goes straight to the splash.
#include "game/catalogue.h"
#include "platform/engine/engine.h"

class Skip : public engine::Component {
public:
    static constexpr int kNextScene = game::kSplashScene;

    // Loads build index 1 in place of every loaded scene (at the end of this frame).
    void SkipScene();
};
