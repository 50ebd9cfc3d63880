#include "platform/engine/link_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

using engine::LinkOpener;
using engine::Log;
using engine::LogStream;

// A scheme of this test's own beside the web's, the way a program adds its store's links: a
// "shop://item/<name>" link has the web page https://shop.example/<name>, other shop links none.
std::string ShopPage(std::string_view url) {
    constexpr std::string_view item = "item/";
    const std::string_view rest = url.substr(std::string_view("shop://").size());  // any case
    if (rest.substr(0, item.size()) != item || rest.size() == item.size()) return {};
    return "https://shop.example/" + std::string(rest.substr(item.size()));
}

// A shop link whose "web page" is another scheme's link.
std::string SneakyPage(std::string_view) { return "file:///etc/passwd"; }

const bool kShopAdded = [] {
    LinkOpener::AddScheme({"shop", &ShopPage});
    LinkOpener::AddScheme({"shop", &SneakyPage});  // a second of the same name changes nothing
    LinkOpener::AddScheme({"sneaky", &SneakyPage});
    return true;
}();

// True when this process has no child left, running or unreaped.
bool NoChildren() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class LinkOpenerTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
    }

    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Puts a stand-in xdg-open first on PATH that writes its argument count and arguments,
    // one a line, to argv.txt beside it.
    void InstallFakeXdgOpen() {
        char pattern[] = "/tmp/link_opener_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string script = dir_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/"
                                 "argv.txt\"\n";
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    }

    // Waits for the one child that opening started and returns what it was given.
    std::vector<std::string> ChildArgs() {
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        EXPECT_GT(pid, 0) << "no xdg-open was started";
        if (pid <= 0) return {};
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(dir_ + "/argv.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(dir_ + "/argv.txt");
        return lines;
    }

    std::string oldPath_;
    std::string dir_;
};

TEST_F(LinkOpenerTest, AcceptsOnlyWebAndStoreLinks) {
    struct Case {
        std::string name;
        std::string url;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"https", "https://example.com/privacy", true},
        {"http", "http://example.com", true},
        {"scheme in capitals", "HTTPS://Example.com/Privacy", true},
        {"added scheme", "shop://item/antlers", true},
        {"added scheme in mixed case", "Shop://search?q=deer", true},
        {"added scheme only", "shop://", false},
        {"store scheme the program did not add", "market://details?id=com.deer.hunt", false},
        {"shell characters are only characters", "https://example.com/a;rm -rf ~", true},
        {"empty", "", false},
        {"no scheme", "example.com", false},
        {"scheme only", "https://", false},
        {"single slash", "https:/example.com", false},
        {"leading space", " https://example.com", false},
        {"file", "file:///etc/passwd", false},
        {"ftp", "ftp://example.com/a", false},
        {"javascript", "javascript:alert(1)", false},
        {"mailto", "mailto:deer@example.com", false},
        {"intent", "intent://details?id=com.deer.hunt", false},
        {"newline", "https://example.com/\nrm -rf ~", false},
        {"tab", "https://example.com/\tx", false},
        {"delete", "https://example.com/\x7f", false},
        {"nul", std::string("https://example.com/\0x", 22), false},
    };
    for (const Case& c : cases) {
        const std::size_t opened = LinkOpener::Opened().size();
        const std::size_t from = Log::Lines().size();
        EXPECT_EQ(LinkOpener::Open(c.url), c.accepted) << c.name;
        ASSERT_EQ(Log::Lines().size(), from + 1) << c.name;
        const auto& line = Log::Lines().back();
        if (c.accepted) {
            ASSERT_EQ(LinkOpener::Opened().size(), opened + 1) << c.name;
            EXPECT_EQ(LinkOpener::Opened().back(), c.url) << c.name;
            EXPECT_EQ(line.stream, LogStream::Debug) << c.name;
            EXPECT_EQ(line.text, "open link: " + c.url) << c.name;
        } else {
            EXPECT_EQ(LinkOpener::Opened().size(), opened) << c.name;
            EXPECT_EQ(line.stream, LogStream::Error) << c.name;
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(line.text.find("open link:"), std::string::npos) << c.name;
        }
    }
}

TEST_F(LinkOpenerTest, LoggedLinksHideCredentialsAndEscapeControlCharacters) {
    struct Case {
        std::string name;
        std::string url;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"user and password", "https://deer:s3cret@example.com/rate",
         "open link: https://example.com/rate"},
        {"user only", "http://deer@example.com", "open link: http://example.com"},
        {"at sign in the path stays", "https://example.com/@deer",
         "open link: https://example.com/@deer"},
        {"at sign in the query stays", "https://example.com?to=a@b",
         "open link: https://example.com?to=a@b"},
        {"password holding an at sign", "https://a:b@c@example.com/x",
         "open link: https://example.com/x"},
        {"refused link with a forged line", "ftp://u:pw@example.com/\n[debug] open link: x",
         "refused link: ftp://example.com/\\x0a[debug] open link: x"},
        {"escape sequence", "https://example.com/\x1b[2J",
         "refused link: https://example.com/\\x1b[2J"},
    };
    for (const Case& c : cases) {
        const std::size_t from = Log::Count();
        LinkOpener::Open(c.url);
        ASSERT_EQ(Log::Count(), from + 1) << c.name;
        EXPECT_EQ(Log::Lines().back().text, c.line) << c.name;
    }
}

