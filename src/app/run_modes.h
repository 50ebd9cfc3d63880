#pragma once
// How a run of the game uses the desktop: in a window when there is a display and the options
// ask for none other, offscreen to take screenshots of a scenario or timed run, or not at all.
// The policy is here; the window itself is the desktop front end's, reached through FrontEndPort
// (the desktop gives one, see desktop/desktop_port.h), so that app/ knows no SDL or OpenGL.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/scenario.h"

namespace app {

enum class ViewMode {
    Windowed,    // a resizable window, 1280x720 at first
    Fullscreen,  // the whole desktop
    Offscreen,   // no window on any display
};

// An open view of the game: a window or an offscreen picture (1280x720).
class GameView {
public:
    virtual ~GameView() = default;
    // Plays from build index 0 until the window is closed, the player quits, `stopRequested`
    // says so or no scene is left. Returns the exit status.
    virtual int Run(const std::function<bool()>& stopRequested) = 0;
    // One frame on the real clock; the seconds stepped, or -1 once the window was closed.
    virtual double PlayFrame() = 0;
    // After a Step of someone else's: the view follows the frame (sounds, shot effects).
    virtual void AfterStep() = 0;
    // Draws what the last frame left and keeps the picture for WritePicture.
    virtual void Draw() = 0;
    // Writes the kept picture as PNG; false with `error` set when it cannot be written.
    virtual bool WritePicture(const std::string& file, std::string& error) = 0;
    // Shows the drawn frame.
    virtual void Present() = 0;
};

// What the run modes ask of a desktop front end.
class FrontEndPort {
public:
    virtual ~FrontEndPort() = default;
    // Why no window can be opened here ("" when there is a display to try).
    virtual std::string NoDisplayReason() = 0;
    // Opens a view, with or without sound. nullptr when it cannot be opened: `failure` then says
    // why in one line for the player, and `failedOnADisplay` whether a display answered.
    virtual std::unique_ptr<GameView> Open(ViewMode mode, bool sound, std::string& failure,
                                           bool& failedOnADisplay) = 0;
    // Shows a message box over the desktop (or logs the message when none can be shown); for
    // faults that end the game before its window opens, such as a second instance.
    virtual void ShowErrorBox(const std::string& title, const std::string& message) = 0;
    // Tells a player who started the game from a menu why the window did not open.
    virtual void ShowWindowFailure(const std::string& failure) = 0;
    // The full-screen advert drawn over the game: whether one is shown, whether it offers its
    // close button yet, and a click on that button.
    virtual bool AdvertShown() = 0;
    virtual bool AdvertCloseOffered() = 0;
    virtual void CloseAdvert() = 0;
};

// Runs the game for `options`. `run` is the run without a window of its own (a scenario, a
// timed run, or the endless headless loop), given no frame player; it is used for --script and
// --seconds (with screenshots when asked), for --headless, and when there is no display at all
// and no window mode was asked for (saying why). A --script with --windowed runs `run` with the
// frame player of a window, so the scenario plays in it on the real clock. Otherwise the game is
// played in a window from build index 0; when no window can be opened (a display that does not
// answer, or one without OpenGL 3.3) one line on stderr says which display and why, and the
// status is kExitNoWindow. Returns the exit status.
int RunGame(const Options& options, const std::function<int(const RealFrame&)>& run,
            FrontEndPort& desktop);

// Runs `body` while an offscreen view draws the game at the end of the first frame whose clock
// (Time::realtimeSinceStartup()) reaches each shot's time and writes it as PNG. Returns the status
// of `body`, or 1 when it passed but a shot could not be taken.
int RunWithScreenshots(const std::vector<Screenshot>& shots, const std::function<int()>& body,
                       FrontEndPort& desktop);

}  // namespace app
