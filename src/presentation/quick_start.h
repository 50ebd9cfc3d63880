#pragma once
// Quick start, a setting of the player's (off by default, so the opening and the loading screens
// keep their timetable). While it is on, a click anywhere or a key press ends the waits that only
// show something: the splash's wait before its touch button, the title sequence before its
// loading bar, the rating check's wait after its answer, and a loading bar's show, which lets the
// next scene in as soon as it is loaded.
//
// The click lands on a skip area: a button over the whole screen, drawn as nothing, that a wait
// shows while it runs (only when quick start is on) and that ends the wait when pressed. The
// desktop presses the shown area for a key.
#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class QuickStartArea : public engine::Component {
public:
    // Presses the skip area shown last (the top-most); false when none is shown.
    static bool PressShown();
};

namespace quick_start {

// Whether the setting is on now.
bool On();

// Adds a skip area as the last child of `parent` (so it lies over the parent's other children),
// named "QuickStart", covering the 1280x720 screen; a press runs `action`. The area is shown
// only while quick start is on at the time it is added. Returns the area's object.
engine::GameObject* AddArea(engine::GameObject* parent, std::function<void()> action);

}  // namespace quick_start
