#pragma once
// The display a window goes on: whether SDL found a real one, why not, and what happens when it
// goes away under a running game.
//
// SDL falls back quietly to its offscreen driver when DISPLAY names no X server (":97", "junk")
// and WAYLAND_DISPLAY no compositor; the game would then play on in a window nobody sees. The
// front end refuses such a driver unless SDL_VIDEODRIVER asked for it, and these functions say
// in words which display could not be opened and why.
#include <optional>
#include <string>
#include <string_view>

typedef struct SDL_Window SDL_Window;

namespace desktop {

// The name of the game's desktop entry, its icon and its metainfo; the window's class, so that
// desktops put the window with its launcher.
inline constexpr const char* kAppId = "com.copperfern.deerhunt";
// The name desktops show for the game (sound mixers, the screen-saver inhibitors).
inline constexpr const char* kAppName = "Deer Hunt";

// SDL's video drivers for the displays the environment names: "x11" for DISPLAY, "wayland" for
// WAYLAND_DISPLAY, joined by a comma; "" when it names none.
std::string DriversForDisplays();
// SDL's drivers that show a person nothing.
bool DrawsNowhere(std::string_view driver);
// True when SDL_VIDEODRIVER (the environment or the hint) names `driver`; it may list several,
// separated by commas.
bool VideoDriverAskedFor(std::string_view driver);

// An X display name, [host]:number[.screen] (with an optional "protocol/" before the host).
struct XDisplayName {
    std::string host;  // "" (or "unix") for this machine
    int number = 0;
};
std::optional<XDisplayName> ParseXDisplay(std::string_view name);

// Why nothing answers at these displays, as a clause ("no X server is running there
// (/tmp/.X11-unix/X97: No such file or directory)"), or "" when something listens there.
// `runtimeDir` is XDG_RUNTIME_DIR, where a Wayland display that is not a path lives.
std::string WhyNoXServer(std::string_view display);
std::string WhyNoCompositor(std::string_view display, const char* runtimeDir);

// The one line for a window that cannot be opened, from the environment's DISPLAY and
// WAYLAND_DISPLAY; `detail` is what SDL said, used where the displays themselves answer:
// `deerhunt: cannot open a window on the X display ":97": no X server is running there (...)`.
std::string NoWindowLine(std::string_view detail);
// The one line for a window that failed on a display that answers (no OpenGL 3.3, say):
// `deerhunt: cannot open a window on the X display ":0": no OpenGL 3.3 core context (...)`.
std::string WindowFailedLine(std::string_view what);

// When the X server goes away, Xlib would end the process on the spot (exit(1), in the middle
// of a frame, where the game's objects were then torn down by static clean-up, and crashed).
// GuardDisplayConnection, before SDL's X11 driver starts, makes such a loss end the game with a
// log line and status 0, through exit and the game's own shut-down (see app::StartUp), progress
// saved. WatchDisplay then watches the XCB connection under `window` (nothing for other
// drivers): when the connection shows broken there first, DisplayLost() turns true and the
// game ends between two frames, as if the window had been closed. WatchDisplay is false when
// the watch cannot be set (another driver, no XCB).
void GuardDisplayConnection();
bool WatchDisplay(SDL_Window* window);
bool DisplayLost();
// The display that went away ("" while none did), and the log line that says so.
std::string LostDisplayName();
std::string DisplayLossLine();

}  // namespace desktop
