#pragma once
// What the mission HUD shows while slow motion runs: a tint with a vignette over the view and a
// ring round the slow-motion button that empties over the slow motion's duration.
#include "hud/slow_motion_ring.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

// The tint over the whole view ("SlowMotionTint"), hidden; build it before the HUD's other
// widgets so that it lies under them.
engine::GameObject* BuildSlowMotionTint(engine::GameObject* hud);
// The ring ("SlowMotionRing", hidden) just outside the button's rect, drawn over the button, and
// the component that runs it on the HUD object. Bind its NoteCharges before the button's slow
// motion handler and StartIfSpent after it.
SlowMotionRing* BuildSlowMotionRing(engine::GameObject* hud, engine::GameObject* tint,
                                    engine::Rect buttonRect);

}  // namespace scenes
