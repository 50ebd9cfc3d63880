#pragma once
// Opens store and web links (rate-the-game, more games, privacy page). Headless by default: a
// link is only checked, recorded and logged. With system opening on, the desktop's xdg-open is
// started for it, directly and never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LinkOpener {
public:
    // Accepts only http://, https:// and market:// links (scheme in any case) without control
    // characters; anything else is refused with an error log line and returns false. Every
    // accepted link is recorded and logged as "open link: <url>" (without a user name or
    // password the link may carry). With system opening on, false also when xdg-open could not
    // be started (logged).
    static bool Open(std::string_view url);
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
    // Off by default (headless). When on, accepted links are also handed to xdg-open.
    static void SetSystemOpen(bool on);

    // The argv that system opening runs for `url`, or empty when nothing is to be run (a
    // refused link, or a market link that has no web page). market://details?id=<id> becomes
    // the Play Store's web page for <id>.
    static std::vector<std::string> SystemCommand(std::string_view url);
};

}  // namespace engine
