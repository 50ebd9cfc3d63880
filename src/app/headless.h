#pragma once
// Start-up of the game process and the headless runner: a loop that steps the engine on a
// simulated clock, as fast as the machine allows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/cli.h"

namespace app {

// The exit status of a game that finds its save folder held by another copy of the game.
inline constexpr int kExitSaveFolderInUse = 3;
// The exit status of a game asked to play in a window when no window can be opened (no display
// there, or no OpenGL 3.3 on it).
inline constexpr int kExitNoWindow = 4;

enum class StartStatus {
    Ready,            // the game owns its save folder and is ready to run
    SaveFolderInUse,  // another copy of the game owns the folder; nothing was changed
};

struct StartResult {
    StartStatus status = StartStatus::Ready;
    // For SaveFolderInUse: the one line to show the player (stderr, or a message box).
    std::string message;
};

// Puts the process in its running state: log echo to stderr (from options.logLevel, else warn
// on a terminal and debug otherwise), the lock on the save folder
// `options.saveDir` (or the default save folder), held until ShutDown, the SQLite progress store
// there as the Prefs store, the game's build list and the random seed. Loads no scene. (The ad
// controller starts the advert networks' frame tick.) When another copy of the game holds the
// folder it stops before the store is opened and returns SaveFolderInUse; the caller then ends
// the process with kExitSaveFolderInUse and need not call ShutDown.
// A process that calls exit() while the game runs (a library giving up on its display, say)
// still shuts the current world's game down: exit() leaves main's world standing.
StartResult StartUp(const Options& options);
// The save file a run with `options` uses: `<save folder>/progress.db`.
std::string SaveFilePath(const Options& options);
// Destroys every object (the scenes' and those kept across scenes), closes the progress
// store (its file is complete on disk afterwards) and lets go of the save folder.
void ShutDown();

// Frames to step for `seconds` at `fps`: ceil(seconds x fps - 1e-9), at least 0; a count too
// large to represent comes out as the largest std::int64_t.
std::int64_t FramesFor(double seconds, int fps);

struct HeadlessOptions {
    int fps = 60;
    // absent: until stopped or nothing is left to run; else FramesFor(seconds, fps) frames, and
    // at least one for any time above 0 (a run asked for is never empty)
    std::optional<double> seconds;
    // Asked before every frame; true ends the run (exit 0). May be empty.
    std::function<bool()> stopRequested;
};

// Loads build index 0 at once and steps frames of 1/fps seconds: seconds x fps of them, or,
// without `seconds`, until stopRequested says so or no scene is loaded or pending any more.
// Returns the exit status: 0, or 1 when there is no scene at build index 0.
int RunHeadless(const HeadlessOptions& options);

// SIGINT and SIGTERM set a flag instead of killing the process, so the runner can stop between
// frames and the store is closed properly.
void InstallStopSignals();
void RestoreStopSignals();
bool StopSignalled();
void ClearStopSignal();

}  // namespace app
