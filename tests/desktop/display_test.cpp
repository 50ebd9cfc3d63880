// The display a window goes on: display names, why nothing answers at one, and the game that
// refuses to play on in a window nobody sees (status 4 and one line naming the display), or
// that loses its X server and ends as if its window had been closed.
#include "desktop/display.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/front_end.h"
#include "game_process.h"
#include "platform/progress_store/save_lock.h"

namespace {

namespace fs = std::filesystem;
using game_test::GameProcess;
using Env = std::map<std::string, std::optional<std::string>>;

// A display number nobody uses: no socket of that name.
constexpr const char* kNoXServer = ":65000";

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "deerhunt-display-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A Unix socket listening at `path`; closed with close().
    static int Listen(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 1) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    fs::path dir;
};

TEST(XDisplayNames, AreReadAsXlibReadsThem) {
    struct Case {
        const char* name;
        bool valid;
        const char* host;
        int number;
    };
    for (const Case& c :
         {Case{":0", true, "", 0}, Case{":97", true, "", 97}, Case{":1.0", true, "", 1},
          Case{"localhost:10.0", true, "localhost", 10}, Case{"unix:3", true, "", 3},
          Case{"tcp/example.org:2", true, "example.org", 2}, Case{"host::1", true, "host", 1},
          Case{"junk", false, "", 0}, Case{":", false, "", 0}, Case{":x", false, "", 0},
          Case{":1.", false, "", 0}, Case{":1.y", false, "", 0}, Case{"", false, "", 0}}) {
        const auto parsed = desktop::ParseXDisplay(c.name);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, c.host) << c.name;
        EXPECT_EQ(parsed->number, c.number) << c.name;
    }
}

TEST_F(DisplayTest, SaysWhyNoXServerAnswers) {
    EXPECT_EQ(desktop::WhyNoXServer(kNoXServer),
              "no X server is running there (/tmp/.X11-unix/X65000: No such file or directory)");
    EXPECT_EQ(desktop::WhyNoXServer("junk"),
              "\"junk\" is not an X display name (it reads [host]:number[.screen])");
    EXPECT_EQ(desktop::WhyNoXServer("a\nb"),
              "\"a\\x0ab\" is not an X display name (it reads [host]:number[.screen])")
        << "outside text is escaped";

    // A display on a host is a TCP port, 6000 + its number: one that listens answers.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int number = -1;
    for (int n = 300; n < 1000 && number < 0; ++n) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) number = n;
    }
    ASSERT_GE(number, 0);
    ASSERT_EQ(listen(fd, 1), 0);
    const std::string tcp = "127.0.0.1:" + std::to_string(number);
    EXPECT_EQ(desktop::WhyNoXServer(tcp), "");
    close(fd);
    EXPECT_EQ(desktop::WhyNoXServer(tcp), "no X server answers there (127.0.0.1 port " +
                                              std::to_string(6000 + number) +
                                              ": Connection refused)");
}

TEST_F(DisplayTest, SaysWhyNoCompositorAnswers) {
    const std::string runtime = dir.string();
    EXPECT_EQ(desktop::WhyNoCompositor("wayland-9", runtime.c_str()),
              "no Wayland compositor is running there (" + runtime +
                  "/wayland-9: No such file or directory)");
    EXPECT_EQ(desktop::WhyNoCompositor("wayland-9", nullptr),
              "XDG_RUNTIME_DIR, the folder of its socket, is not set");
    const int fd = Listen(runtime + "/wayland-9");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(desktop::WhyNoCompositor("wayland-9", runtime.c_str()), "");
    EXPECT_EQ(desktop::WhyNoCompositor(runtime + "/wayland-9", nullptr), "")
        << "a path needs no folder";
    close(fd);
    EXPECT_NE(desktop::WhyNoCompositor("wayland-9", runtime.c_str()).find("Connection refused"),
              std::string::npos);
}

