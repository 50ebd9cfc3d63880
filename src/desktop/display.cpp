#include "desktop/display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/engine/log.h"

namespace desktop {
namespace {

// How long a display on another machine (an SSH-forwarded ":10" on localhost, say) may take to
// answer the probe.
constexpr int kConnectTimeoutMs = 2000;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Quoted(std::string_view text) { return "\"" + engine::Printable(text) + "\""; }

// Connects a stream socket of `family` to `address`, giving up after kConnectTimeoutMs; 0, or
// the errno that stopped it.
int Connect(int family, const sockaddr* address, socklen_t length) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    int error = 0;
    if (connect(fd, address, length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, kConnectTimeoutMs) == 1) {
                socklen_t size = sizeof error;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            } else {
                error = ETIMEDOUT;
            }
        }
    }
    close(fd);
    return error;
}

// Connects to a Unix socket at `path`; with `abstract`, to the name in Linux's abstract space.
int ConnectUnix(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + 1);
    return Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

std::string Errno(int error) { return std::strerror(error); }

// ---- the watch on the X connection ----

// Xlib's own type, as far as the watch needs it: the connection is only passed along.
struct XDisplay;
using XIOErrorHandlerFn = int (*)(XDisplay*);

std::atomic<bool> lostFlag{false};
std::string watchedName;

std::string LossLine() {
    return "desktop: the display \"" + engine::Printable(watchedName) +
           "\" went away (its X server closed the connection); the game ends as if its window "
           "had been closed";
}

// Xlib calls this when the connection breaks, from inside whatever call found it broken (often
// the GL driver's, in the middle of drawing); returning would let Xlib end the process with
// exit(1), and the driver draw on into buffers it has given up. So the game ends here, through
// exit: its shut-down runs before static clean-up (app::StartUp registers it), progress saved,
// with the status of a closed window.
extern "C" int OnXConnectionError(XDisplay*) {
    lostFlag = true;
    engine::Log::Warn(LossLine());
    std::exit(0);
}

// A function of a library already loaded (Xlib and XCB, which SDL and the GL driver loaded for
// the X11 driver; the game does not link them itself), or nullptr.
template <typename Function>
Function LoadedFunction(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(handle, name));
    dlclose(handle);  // it stays loaded by those who loaded it
    return function;
}

// The XCB connection under the watched display. The GL driver talks to the server through it
// too, so a broken connection can show there before Xlib sees it.
struct XcbConnection;
XcbConnection* xcbConnection = nullptr;
int (*xcbHasError)(XcbConnection*) = nullptr;

}  // namespace

std::string DriversForDisplays() {
    std::string drivers;
    if (!Env("DISPLAY").empty()) drivers = "x11";
    // A Wayland display that is a name lives in XDG_RUNTIME_DIR; without that folder the
    // Wayland library cannot look for it (and prints a complaint of its own if asked to).
    const std::string wayland = Env("WAYLAND_DISPLAY");
    if (!wayland.empty() && (wayland.starts_with('/') || !Env("XDG_RUNTIME_DIR").empty()))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

bool DrawsNowhere(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

bool VideoDriverAskedFor(std::string_view driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = hint ? hint : "";
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == driver) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<XDisplayName> ParseXDisplay(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos)
        host.remove_prefix(slash + 1);               // "unix/" or "tcp/" before the host
    if (host.ends_with(':')) host.remove_suffix(1);  // "host::0" (DECnet)
    std::string_view rest = name.substr(colon + 1);
    const std::string_view digits = rest.substr(0, rest.find('.'));
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        const std::string_view screen = rest.substr(dot + 1);
        if (screen.empty()) return std::nullopt;
        for (char c : screen)
            if (c < '0' || c > '9') return std::nullopt;
    }
    return XDisplayName{std::string(host == "unix" ? "" : host), number};
}

std::string WhyNoXServer(std::string_view display) {
    const auto name = ParseXDisplay(display);
    if (!name)
        return Quoted(display) + " is not an X display name (it reads [host]:number[.screen])";
    if (name->host.empty()) {
        // Xlib tries the abstract socket first, then the file.
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(name->number);
        if (ConnectUnix(path, true) == 0) return "";
        const int error = ConnectUnix(path, false);
        if (error == 0) return "";
        if (error == ENOENT || error == ECONNREFUSED)
            return "no X server is running there (" + path + ": " + Errno(error) + ")";
        return "its X server cannot be reached (" + path + ": " + Errno(error) + ")";
    }
    const std::string port = std::to_string(6000 + name->number);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(name->host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return "the host " + Quoted(name->host) + " is not found (" + gai_strerror(rc) + ")";
    int error = ENOENT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        error = Connect(a->ai_family, a->ai_addr, a->ai_addrlen);
        if (error == 0) break;
    }
    freeaddrinfo(found);
    if (error == 0) return "";
    return "no X server answers there (" + engine::Printable(name->host) + " port " + port + ": " +
           Errno(error) + ")";
}

