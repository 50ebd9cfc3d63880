#pragma once
// Dresses the results screen for the outcome that the mission controller stored: the star in
// gold after a win and in dull silver after a loss, and the captions of the two play-on buttons
// saying where they lead. Both buttons play the mission that "NextMissionNum" names, which is the
// next one after a win and the same one again after a loss.
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class ResultsOutcomeLook : public engine::Component {
public:
    // Scene settings; any of them may be missing.
    engine::Ref<engine::Image> star;
    engine::Ref<engine::Text> nextCaption;
    engine::Ref<engine::Text> restartCaption;

    static constexpr engine::Color kWonStar{1.0f, 0.80f, 0.15f, 1};
    static constexpr engine::Color kLostStar{0.62f, 0.64f, 0.68f, 1};

    // The captions of the Next and the Restart buttons for an outcome.
    static std::string NextCaption(bool won) { return won ? "NEXT MISSION" : "TRY AGAIN"; }
    static std::string RestartCaption(bool won) { return won ? "PLAY ON" : "RESTART"; }

    // Before the first frame of the screen's other components, so the entrance never shows the
    // scene's own texts.
    void Awake() override;
};
