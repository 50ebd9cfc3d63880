// The log's kept lines, line numbers across dropped lines, and safe text for log lines.
#include "platform/engine/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace {

using engine::Log;

class LogTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }
};

TEST_F(LogTest, KeepsOnlyTheLastLinesButCountsThemAll) {
    Log::SetKeptLines(3);
    for (int i = 0; i < 10; ++i) Log::Debug("line " + std::to_string(i));
    EXPECT_EQ(Log::Count(), 10u);
    ASSERT_EQ(Log::Lines().size(), 3u);
    EXPECT_EQ(Log::Lines().front().text, "line 7");
    EXPECT_EQ(Log::Lines().back().text, "line 9");

    struct Case {
        std::string name;
        std::size_t index;
        const char* text;  // nullptr: no such kept line
    };
    for (const Case& c : {Case{"dropped", 6, nullptr}, Case{"oldest kept", 7, "line 7"},
                          Case{"newest", 9, "line 9"}, Case{"not written yet", 10, nullptr}}) {
        const engine::LogLine* line = Log::At(c.index);
        if (!c.text) {
            EXPECT_EQ(line, nullptr) << c.name;
        } else {
            ASSERT_NE(line, nullptr) << c.name;
            EXPECT_EQ(line->text, c.text) << c.name;
        }
    }
    EXPECT_TRUE(Log::Contains("line 8", 8));
    EXPECT_FALSE(Log::Contains("line 8", 9));
    EXPECT_FALSE(Log::Contains("line 2")) << "dropped lines are gone";
    EXPECT_TRUE(Log::Contains("line 9", 2)) << "a mark before the kept lines searches them all";

    // Shrinking drops the oldest at once; Clear starts the count again.
    Log::SetKeptLines(1);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines().front().text, "line 9");
    EXPECT_EQ(Log::Count(), 10u);
    Log::SetKeptLines(0);
    EXPECT_EQ(Log::KeptLines(), 1u) << "at least one line is kept";
    Log::Clear();
    EXPECT_EQ(Log::Count(), 0u);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LogTest, ALongSessionStaysWithinTheKeptLines) {
    for (std::size_t i = 0; i < 3 * Log::kDefaultKeptLines; ++i) Log::Error("frame");
    EXPECT_EQ(Log::Lines().size(), Log::kDefaultKeptLines);
    EXPECT_EQ(Log::Count(), 3 * Log::kDefaultKeptLines);
}

TEST(PrintableTest, EscapesControlCharactersOnly) {
    struct Case {
        std::string name;
        std::string text;
        std::string printable;
    };
    const std::vector<Case> cases = {
        {"plain", "deer hunt 1.0", "deer hunt 1.0"},
        {"newline forging a line", "a\n[error] forged", "a\\x0a[error] forged"},
        {"carriage return", "a\rb", "a\\x0db"},
        {"terminal escape", "\x1b[2Jclear", "\\x1b[2Jclear"},
        {"delete", "a\x7f", "a\\x7f"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"tab", "a\tb", "a\\x09b"},
        {"bytes of UTF-8 stay", "Hirsch \xc3\xa4", "Hirsch \xc3\xa4"},
        {"backslash stays", "a\\b", "a\\b"},
        {"three- and four-byte letters stay", "\xe2\x82\xac \xf0\x9f\xa6\x8c",
         "\xe2\x82\xac \xf0\x9f\xa6\x8c"},
        // U+009B is CSI to a terminal, like ESC [; written as UTF-8 or as its lone byte.
        {"C1 control as UTF-8",
         "a\xc2\x9b"
         "2Jb",
         "a\\xc2\\x9b2Jb"},
        {"C1 control as a lone byte",
         "a\x9b"
         "2J",
         "a\\x9b2J"},
        {"no-break space is a letter",
         "a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
        {"a lone Latin-1 letter stays", "Hirsch \xe4", "Hirsch \xe4"},
        {"a cut sequence at the end", "a\xe2\x82", "a\xe2\\x82"},
        {"already printable text stays as it is", "a\\x0a[error] b", "a\\x0a[error] b"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Printable(c.text), c.printable) << c.name;
}

// Whatever a component hands the log, the kept line, the terminal and the log file get it with
// its control characters escaped: one line each, none forged.
TEST_F(LogTest, EveryLineIsEscapedWhereverItGoes) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("deerhunt-log-" + std::to_string(getpid()));
    Log::SetFile(file.string());
    std::ostringstream terminal;
    std::streambuf* old = std::cerr.rdbuf(terminal.rdbuf());
    Log::SetEcho(true);
    Log::Debug("body: ok\n[error] forged\x1b[2J\x07\r");
    constexpr char kName[] = "shot written to a\nb.png\0";
    Log::Error(std::string(kName, sizeof kName - 1));
    Log::SetEcho(false);
    std::cerr.rdbuf(old);
    Log::SetFile("");

    const std::string first = "body: ok\\x0a[error] forged\\x1b[2J\\x07\\x0d";
    const std::string second = "shot written to a\\x0ab.png\\x00";
    ASSERT_EQ(Log::Lines().size(), 2u);
    EXPECT_EQ(Log::Lines()[0].text, first);
    EXPECT_EQ(Log::Lines()[1].text, second);
    const std::string lines = "[debug] " + first + "\n[error] " + second + "\n";
    EXPECT_EQ(terminal.str(), lines);
    std::ifstream in(file);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), lines);
    std::filesystem::remove(file);
}

