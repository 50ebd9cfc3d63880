/*
 * Builds the default save path from the environment, falling back to the password database and
 * then to the working directory; it creates nothing on disk.
 */
#include "platform/progress_store/save_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace progress {
namespace {

std::string_view Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable becomes an empty view, so callers treat unset and empty alike.
    return v ? std::string_view(v) : std::string_view();
}

std::string HomeDir() {
    std::string_view home = Env("HOME");
    if (!home.empty()) return std::string(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0')
        return pw->pw_dir;
    return ".";
}

}  // namespace

std::string DefaultSaveDir() {
    std::string_view xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return std::string(xdg) + "/deerhunt";
    return HomeDir() + "/.local/share/deerhunt";
}

}  // namespace progress
