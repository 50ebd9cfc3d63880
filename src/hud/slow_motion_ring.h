#pragma once
// Shows the player that slow motion is on and how long it has left: while it runs, a tint with a
// vignette lies over the view and a ring round the slow-motion button empties over the slow
// motion's seconds of scaled game time, so a pause holds it as it holds the deer's slow-down. A
// press of the button that spent a charge starts both again from full; one that spent none (no
// charges left) changes nothing.
#include "mission/enemy_movement_script.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class SlowMotionRing : public engine::Component {
public:
    // Scene settings: the ring, an Image whose fill is the share of the slow motion still to
    // run, and the tint over the view. Both are hidden while slow motion is off.
    engine::Ref<engine::Image> ring;
    engine::Ref<engine::GameObject> tint;
    float seconds = EnemyMovementScript::kSlowMotionSeconds;

    // Bound to the slow-motion button around the mission controller's handler: the first, run
    // before it, notes the charges held; the second, run after it, starts the ring when the
    // press spent one.
    void NoteCharges();
    void StartIfSpent();

    void Update() override;

    // Seconds of slow motion still to run; 0 while it is off.
    float left() const { return left_; }

private:
    void Show(bool shown);

    int chargesBefore_ = 0;
    float left_ = 0;
};