std::string WhyNoCompositor(std::string_view display, const char* runtimeDir) {
    std::string path(display);
    if (!display.starts_with('/')) {
        if (!runtimeDir || !*runtimeDir)
            return "XDG_RUNTIME_DIR, the folder of its socket, is not set";
        path = std::string(runtimeDir) + "/" + path;
    }
    const int error = ConnectUnix(path, false);
    if (error == 0) return "";
    if (error == ENOENT || error == ECONNREFUSED)
        return "no Wayland compositor is running there (" + engine::Printable(path) + ": " +
               Errno(error) + ")";
    return "its compositor cannot be reached (" + engine::Printable(path) + ": " + Errno(error) +
           ")";
}

std::string NoWindowLine(std::string_view detail) {
    const std::string x = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
    const std::string advice = "; run with --headless to play without a window";
    if (x.empty() && wayland.empty())
        return "deerhunt: cannot open a window: there is no display (neither DISPLAY nor "
               "WAYLAND_DISPLAY is set)" +
               advice;
    std::vector<std::string> parts;
    if (!x.empty()) {
        std::string why = WhyNoXServer(x);
        if (why.empty())
            why = "an X server answers there, but SDL cannot use it (" + engine::Printable(detail) +
                  "); check that it lets this user in (XAUTHORITY)";
        parts.push_back("the X display " + Quoted(x) + ": " + why);
    }
    if (!wayland.empty()) {
        std::string why = WhyNoCompositor(wayland, std::getenv("XDG_RUNTIME_DIR"));
        if (why.empty())
            why = "a compositor answers there, but SDL cannot use it (" +
                  engine::Printable(detail) + ")";
        parts.push_back("the Wayland display " + Quoted(wayland) + ": " + why);
    }
    std::string line = "deerhunt: cannot open a window on " + parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) line += ", nor on " + parts[i];
    return line + advice;
}

std::string WindowFailedLine(std::string_view what) {
    const std::string x = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view current = driver ? driver : "";
    std::string where = "the display";
    if (current == "x11" && !x.empty()) where = "the X display " + Quoted(x);
    if (current == "wayland" && !wayland.empty()) where = "the Wayland display " + Quoted(wayland);
    return "deerhunt: cannot open a window on " + where + ": " + engine::Printable(what);
}

void GuardDisplayConnection() {
    if (Env("DISPLAY").empty()) return;
    // Loaded here, before SDL loads it for its X11 driver, so that a loss while SDL opens the
    // display is caught too; it stays loaded for the run.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib) return;
    using SetErrorHandler = XIOErrorHandlerFn (*)(XIOErrorHandlerFn);
    const auto setError = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (!setError) return;
    // A write to a broken connection would raise SIGPIPE and end the process before Xlib sees
    // the error; ignored, the write fails and Xlib calls the handler.
    std::signal(SIGPIPE, SIG_IGN);
    watchedName = Env("DISPLAY");
    lostFlag = false;
    setError(OnXConnectionError);
}

bool WatchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    using GetXcb = XcbConnection* (*)(XDisplay*);
    const auto getXcb = LoadedFunction<GetXcb>("libX11-xcb.so.1", "XGetXCBConnection");
    xcbHasError =
        LoadedFunction<int (*)(XcbConnection*)>("libxcb.so.1", "xcb_connection_has_error");
    if (!getXcb || !xcbHasError) return false;
    xcbConnection = getXcb(reinterpret_cast<XDisplay*>(info.info.x11.display));
    return xcbConnection != nullptr;
}

bool DisplayLost() {
    if (!lostFlag && xcbConnection && xcbHasError && xcbHasError(xcbConnection) != 0)
        lostFlag = true;
    return lostFlag;
}

std::string LostDisplayName() { return lostFlag ? watchedName : ""; }

std::string DisplayLossLine() { return LossLine(); }

}  // namespace desktop
