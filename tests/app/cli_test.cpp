// Command-line parsing: accepted forms, defaults and the one-line complaints with status 2.
#include "app/cli.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

using app::CliError;
using app::Options;
using app::ParseCommandLine;

namespace {

// Feeds argument lists to ParseCommandLine and checks which alternative of the returned variant
// comes back: Options for accepted lines, CliError for refused ones. An accepted row carries a
// whole expected Options value, so a field the row leaves alone is expected to keep its default. A
// refused row carries the exact message, and the exit status is checked beside it. Short forms and
// log levels have a table of their own, and the last test searches the usage text. Rows share no
// state, and failures print the row's name.
struct Good {
    std::string name;
    std::vector<std::string> args;
    Options want;
};

// Edits a default Options in place and returns it, so a row states just what differs from the
// defaults. The callable has to take Options&: one taking Options by value would compile too, and
// its change would be lost.
Options With(auto change) {
    Options o;
    change(o);
    return o;
}

TEST(CommandLine, AcceptsEveryOptionInBothForms) {
    const std::vector<Good> cases = {
        {"nothing gives the defaults", {}, Options{}},
        {"headless flag", {"--headless"}, With([](Options& o) { o.headless = true; })},
        {"seed apart", {"--seed", "42"}, With([](Options& o) { o.seed = 42; })},
        {"seed joined", {"--seed=42"}, With([](Options& o) { o.seed = 42; })},
        {"seed zero", {"--seed", "0"}, With([](Options& o) { o.seed = 0; })},
        {"largest seed", {"--seed=4294967295"}, With([](Options& o) { o.seed = 4294967295u; })},
        {"fps lowest", {"--fps", "1"}, With([](Options& o) { o.fps = 1; })},
        {"fps highest", {"--fps=1000"}, With([](Options& o) { o.fps = 1000; })},
        {"save dir", {"--save-dir", "/tmp/x y"}, With([](Options& o) { o.saveDir = "/tmp/x y"; })},
        {"save dir joined keeps later =", {"--save-dir=a=b"}, With([](Options& o) {
             // The first '=' ends the option's name and the rest is value, so "--save-dir=a=b"
             // gives the folder "a=b".
             o.saveDir = "a=b";
         })},
        {"seconds real", {"--seconds", "0.25"}, With([](Options& o) { o.seconds = 0.25; })},
        {"seconds exponent", {"--seconds=1e1"}, With([](Options& o) { o.seconds = 10.0; })},
        {"script", {"--script", "a.scenario"}, With([](Options& o) { o.script = "a.scenario"; })},
        {"value may start with one dash", {"--save-dir", "-x"}, With([](Options& o) {
             // A separate value may begin with one dash but not with two: "--save-dir --headless"
             // is refused below as a missing value. The same rule lets "--seed -1" reach the
             // number check and be reported as a bad number.
             o.saveDir = "-x";
         })},
        {"later option wins", {"--fps", "30", "--fps=90"}, With([](Options& o) { o.fps = 90; })},
        {"all together",
         {"--headless", "--seed", "7", "--fps=30", "--save-dir", "d", "--seconds", "2"},
         With([](Options& o) {
             // The script is left out of this row because --seconds and --script are refused
             // together.
             o.headless = true;
             o.seed = 7;
             o.fps = 30;
             o.saveDir = "d";
             o.seconds = 2.0;
         })},
        {"help stops reading", {"--help", "--bogus"}, With([](Options& o) { o.help = true; })},
        {"version stops reading", {"--fps", "5", "--version", "--fps", "x"}, With([](Options& o) {
             // What stands before --version is kept, so fps is 5. The "--fps x" behind it is not
             // read; if it were, the row would end in a CliError.
             o.fps = 5;
             o.version = true;
         })},
    };
    for (const auto& c : cases) {
        auto result = ParseCommandLine(c.args);
        // Has to be an ASSERT, because std::get<Options> below throws when the variant holds the
        // error. The message after << is evaluated just on failure, when the CliError is there to
        // be read.
        ASSERT_TRUE(std::holds_alternative<Options>(result))
            << c.name << ": " << std::get<CliError>(result).message;
        const Options& got = std::get<Options>(result);
        // Fields are compared one by one so that a failure names the one that differs. A field
        // added to Options goes unchecked here until it gets its own line.
        EXPECT_EQ(got.help, c.want.help) << c.name;
        EXPECT_EQ(got.version, c.want.version) << c.name;
        EXPECT_EQ(got.headless, c.want.headless) << c.name;
        EXPECT_EQ(got.seed, c.want.seed) << c.name;
        EXPECT_EQ(got.fps, c.want.fps) << c.name;
        EXPECT_EQ(got.saveDir, c.want.saveDir) << c.name;
        EXPECT_EQ(got.seconds, c.want.seconds) << c.name;
        EXPECT_EQ(got.script, c.want.script) << c.name;
    }
}

// The message is compared whole, so a changed prefix, range or quote mark fails the row. The
// status needs no field, since 2 is expected throughout.
struct Bad {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

TEST(CommandLine, RejectsWithOneLineAndStatusTwo) {
    // Number rows sit just outside the accepted ranges: 0 and 1001 for fps, 4294967296 (2 to the
    // 32nd) for the seed. A seed of -1 must not wrap round to 4294967295. Complaints quote the
    // value alone, so "--fps=0" reports '0', while an unknown "--bogus=1" is reported without its
    // value. In the escape row the input holds one real escape character, and the expected text
    // spells it as a backslash followed by x1b.
    const std::vector<Bad> cases = {
        {"fps not a number",
         {"--fps", "abc"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got 'abc'"},
        {"fps zero", {"--fps=0"}, "deerhunt: --fps needs a whole number from 1 to 1000, got '0'"},
        {"fps too high",
         {"--fps", "1001"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got '1001'"},
        {"fps real",
         {"--fps", "60.5"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got '60.5'"},
        {"fps signed",
         {"--fps", "+60"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got '+60'"},
        {"seed negative",
         {"--seed", "-1"},
         "deerhunt: --seed needs a whole number from 0 to 4294967295, got '-1'"},
        {"seed past 32 bits",
         {"--seed=4294967296"},
         "deerhunt: --seed needs a whole number from 0 to 4294967295, got '4294967296'"},
        {"seed with blank",
         {"--seed", " 3"},
         "deerhunt: --seed needs a whole number from 0 to 4294967295, got ' 3'"},
        {"seconds zero",
         {"--seconds", "0"},
         "deerhunt: --seconds needs a number of seconds above 0, got '0'"},
        {"seconds negative",
         {"--seconds=-2"},
         "deerhunt: --seconds needs a number of seconds above 0, got '-2'"},
        {"seconds infinite",
         {"--seconds", "inf"},
         "deerhunt: --seconds needs a number of seconds above 0, got 'inf'"},
        {"seconds trailing junk",
         {"--seconds", "1s"},
         "deerhunt: --seconds needs a number of seconds above 0, got '1s'"},
        {"value missing at end", {"--fps"}, "deerhunt: --fps needs a value"},
        {"next option is no value",
         {"--save-dir", "--headless"},
         "deerhunt: --save-dir needs a value"},
        {"empty save dir", {"--save-dir="}, "deerhunt: --save-dir needs a folder, got ''"},
        {"empty script", {"--script", ""}, "deerhunt: --script needs a scenario file, got ''"},
        {"unknown option", {"--bogus"}, "deerhunt: unknown option '--bogus' (try --help)"},
        {"unknown option with value",
         {"--bogus=1"},
         "deerhunt: unknown option '--bogus' (try --help)"},
        {"unknown short option", {"-x"}, "deerhunt: unknown option '-x' (try --help)"},
        {"short options do not join", {"-vV"}, "deerhunt: unexpected argument '-vV' (try --help)"},
        {"single dash", {"-"}, "deerhunt: unexpected argument '-' (try --help)"},
        {"bad log level",
         {"--log-level", "loud"},
         "deerhunt: --log-level needs error, warn, info or debug, got 'loud'"},
        {"log level in capitals",
         {"--log-level=DEBUG"},
         "deerhunt: --log-level needs error, warn, info or debug, got 'DEBUG'"},
        {"a complaint escapes what it quotes",
         {"--fps", "\x1b[2J"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got '\\x1b[2J'"},
        {"positional word", {"play"}, "deerhunt: unexpected argument 'play' (try --help)"},
        {"flag given a value", {"--headless=yes"}, "deerhunt: --headless takes no value"},
        {"seconds with script",
         {"--seconds", "1", "--script", "a"},
         "deerhunt: --seconds and --script cannot be used together (a scenario decides its own "
         "length)"},
        {"error after good options",
         {"--seed", "3", "--fps", "x"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got 'x'"},
    };
    for (const auto& c : cases) {
        auto result = ParseCommandLine(c.args);
        ASSERT_TRUE(std::holds_alternative<CliError>(result)) << c.name;
        const CliError& e = std::get<CliError>(result);
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.exitCode, 2) << c.name;
        // Guards the table as well: with a newline in both the row and the real message the
        // equality above would pass, and this line would still fail.
        EXPECT_EQ(e.message.find('\n'), std::string::npos) << c.name;
    }
}

TEST(CommandLine, ShortFormsAndLogLevels) {
    using engine::LogStream;
    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool help = false, version = false;
        // Empty means that no option chose a level, which is kept apart from an explicit choice of
        // any level. Two empty optionals compare equal, so the first row needs no special case.
        std::optional<LogStream> level;
    };
    // The last two rows put -v first and then last. With one order alone, a parser that let -v
    // win, or lose, regardless of position could still pass.
    const std::vector<Case> cases = {
        {"no level given: the terminal decides", {}, false, false, std::nullopt},
        {"-h is --help", {"-h", "--bogus"}, true, false, std::nullopt},
        {"-V is --version", {"-V"}, false, true, std::nullopt},
        {"-v is debug", {"-v"}, false, false, LogStream::Debug},
        {"--verbose too", {"--verbose"}, false, false, LogStream::Debug},
        {"error", {"--log-level", "error"}, false, false, LogStream::Error},
        {"warn", {"--log-level=warn"}, false, false, LogStream::Warn},
        {"info", {"--log-level", "info"}, false, false, LogStream::Info},
        {"debug", {"--log-level", "debug"}, false, false, LogStream::Debug},
        {"the later one wins", {"-v", "--log-level", "warn"}, false, false, LogStream::Warn},
        {"and the other way", {"--log-level=error", "-v"}, false, false, LogStream::Debug},
    };
    for (const Case& c : cases) {
        auto result = ParseCommandLine(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(result))
            << c.name << ": " << std::get<CliError>(result).message;
        const Options& got = std::get<Options>(result);
        EXPECT_EQ(got.help, c.help) << c.name;
        EXPECT_EQ(got.version, c.version) << c.name;
        EXPECT_EQ(got.logLevel, c.level) << c.name;
    }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheHeadlessDefault) {
    const std::string usage = app::Usage();
    // These are plain substring searches, so spacing counts: the entry for status 4 needs its two
    // blanks after the digit. Short and long names are searched as one string, which ties each
    // pair together in the text.
    for (const char* word : {"-h, --help", "-V, --version", "-v, --verbose", "--log-level LEVEL",
                             "--headless", "--seed", "--fps", "--save-dir", "--seconds", "--script",
                             "runs headless", "4  a window was asked for"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
