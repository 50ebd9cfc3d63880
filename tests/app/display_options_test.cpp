// The command line's display options: windowed or full screen, headless, and screenshots of a
// scripted or timed run.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/cli.h"

namespace {

using app::CliError;
using app::Options;
using app::ParseCommandLine;

// Runs ParseCommandLine over the window modes and --screenshot-at, first with lines it accepts and
// then with lines it refuses. The mode is held in two flags, headless and fullscreen, and the last
// mode option on the line decides both. A screenshot request takes two arguments, a time and then
// a file, and may be repeated. It is accepted just for a run that draws and has a script or a
// length.
TEST(DisplayOptions, WindowModesAndScreenshotsAreRead) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Both false means a window. Choosing one mode clears the other, so "--headless
        // --fullscreen" expects false and true.
        bool headless, fullscreen;
        // Time and file of each request, in command-line order and not sorted by time: 12 comes
        // before 0 in the last row.
        std::vector<std::pair<double, std::string>> shots;
    };
    const Case cases[] = {
        {"default: a window", {}, false, false, {}},
        {"windowed", {"--windowed"}, false, false, {}},
        {"full screen", {"--fullscreen"}, false, true, {}},
        {"the later mode wins", {"--fullscreen", "--windowed"}, false, false, {}},
        {"headless after full screen", {"--fullscreen", "--headless"}, true, false, {}},
        {"full screen after headless", {"--headless", "--fullscreen"}, false, true, {}},
        {"one shot of a script",
         {"--script", "a.scenario", "--screenshot-at", "2.5", "a.png"},
         false,
         false,
         {{2.5, "a.png"}}},
        {"shots repeat, in the order given, joined form too",
         {"--screenshot-at=12", "late.png", "--seconds", "20", "--screenshot-at", "0", "first.png"},
         false,
         false,
         {{12, "late.png"}, {0, "first.png"}}},
    };
    for (const Case& c : cases) {
        auto result = ParseCommandLine(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(result))
            << c.name << ": " << std::get<CliError>(result).message;
        const Options& o = std::get<Options>(result);
        EXPECT_EQ(o.headless, c.headless) << c.name;
        EXPECT_EQ(o.fullscreen, c.fullscreen) << c.name;
        // Stops here on a wrong count, because the loop indexes the parsed list up to the expected
        // size and would read past the end of a shorter one.
        ASSERT_EQ(o.screenshots.size(), c.shots.size()) << c.name;
        for (std::size_t i = 0; i < c.shots.size(); ++i) {
            EXPECT_EQ(o.screenshots[i].seconds, c.shots[i].first) << c.name;
            EXPECT_EQ(o.screenshots[i].file, c.shots[i].second) << c.name;
        }
    }
}

TEST(DisplayOptions, WrongScreenshotRequestsAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    // The time follows the rule for ordinary values, so "-1" is taken and then refused as a time,
    // whereas 0 is accepted above. The file may not be an option: in "--screenshot-at 2 --script
    // a" the file is reported missing, and --script is not swallowed as its name.
    const Case cases[] = {
        {"no file",
         {"--script", "a", "--screenshot-at", "2"},
         "deerhunt: --screenshot-at needs a PNG file after its time"},
        {"an option where the file goes",
         {"--screenshot-at", "2", "--script", "a"},
         "deerhunt: --screenshot-at needs a PNG file after its time"},
        {"no time", {"--screenshot-at"}, "deerhunt: --screenshot-at needs a value"},
        {"negative time",
         {"--script", "a", "--screenshot-at", "-1", "x.png"},
         "deerhunt: --screenshot-at needs a time of 0 seconds or more, got '-1'"},
        {"time that is no number",
         {"--script", "a", "--screenshot-at", "soon", "x.png"},
         "deerhunt: --screenshot-at needs a time of 0 seconds or more, got 'soon'"},
        {"nothing to take it of",
         {"--screenshot-at", "1", "x.png"},
         "deerhunt: --screenshot-at needs --script or --seconds and no --headless"},
        {"headless draws nothing",
         {"--headless", "--seconds", "2", "--screenshot-at", "1", "x.png"},
         "deerhunt: --screenshot-at needs --script or --seconds and no --headless"},
        {"flags take no value", {"--fullscreen=1"}, "deerhunt: --fullscreen takes no value"},
    };
    for (const Case& c : cases) {
        auto result = ParseCommandLine(c.args);
        ASSERT_TRUE(std::holds_alternative<CliError>(result)) << c.name;
        EXPECT_EQ(std::get<CliError>(result).message, c.message) << c.name;
        EXPECT_EQ(std::get<CliError>(result).exitCode, 2) << c.name;
    }
    for (const char* word : {"--windowed", "--fullscreen", "--screenshot-at"})
        EXPECT_NE(app::Usage().find(word), std::string::npos) << word;
}

}  // namespace