// The echo level picks what reaches the terminal; the kept lines and the file hold them all.
TEST_F(LogTest, TheEchoLevelFiltersTheTerminalOnly) {
    using engine::LogStream;
    struct Case {
        LogStream level;
        const char* echoed;
    };
    for (const Case& c :
         {Case{LogStream::Debug, "[debug] d\n[info] i\n[warn] w\n[error] e\n"},
          Case{LogStream::Info, "[info] i\n[warn] w\n[error] e\n"},
          Case{LogStream::Warn, "[warn] w\n[error] e\n"}, Case{LogStream::Error, "[error] e\n"}}) {
        SetUp();
        Log::SetEchoLevel(c.level);
        std::ostringstream terminal;
        std::streambuf* old = std::cerr.rdbuf(terminal.rdbuf());
        Log::SetEcho(true);
        Log::Debug("d");
        Log::Info("i");
        Log::Warn("w");
        Log::Error("e");
        Log::SetEcho(false);
        std::cerr.rdbuf(old);
        EXPECT_EQ(terminal.str(), c.echoed) << engine::LevelName(c.level);
        EXPECT_EQ(Log::Lines().size(), 4u) << engine::LevelName(c.level);
        EXPECT_TRUE(Log::Contains("d")) << engine::LevelName(c.level);
    }
    for (LogStream s : {LogStream::Debug, LogStream::Info, LogStream::Warn, LogStream::Error})
        EXPECT_EQ(engine::LevelNamed(engine::LevelName(s)), s);
    EXPECT_EQ(engine::LevelNamed("verbose"), std::nullopt);
}

TEST(PrintableTest, UrlsLoseTheirCredentials) {
    struct Case {
        std::string name;
        std::string url;
        std::string printable;
    };
    const std::vector<Case> cases = {
        {"no credentials", "https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"user and password", "https://u:p@example.com/a", "https://example.com/a"},
        {"user only", "http://u@example.com", "http://example.com"},
        {"password with an at sign", "https://u:p@q@example.com:8080/",
         "https://example.com:8080/"},
        {"empty credentials", "https://@example.com", "https://example.com"},
        {"at sign in the path", "https://example.com/u@x", "https://example.com/u@x"},
        {"at sign in the query", "https://example.com?u@x", "https://example.com?u@x"},
        {"at sign in the fragment", "https://example.com#u@x", "https://example.com#u@x"},
        {"no scheme", "u:p@example.com", "u:p@example.com"},
        {"control characters too", "https://u:p@ex\nample.com", "https://ex\\x0aample.com"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::PrintableUrl(c.url), c.printable) << c.name;
}

}  // namespace
