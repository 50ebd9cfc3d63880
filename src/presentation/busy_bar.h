#pragma once
// Keeps a loading bar moving on a screen whose scene change another component makes at a time
// the screen cannot know (the rating check waits for an answer from the network): a short block
// runs to and fro along the bar, so the player sees that the game is at work without being told
// how far it has got. The block's place along the bar, 0 at the left end and 1 at the right, is
// the bar image's fill; it moves on scaled game time.
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class BusyBar : public engine::Component {
public:
    // Scene settings: the bar, and the seconds of game time from one end to the other.
    engine::Ref<engine::Image> bar;
    float crossingSeconds = 0.8f;

    void OnEnable() override;  // starts at the left end
    void Update() override;

    // The block's place for a time since the bar was shown: there and back, without end.
    static float PlaceAt(float seconds, float crossingSeconds);

private:
    float shown_ = 0;
};