// Only the displays the environment names are tried, so SDL cannot fall back to drawing nowhere.
TEST_F(DisplayTest, TheDriversAreThoseOfTheNamedDisplays) {
    struct Case {
        const char* name;
        const char* x;
        const char* wayland;
        const char* runtime;
        const char* drivers;
    };
    const std::string runtime = dir.string();
    for (const Case& c : {Case{"X only", ":0", nullptr, nullptr, "x11"},
                          Case{"Wayland only", nullptr, "wayland-0", runtime.c_str(), "wayland"},
                          Case{"both", ":0", "wayland-0", runtime.c_str(), "x11,wayland"},
                          Case{"Wayland by path", nullptr, "/run/w", nullptr, "wayland"},
                          Case{"Wayland without its folder", nullptr, "wayland-0", nullptr, ""},
                          Case{"empty names count as none", "", "", runtime.c_str(), ""},
                          Case{"none", nullptr, nullptr, nullptr, ""}}) {
        const auto put = [](const char* name, const char* value) {
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        };
        put("DISPLAY", c.x);
        put("WAYLAND_DISPLAY", c.wayland);
        put("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(desktop::DriversForDisplays(), c.drivers) << c.name;
    }
    EXPECT_TRUE(desktop::DrawsNowhere("offscreen"));
    EXPECT_TRUE(desktop::DrawsNowhere("dummy"));
    EXPECT_FALSE(desktop::DrawsNowhere("x11"));
}

// A display that is not there gives no invisible game: the game says in one line which display
// could not be opened and why, exits with status 4 and leaves its save folder free.
TEST_F(DisplayTest, AWindowThatCannotOpenEndsTheGameWithStatusFour) {
    const std::string runtime = dir.string();
    const std::string advice = "; run with --headless to play without a window\n";
    struct Case {
        const char* name;
        Env env;
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"no X server there",
         {{"DISPLAY", kNoXServer}, {"WAYLAND_DISPLAY", std::nullopt}},
         {},
         "deerhunt: cannot open a window on the X display \":65000\": no X server is running "
         "there (/tmp/.X11-unix/X65000: No such file or directory)" +
             advice},
        {"no display name",
         {{"DISPLAY", "junk"}, {"WAYLAND_DISPLAY", std::nullopt}},
         {"--fullscreen"},
         "deerhunt: cannot open a window on the X display \"junk\": \"junk\" is not an X display "
         "name (it reads [host]:number[.screen])" +
             advice},
        {"no compositor there",
         {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", "wayland-deerhunt"},
          {"XDG_RUNTIME_DIR", runtime}},
         {"--windowed"},
         "deerhunt: cannot open a window on the Wayland display \"wayland-deerhunt\": no Wayland "
         "compositor is running there (" +
             runtime + "/wayland-deerhunt: No such file or directory)" + advice},
        {"no display at all, a window asked for",
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         {"--windowed"},
         "deerhunt: cannot open a window: there is no display (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set)" +
             advice},
    };
    for (const Case& c : cases) {
        Env env = c.env;
        env["SDL_VIDEODRIVER"] = std::nullopt;  // SDL picks from what the environment names
        env["SDL_AUDIODRIVER"] = "dummy";
        // libdbus keeps a buffer of the connection SDL made to the end of the process.
        env["LSAN_OPTIONS"] = "detect_leaks=0";
        const std::string save = (dir / "save").string();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save-dir", save, "--log-level", "warn"});
        GameProcess game(args, env);
        ASSERT_TRUE(game.started()) << c.name;
        EXPECT_EQ(game.Wait(), 4) << c.name << "\n" << game.log();
        EXPECT_EQ(game.log(), c.line) << c.name;
        EXPECT_TRUE(progress::SaveLock::Acquire(save).held()) << c.name << ": the folder is free";
    }
    // With no display at all and no window asked for by name, the game plays headless instead.
    Env env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
               {"SDL_VIDEODRIVER", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
    GameProcess game({"--autoplay-missions", "1", "--save-dir", (dir / "headless").string(),
                      "--log-level", "info"},
                     env);
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.log();
    EXPECT_NE(game.log().find("running headless: no display (neither DISPLAY nor WAYLAND_DISPLAY "
                              "is set)"),
              std::string::npos);
}

// SDL's offscreen driver still serves a window when SDL_VIDEODRIVER asks for it (tests do).
TEST(DisplayDrivers, AnOffscreenDriverAskedForServesAWindow) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Kept to the end of the process, as the drawing tests keep their view: Mesa's EGL keeps a
    // few bytes after its last context goes, which the sanitizer build would blame on the test.
    static desktop::FrontEnd* window = new desktop::FrontEnd;
    if (!window->Open({desktop::WindowMode::Windowed, 320, 200, false}))
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << window->failure();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    EXPECT_EQ(window->failure(), "");
}

// Killing the X server under a running game ends it like closing its window: between two
// frames, status 0, its save intact and its folder free; never a crash in exit-time clean-up.
TEST_F(DisplayTest, TheXServerGoingAwayEndsTheGameLikeClosingItsWindow) {
    game_test::Xvfb server;
    if (!server.running()) GTEST_SKIP() << "no Xvfb here";
    const std::string save = (dir / "save").string();
    const Env env = {{"DISPLAY", server.display()},
                     {"WAYLAND_DISPLAY", std::nullopt},
                     {"SDL_VIDEODRIVER", std::nullopt},
                     {"SDL_AUDIODRIVER", "dummy"},
                     // Mesa keeps a little of its X connection's memory to the end.
                     {"LSAN_OPTIONS", "detect_leaks=0"}};
    {
        std::ofstream(dir / "seed.scenario") << "set-int kept 41\n";
        GameProcess seed({"--script", (dir / "seed.scenario").string(), "--save-dir", save}, env);
        ASSERT_EQ(seed.Wait(), 0) << seed.log();
    }
    GameProcess game({"--save-dir", save, "-v"}, env);
    ASSERT_TRUE(game.started());
    if (!game.WaitFor("scene loaded: IntroCinematic (0)")) {
        game.Wait();
        if (game.log().find("cannot open a window") != std::string::npos)
            GTEST_SKIP() << "no window on Xvfb here: " << game.log();
        FAIL() << game.log();
    }
    ASSERT_TRUE(game.WaitFor("play sound")) << "it plays its frames: " << game.log();
    server.Stop();
    EXPECT_EQ(game.Wait(), 0) << game.log();
    EXPECT_NE(game.log().find("[warn] desktop: the display \"" + server.display() +
                              "\" went away (its X server closed the connection); the game ends "
                              "as if its window had been closed\n"),
              std::string::npos)
        << game.log();
    EXPECT_EQ(game.log().find("XIO"), std::string::npos) << "Xlib's own line is not printed";

    std::ofstream(dir / "check.scenario") << "expect-int kept 41\n";
    GameProcess check({"--script", (dir / "check.scenario").string(), "--save-dir", save}, env);
    EXPECT_EQ(check.Wait(), 0) << check.log();
    for (const auto& entry : fs::directory_iterator(save))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
}

}  // namespace
