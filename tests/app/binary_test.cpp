// The built `deerhunt` program, run as a child process: exit statuses and what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "deerhunt-binary-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        saveDir = (dir / "save").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with `args`, stdin empty, and waits for it to exit.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), DEERHUNT_BINARY);
        const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        auto argv = Argv(args);
        pid_t pid = 0;
        Result r;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    std::string WriteScenario(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }

    fs::path dir;
    std::string saveDir;
};

std::string Scenario(const char* name) {
    return std::string(DEERHUNT_SOURCE_DIR) + "/tests/scenarios/" + name;
}

TEST_F(BinaryTest, HelpAndVersionPrintAndExitZero) {
    Result v = Run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "deerhunt 0.1.0\n");
    EXPECT_EQ(v.err, "");
    Result h = Run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("Usage: deerhunt", 0), 0u) << h.out;
    EXPECT_EQ(h.err, "");
}

TEST_F(BinaryTest, BadCommandLinesExitTwoWithOneLine) {
    struct C {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<C> cases = {
        {"bad fps",
         {"--fps", "abc"},
         "deerhunt: --fps needs a whole number from 1 to 1000, got 'abc'\n"},
        {"unknown option", {"--bogus"}, "deerhunt: unknown option '--bogus' (try --help)\n"},
        {"missing value", {"--seconds"}, "deerhunt: --seconds needs a value\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--save-dir=" + saveDir);
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    EXPECT_FALSE(fs::exists(saveDir)) << "a rejected command line must not touch the save folder";
}

TEST_F(BinaryTest, SecondsRunsHeadlessAndExitsZero) {
    Result r = Run({"--seconds", "1", "--save-dir", saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scene loaded: IntroCinematic (0)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless: ran 60 frames at 60 fps"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("running headless: a --seconds or --script run opens no window"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(saveDir + "/progress.db"));

    Result fast = Run({"--headless", "--fps=1000", "--seconds=2.5", "--save-dir=" + saveDir});
    EXPECT_EQ(fast.status, 0) << fast.err;
    EXPECT_NE(fast.err.find("headless: ran 2500 frames at 1000 fps"), std::string::npos)
        << fast.err;
    EXPECT_EQ(fast.err.find("running headless"), std::string::npos) << "asked for headless";
}

TEST_F(BinaryTest, SigtermEndsAnEndlessRunCleanly) {
    std::vector<std::string> args = {DEERHUNT_BINARY, "--headless", "--save-dir", saveDir};
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    auto argv = Argv(args);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);

    // The first scene's log line comes after the signal handlers are in place.
    std::string err;
    char buf[4096];
    bool signalled = false;
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<std::size_t>(n));
        if (!signalled && err.find("scene loaded:") != std::string::npos) {
            kill(pid, SIGTERM);
            signalled = true;
        }
    }
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(signalled) << err;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping: " << err;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find("headless: stopped after"), std::string::npos) << err;
}

TEST_F(BinaryTest, ScenarioFileAgainstTheRealBuildList) {
    Result r = Run({"--script", Scenario("main_menu.scenario"), "--save-dir", saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("scene \"MainMenu\" (3)"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("IntroCinematic"), std::string::npos)
        << "a scenario starts with nothing loaded: " << r.err;
}

TEST_F(BinaryTest, ScenarioWritesToTheStoreInTheSaveFolder) {
    const std::string write =
        WriteScenario("write.scenario", "set-int coins 10\nset-string who \"Al B\"\n");
    ASSERT_EQ(Run({"--script", write, "--save-dir", saveDir}).status, 0);
    const std::string read = WriteScenario(
        "read.scenario", "expect-int coins 10\nexpect-string who \"Al B\"\nprint-store\n");
    Result r = Run({"--script=" + read, "--save-dir=" + saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "store: 2 entries\n  \"coins\" = 10\n  \"who\" = \"Al B\"\n");
}

TEST_F(BinaryTest, ScenarioStatusesAndMessages) {
    struct C {
        const char* name;
        std::string text;
        int status;
        std::string errLine;
    };
    const std::vector<C> cases = {
        {"failed expectation", "load MainMenu\nwait 0.1\nexpect-scene Splash\n", 1,
         "line 3: expected scene \"Splash\", got \"MainMenu\" (3)\n"},
        {"unknown scene", "load \"Big Buck 1\"\nexpect-scene 4\nload \"Big Buck 2\"\n", 1,
         "line 3: expected a scene named \"Big Buck 2\" in the build list, got none\n"},
        {"malformed line", "set-int ran 1\nload MainMenu\nwait a-while\n", 2,
         "line 3: wait needs a number of seconds from 0 up, got \"a-while\"\n"},
    };
    for (const auto& c : cases) {
        Result r = Run({"--script", WriteScenario("case.scenario", c.text), "--save-dir", saveDir,
                        "--seed", "5"});
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_TRUE(r.err.ends_with(c.errLine)) << c.name << "\n" << r.err;
    }
    Result ran = Run(
        {"--script", WriteScenario("ran.scenario", "expect-int ran 0\n"), "--save-dir", saveDir});
    EXPECT_EQ(ran.status, 0) << "the malformed script ran its first line: " << ran.err;

    const std::string otherSave = (dir / "untouched").string();
    const std::string nope = (dir / "nope.scenario").string();
    Result missing = Run({"--script", nope, "--save-dir", otherSave});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "deerhunt: cannot read scenario " + nope + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(otherSave)) << "an unreadable scenario must not touch the save folder";
}

}  // namespace
