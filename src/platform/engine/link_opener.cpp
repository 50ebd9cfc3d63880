#include "platform/engine/link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

extern char** environ;

namespace engine {
namespace {

struct OpenerState {
    std::vector<std::string> opened;
    bool systemOpen = false;
    std::vector<pid_t> children;  // xdg-open processes not yet reaped
};

OpenerState& State() { return World::Current().Get<OpenerState>(); }

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// True when `url` starts with `scheme` followed by "://", the scheme compared in any case.
bool HasScheme(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size() + 3 || url.substr(scheme.size(), 3) != "://") return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

bool IsAccepted(std::string_view url) {
    for (char c : url)
        if (IsControl(static_cast<unsigned char>(c))) return false;
    for (std::string_view scheme : {"http", "https", "market"})
        if (HasScheme(url, scheme)) return url.size() > scheme.size() + 3;  // something after
    return false;
}

// Application ids are dotted names of letters, digits and underscores.
bool IsAppId(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '_') return false;
    }
    return true;
}

// Collects finished xdg-open processes without waiting, so none is left as a zombie.
void ReapChildren() {
    auto& children = State().children;
    for (std::size_t i = 0; i < children.size();) {
        int status = 0;
        pid_t r = waitpid(children[i], &status, WNOHANG);
        // 0: still running. Anything else (reaped, or already collected elsewhere) is done.
        if (r == 0 || (r < 0 && errno == EINTR)) {
            ++i;
        } else {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Starts the opener; false (with an error line) when it could not be started.
bool Spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The child reads nothing from the game's stdin.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error("could not start " + command[0] + ": " + std::strerror(rc));
        return false;
    }
    State().children.push_back(pid);
    return true;
}

}  // namespace

std::vector<std::string> LinkOpener::SystemCommand(std::string_view url) {
    if (!IsAccepted(url)) return {};
    if (HasScheme(url, "market")) {
        constexpr std::string_view details = "details?id=";
        std::string_view rest = url.substr(std::string_view("market://").size());
        if (rest.substr(0, details.size()) != details) return {};
        std::string_view id = rest.substr(details.size());
        if (!IsAppId(id)) return {};
        return {"xdg-open", "https://play.google.com/store/apps/details?id=" + std::string(id)};
    }
    return {"xdg-open", std::string(url)};
}

bool LinkOpener::Open(std::string_view url) {
    OpenerState& state = State();
    ReapChildren();
    if (!IsAccepted(url)) {
        Log::Error("refused link: " + PrintableUrl(url));
        return false;
    }
    state.opened.emplace_back(url);
    Log::Debug("open link: " + PrintableUrl(url));
    if (state.systemOpen) {
        std::vector<std::string> command = SystemCommand(url);
        if (!command.empty()) return Spawn(command);
    }
    return true;
}

const std::vector<std::string>& LinkOpener::Opened() { return State().opened; }

void LinkOpener::ClearOpened() { State().opened.clear(); }

void LinkOpener::SetSystemOpen(bool on) {
    ReapChildren();
    State().systemOpen = on;
}

}  // namespace engine
