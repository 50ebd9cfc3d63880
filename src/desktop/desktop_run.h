#pragma once
// How a run of the game uses the desktop: in a window when there is a display and the options
// ask for none other, offscreen to take screenshots of a scenario or timed run, or not at all.
#include <functional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/scenario.h"

namespace desktop {

// Runs the game for `options`. `run` is the run without a window of its own (a scenario, a
// timed run, or the endless headless loop), given no frame player; it is used for --script and
// --seconds (with screenshots when asked), for --headless, and when there is no display at all
// and no window mode was asked for (saying why). A --script with --windowed runs `run` with the
// frame player of a window, so the scenario plays in it on the real clock. Otherwise the game is
// played in a window from build index 0; when no window can be opened (a display that does not
// answer, or one without OpenGL 3.3) one line on stderr says which display and why, and the
// status is app::kExitNoWindow. Returns the exit status.
int RunGame(const app::Options& options, const std::function<int(const app::RealFrame&)>& run);

// Runs `body` while an offscreen view draws the game at the end of the first frame whose clock
// (Time::realtimeSinceStartup()) reaches each shot's time and writes it as PNG. Returns the status
// of `body`, or 1 when it passed but a shot could not be taken.
int RunWithScreenshots(const std::vector<app::Screenshot>& shots, const std::function<int()>& body);

}  // namespace desktop