TEST_F(LinkOpenerTest, RecordsEveryOpenInOrderUntilCleared) {
    EXPECT_TRUE(LinkOpener::Opened().empty());
    LinkOpener::Open("https://example.com/a");
    LinkOpener::Open("ftp://example.com/refused");
    LinkOpener::Open("shop://item/antlers");
    LinkOpener::Open("https://example.com/a");
    EXPECT_EQ(LinkOpener::Opened(),
              (std::vector<std::string>{"https://example.com/a", "shop://item/antlers",
                                        "https://example.com/a"}));
    LinkOpener::ClearOpened();
    EXPECT_TRUE(LinkOpener::Opened().empty());
}

TEST_F(LinkOpenerTest, SystemCommandPassesTheLinkAsOneArgument) {
    struct Case {
        std::string name;
        std::string url;
        std::vector<std::string> command;
    };
    const std::vector<Case> cases = {
        {"web link", "https://example.com/privacy", {"xdg-open", "https://example.com/privacy"}},
        {"shell characters",
         "https://example.com/?q=a;rm -rf ~ && echo $(id) `id` 'x' \"y\" | cat > f",
         {"xdg-open", "https://example.com/?q=a;rm -rf ~ && echo $(id) `id` 'x' \"y\" | cat > f"}},
        {"option-like path", "http://-n/--help", {"xdg-open", "http://-n/--help"}},
        {"added scheme with a web page",
         "shop://item/antlers",
         {"xdg-open", "https://shop.example/antlers"}},
        {"added scheme in capitals", "SHOP://item/a b", {"xdg-open", "https://shop.example/a b"}},
        {"added scheme without a web page", "shop://search?q=deer", {}},
        {"added scheme whose page is no web page", "sneaky://x", {}},
        {"refused link", "file:///etc/passwd", {}},
        {"control character", "https://example.com/\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkOpener::SystemCommand(c.url), c.command) << c.name;
}

TEST_F(LinkOpenerTest, HeadlessOnlyRecords) {
    InstallFakeXdgOpen();
    ASSERT_TRUE(LinkOpener::Open("https://example.com/privacy"));
    EXPECT_TRUE(NoChildren());
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/argv.txt"));
}

TEST_F(LinkOpenerTest, SystemOpenStartsXdgOpenWithoutAShell) {
    InstallFakeXdgOpen();
    LinkOpener::SetSystemOpen(true);

    const std::string risky = "https://example.com/?q=a;echo pwned $(id) > x";
    ASSERT_TRUE(LinkOpener::Open(risky));
    EXPECT_EQ(ChildArgs(), (std::vector<std::string>{"1", risky}));

    ASSERT_TRUE(LinkOpener::Open("shop://item/antlers"));
    EXPECT_EQ(ChildArgs(), (std::vector<std::string>{"1", "https://shop.example/antlers"}));

    // A link of an added scheme without a web page is recorded but starts nothing.
    ASSERT_TRUE(LinkOpener::Open("shop://search?q=deer"));
    EXPECT_TRUE(NoChildren());
    // Refused links start nothing either.
    EXPECT_FALSE(LinkOpener::Open("file:///etc/passwd"));
    EXPECT_TRUE(NoChildren());
    EXPECT_EQ(LinkOpener::Opened().size(), 3u);
}

TEST_F(LinkOpenerTest, FinishedChildrenAreReapedOnLaterCalls) {
    InstallFakeXdgOpen();
    LinkOpener::SetSystemOpen(true);
    ASSERT_TRUE(LinkOpener::Open("https://example.com/a"));
    // Wait for the child to exit without collecting it, so it sits as a zombie.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    LinkOpener::Open("ftp://refused.example.com");  // any later call reaps
    EXPECT_TRUE(NoChildren());
}

TEST_F(LinkOpenerTest, MissingXdgOpenIsReportedAsAFailure) {
    InstallFakeXdgOpen();
    setenv("PATH", (dir_ + "/nothing-here").c_str(), 1);
    LinkOpener::SetSystemOpen(true);
    const std::size_t from = Log::Count();
    EXPECT_FALSE(LinkOpener::Open("https://example.com/a"));
    EXPECT_EQ(LinkOpener::Opened().size(), 1u);
    EXPECT_TRUE(Log::Contains("could not start xdg-open", from));
    EXPECT_TRUE(NoChildren());
}

}  // namespace
