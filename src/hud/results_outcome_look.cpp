#include "hud/results_outcome_look.h"

#include "game/progress_keys.h"
#include "platform/progress_store/prefs.h"

void ResultsOutcomeLook::Awake() {
    // The same reading as the results controller's: 1 or more is a win.
    const bool won = progress::Prefs::GetInt(keys::kDidUserWin, 0) >= 1;
    if (star) star->color = won ? kWonStar : kLostStar;
    if (nextCaption) nextCaption->text = NextCaption(won);
    if (restartCaption) restartCaption->text = RestartCaption(won);
}
