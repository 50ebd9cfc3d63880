// How much of the log the built game shows: warn and up on a terminal unless asked for more,
// every line when stderr is a file or a pipe (scripts and CI keep the whole story).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"

namespace {

namespace fs = std::filesystem;
using game_test::GameProcess;

TEST(LogLevel, ATerminalShowsWarningsAndErrorsUnlessAskedForMore) {
    std::string pattern = (fs::temp_directory_path() / "deerhunt-loglevel-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string save = pattern + "/save";
    // The runner's info line, and the engine's debug line of the first scene.
    const std::string info = "[info] headless: ran 6 frames at 60 fps";
    const std::string debug = "[debug] scene loaded: IntroCinematic (0)";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool terminal;
        bool info, debug;  // the lines shown
    };
    const std::vector<Case> cases = {
        {"a terminal: warn", {}, true, false, false},
        {"a terminal asked for debug with -v", {"-v"}, true, true, true},
        {"a terminal asked for debug", {"--log-level", "debug"}, true, true, true},
        {"a terminal asked for info", {"--log-level=info"}, true, true, false},
        {"a pipe: every line", {}, false, true, true},
        {"a pipe asked for errors only", {"--log-level", "error"}, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--seconds", "0.1", "--save-dir", save});
        GameProcess game(args, {}, c.terminal);
        EXPECT_EQ(game.Wait(), 0) << c.name << "\n" << game.log();
        EXPECT_EQ(game.log().find(info) != std::string::npos, c.info) << c.name << "\n"
                                                                      << game.log();
        EXPECT_EQ(game.log().find(debug) != std::string::npos, c.debug) << c.name << "\n"
                                                                        << game.log();
        if (!c.debug) {
            EXPECT_EQ(game.log().find("[debug]"), std::string::npos) << c.name;
        }
        if (!c.info) {
            EXPECT_EQ(game.log().find("[info]"), std::string::npos) << c.name;
        }
    }
    GameProcess bad({"--log-level", "loud"}, {}, true);
    EXPECT_EQ(bad.Wait(), 2);
    EXPECT_NE(bad.log().find("deerhunt: --log-level needs error, warn, info or debug, got 'loud'"),
              std::string::npos)
        << bad.log();
    fs::remove_all(pattern);
}

}  // namespace
