#pragma once
// Opens store and web links (rate-the-game, more games, privacy page). Headless by default: a
// link is only checked, recorded and logged. With system opening on, the desktop's xdg-open is
// started for it, directly and never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A link scheme a program accepts besides http and https (a store application's links, say).
struct LinkScheme {
    std::string_view name;  // in lower case, without "://"
    // The web page that system opening starts for a link of this scheme (it is given an
    // accepted link), or an empty string when there is none and nothing is started.
    std::string (*webPage)(std::string_view url);
};

class LinkOpener {
public:
    // Accepts only http:// and https:// links and those of the added schemes (scheme in any
    // case) without control characters; anything else is refused with an error log line and returns
    // false. Every accepted link is recorded and logged as "open link: <url>" (without a user name
    // or password the link may carry). With system opening on, false also when xdg-open could not
    // be started (logged).
    static bool Open(std::string_view url);
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
    // Off by default (headless). When on, accepted links are also handed to xdg-open.
    static void SetSystemOpen(bool on);

    // The argv that system opening runs for `url`, or empty when nothing is to be run (a
    // refused link, or a link of an added scheme that has no web page).
    static std::vector<std::string> SystemCommand(std::string_view url);

    // Adds a scheme for the whole program, the same in every world: meant for a registration
    // made once while the program starts (the game adds its store links so, see
    // game/store_links.h). Adding a scheme of a name already added changes nothing.
    static void AddScheme(LinkScheme scheme);
};

}  // namespace engine
