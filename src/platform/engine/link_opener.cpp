#include "platform/engine/link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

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

// The schemes added besides the web's: filled while the program starts, then only read.
std::vector<LinkScheme>& AddedSchemes() {
    static std::vector<LinkScheme> schemes;
    return schemes;
}

// The added scheme of `url`, or nullptr for a web link or an unknown scheme.
const LinkScheme* AddedSchemeOf(std::string_view url) {
    for (const LinkScheme& scheme : AddedSchemes())
        if (HasScheme(url, scheme.name)) return &scheme;
    return nullptr;
}

bool IsAccepted(std::string_view url) {
    for (char c : url)
        if (IsControl(static_cast<unsigned char>(c))) return false;
    for (std::string_view scheme : {"http", "https"})
        if (HasScheme(url, scheme)) return url.size() > scheme.size() + 3;  // something after
    if (const LinkScheme* scheme = AddedSchemeOf(url)) return url.size() > scheme->name.size() + 3;
    return false;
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
    if (const LinkScheme* scheme = AddedSchemeOf(url)) {
        std::string page = scheme->webPage(url);
        // Only a web page is handed on, never another scheme's link.
        if (!HasScheme(page, "http") && !HasScheme(page, "https")) return {};
        return {"xdg-open", std::move(page)};
    }
    return {"xdg-open", std::string(url)};
}

void LinkOpener::AddScheme(LinkScheme scheme) {
    auto& schemes = AddedSchemes();
    for (const LinkScheme& s : schemes)
        if (s.name == scheme.name) return;
    schemes.push_back(scheme);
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
