// The built `deerhunt` program, run as a child process: exit statuses and what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/progress_store/save_lock.h"

// Drives the built game from outside by spawning it and checking its exit status, its stdout and
// stderr text and the files it leaves in a save folder. The fixture gives each test its own
// temporary folder and splits a run into Start, which sends output to files, and Wait, which reaps
// the process before reading them; Run chains the two. RunningGame covers the other need, a game
// that stays alive while the test does something else, with stderr read through a pipe. State
// passes between runs only through the save folder, so tests of stored values run one scenario to
// write and a later one to check. The statuses expected here are 0 for success, 1 for a failed
// expectation, 2 for rejected input and 3 for a save folder already in use.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The -1 default also stands when the process could not be started, so a comparison with any real
// exit status fails instead of passing by accident.
struct Result {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The returned pointers point into the strings of `args`, so `args` must outlive the spawn call
// and must not be changed after this. The closing null is how the spawned program finds the end of
// its arguments.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so `pattern` has to be a writable string
        // and holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "deerhunt-binary-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only the path is made here, not the folder: several tests check that a rejected run
        // leaves it absent.
        saveDir = (dir / "save").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with `args`, stdin empty, and waits for it to exit.
    Result Run(std::vector<std::string> args) {
        // Each call reuses the tag "run", which works because Wait has read the files before the
        // next Run truncates them.
        const pid_t pid = Start(std::move(args), "run");
        Result r;
        if (pid <= 0) return r;
        return Wait(pid, "run");
    }

    // Starts the program with `args` without waiting; its output goes to files named after
    // `tag`, for Wait to read.
    pid_t Start(std::vector<std::string> args, const std::string& tag) {
        // The program path goes in first because it serves both as argv[0] and as the file to
        // spawn. This must come before Argv, since inserting moves the strings it points to.
        args.insert(args.begin(), DEERHUNT_BINARY);
        const std::string outPath = (dir / (tag + ".out")).string();
        const std::string errPath = (dir / (tag + ".err")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // O_TRUNC drops the output of an earlier process with the same tag. Processes that run at
        // the same time need different tags, or they would write over each other.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        auto argv = Argv(args);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            // ADD_FAILURE records the failure and carries on; the ASSERT macros return without a
            // value and so cannot be used in a function that returns a pid.
            ADD_FAILURE() << "cannot start " << argv[0];
            return -1;
        }
        return pid;
    }

    // Call once for each pid from Start, with the same tag. Reading the files after waitpid means
    // the process has finished writing them.
    Result Wait(pid_t pid, const std::string& tag) {
        Result r;
        int status = 0;
        waitpid(pid, &status, 0);
        // A process killed by a signal has no exit status and gives -1, which keeps a crash apart
        // from an ordinary error status.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(dir / (tag + ".out"));
        r.err = ReadFile(dir / (tag + ".err"));
        return r;
    }

    std::string WriteScenario(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a game is told to read it. An existing file of the same name is
        // replaced.
        std::ofstream(p) << text;
        return p.string();
    }

    // Unique to one test and deleted with all its contents in TearDown; it holds the scenarios,
    // the captured output and the save folders.
    fs::path dir;
    std::string saveDir;
};

// Gives the path of a scenario kept in the source tree, unlike WriteScenario, which creates one in
// the test's own folder.
std::string Scenario(const char* name) {
    return std::string(DEERHUNT_SOURCE_DIR) + "/tests/scenarios/" + name;
}

// Every file in `folder` with its bytes, to show that a run changed nothing.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.emplace_back(e.path().filename().string(), ReadFile(e.path()));
    // Directory iteration has no fixed order, so without the sort two snapshots of an unchanged
    // folder could compare unequal.
    std::sort(files.begin(), files.end());
    return files;
}

// An endless headless game on `saveDir`, running until stopped with SIGTERM.
class RunningGame {
public:
    explicit RunningGame(const std::string& saveDir) {
        std::vector<std::string> args = {DEERHUNT_BINARY, "--headless", "--save-dir", saveDir};
        int fds[2];
        // On failure pid_ stays -1, so Stop returns at once without touching a process or a
        // descriptor.
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Only stderr goes to the pipe, since that is where the game logs; stdout is discarded.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        auto argv = Argv(args);
        // The pid is unspecified after a failed spawn, so it is set back to -1 for Stop to
        // recognise.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end: while it stayed open, read would
        // never report end of file and the draining in Stop would hang.
        close(fds[1]);
        err_ = fds[0];
    }
    // Ends the game also when a failed ASSERT leaves the test early, and before TearDown deletes
    // the folder it is using. After an explicit Stop this does nothing, because pid_ is already
    // -1.
    ~RunningGame() { Stop(); }

    // Reads its log until `text` shows; false when it ended first.
    bool WaitFor(const std::string& text) {
        char buf[4096];
        // The whole log so far is searched, so text that arrived earlier counts at once and text
        // split between two reads is still found.
        while (log_.find(text) == std::string::npos) {
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0) return false;
            log_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    const std::string& log() const { return log_; }

    // Ends it with SIGTERM; its exit status, or -1 when it did not exit normally.
    int Stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        // The wanted text is one the game does not print, so the loop reads until end of file.
        // Draining comes before waitpid because a game blocked on a full pipe could not exit.
        WaitFor("\x01never");  // drain its log until it closes
        close(err_);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Marks the process as reaped, so a second Stop cannot signal a pid the system may have
        // given to another process.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Above zero only while there is a started process still to be reaped.
    pid_t pid_ = -1;
    int err_ = -1;
    // Everything read so far; it stays available through log() after Stop.
    std::string log_;
};

TEST_F(BinaryTest, HelpAndVersionPrintAndExitZero) {
    Result v = Run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "deerhunt 0.1.0\n");
    EXPECT_EQ(v.err, "");
    Result h = Run({"--help"});
    EXPECT_EQ(h.status, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(h.out.rfind("Usage: deerhunt", 0), 0u) << h.out;
    EXPECT_EQ(h.err, "");
    // The short forms print the same.
    EXPECT_EQ(Run({"-V"}).out, v.out);
    EXPECT_EQ(Run({"-h"}).out, h.out);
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
        // Appended last, so in the "missing value" case `--seconds` is directly followed by
        // another option, and the expected message shows that this is not taken as its value.
        args.push_back("--save-dir=" + saveDir);
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    EXPECT_FALSE(fs::exists(saveDir)) << "a rejected command line must not touch the save folder";
}

TEST_F(BinaryTest, SecondsRunsHeadlessAndExitsZero) {
    // `--headless` is left out on purpose: the run must choose it by itself and say so. One second
    // at the default 60 fps gives the 60 frames expected below.
    Result r = Run({"--seconds", "1", "--save-dir", saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scene loaded: IntroCinematic (0)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("headless: ran 60 frames at 60 fps"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("running headless: a --seconds or --script run opens no window"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(saveDir + "/progress.db"));

    // 2.5 seconds at 1000 fps is 2500 frames, which covers a fractional time, the highest allowed
    // rate and the `--name=value` form.
    Result fast = Run({"--headless", "--fps=1000", "--seconds=2.5", "--save-dir=" + saveDir});
    EXPECT_EQ(fast.status, 0) << fast.err;
    EXPECT_NE(fast.err.find("headless: ran 2500 frames at 1000 fps"), std::string::npos)
        << fast.err;
    EXPECT_EQ(fast.err.find("running headless"), std::string::npos) << "asked for headless";

    // A time too short for a frame still runs one.
    Result tiny = Run({"--seconds", "1e-11", "--save-dir", saveDir});
    EXPECT_EQ(tiny.status, 0) << tiny.err;
    EXPECT_NE(tiny.err.find("headless: ran 1 frames at 60 fps"), std::string::npos) << tiny.err;
}

TEST_F(BinaryTest, SigtermEndsAnEndlessRunCleanly) {
    RunningGame game(saveDir);
    // The first scene's log line comes after the signal handlers are in place.
    ASSERT_TRUE(game.WaitFor("scene loaded:")) << game.log();
    const int status = game.Stop();
    // -1 here means the default action of SIGTERM killed the game, while 0 means its handler let
    // the loop finish and exit.
    ASSERT_NE(status, -1) << "killed by the signal instead of stopping: " << game.log();
    EXPECT_EQ(status, 0);
    EXPECT_NE(game.log().find("headless: stopped after"), std::string::npos) << game.log();
}

TEST_F(BinaryTest, ScenarioFileAgainstTheRealBuildList) {
    Result r = Run({"--script", Scenario("main_menu.scenario"), "--save-dir", saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    // The scenario's own output is on stdout, while log lines and errors go to stderr.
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
    // A separate process does the reading, so the values must have reached the disk. The exact
    // match on stdout also shows that the store holds these two entries and nothing else.
    Result r = Run({"--script=" + read, "--save-dir=" + saveDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "store: 2 entries\n  \"coins\" = 10\n  \"who\" = \"Al B\"\n");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(BinaryTest, SettingsAreKeptAcrossRunsAndADamagedOneFallsBackWithOneLine) {
    // The first run sets them in the menu's settings panel, as a player would.
    const std::string set = WriteScenario("set.scenario", R"(load MainMenu
frames 1
press Menu/Settings
slide Menu/SettingsPanel/MouseSensitivity 2
slide Menu/SettingsPanel/MasterVolume 0.5
press Menu/SettingsPanel/InvertYOn
press Menu/SettingsPanel/FullScreen
press Menu/SettingsPanel/QuickStartOn
press Menu/SettingsPanel/MusicOff
)");
    Result first = Run({"--script", set, "--save-dir", saveDir});
    ASSERT_EQ(first.status, 0) << first.err;

    // The second run starts with them: the panel shows what was stored, and nothing is damaged.
    const std::string check = WriteScenario("check.scenario", R"(load MainMenu
frames 1
press Menu/Settings
frames 1
expect-text Menu/SettingsPanel/MouseSensitivityValue 2.00x
expect-text Menu/SettingsPanel/MasterVolumeValue 50%
expect-active Menu/SettingsPanel/InvertYOn/Chosen true
expect-active Menu/SettingsPanel/FullScreen/Chosen true
expect-active Menu/SettingsPanel/QuickStartOn/Chosen true
expect-active Menu/SettingsPanel/MusicOff/Chosen true
expect-int SettingsMouseSensitivity 200
expect-string SettingsInvertY true
)");
    // The slider value 2 is stored as the whole number 200 and shown as "2.00x"; the check
    // scenario looks at both the panel and the store.
    Result second = Run({"--script", check, "--save-dir", saveDir});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err.find("settings:"), std::string::npos) << second.err;

    // Damaged values (out of range, of the other kind, a flag of another word) read as their
    // defaults at the next start, each with one line however often it is read.
    const std::string damage =
        WriteScenario("damage.scenario", R"(set-int SettingsMouseSensitivity 9999
set-string SettingsMasterVolume loud
set-string SettingsInvertY yes
set-int SettingsFullScreen 1
)");
    // Four settings are damaged and QuickStartOn is left alone. The next scenario expects it still
    // chosen, so one bad value must not reset the others.
    ASSERT_EQ(Run({"--script", damage, "--save-dir", saveDir}).status, 0);
    const std::string defaults = WriteScenario("defaults.scenario", R"(load MainMenu
frames 1
press Menu/Settings
frames 1
expect-text Menu/SettingsPanel/MouseSensitivityValue 1.00x
expect-text Menu/SettingsPanel/MasterVolumeValue 100%
expect-active Menu/SettingsPanel/InvertYOff/Chosen true
expect-active Menu/SettingsPanel/Windowed/Chosen true
expect-active Menu/SettingsPanel/QuickStartOn/Chosen true
load MainMenu
frames 2
)");
    // The scenario loads MainMenu twice so the settings are read again, which gives a repeated
    // warning the chance to appear. Status 0 shows that damaged settings do not fail a run.
    Result third = Run({"--script", defaults, "--save-dir", saveDir});
    EXPECT_EQ(third.status, 0) << third.err;
    for (const char* line :
         {"settings: \"SettingsMouseSensitivity\" holds 9999, outside 25..400; using the default "
          "100",
          "settings: \"SettingsMasterVolume\" holds the text \"loud\", not a whole number; using "
          "the default 100",
          "settings: \"SettingsInvertY\" holds \"yes\", neither \"true\" nor \"false\"; using the "
          "default false",
          "settings: \"SettingsFullScreen\" holds the number 1, not \"true\" or \"false\"; using "
          "the default false"})
        EXPECT_EQ(Count(third.err, line), 1u) << line << "\n" << third.err;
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
         "line 3: wait needs a number of seconds from 0 to 86400 (one game day), got "
         "\"a-while\"\n"},
    };
    for (const auto& c : cases) {
        Result r = Run({"--script", WriteScenario("case.scenario", c.text), "--save-dir", saveDir,
                        "--seed", "5"});
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        // Only the end is compared, because scenes loaded before the failing line leave their own
        // log lines in front of it.
        EXPECT_TRUE(r.err.ends_with(c.errLine)) << c.name << "\n" << r.err;
    }
    // The malformed case sets `ran` on its first line, before the bad third one. Reading 0 from
    // the same save folder shows that the script is checked whole before any line runs; a key
    // never set reads as 0.
    Result ran = Run(
        {"--script", WriteScenario("ran.scenario", "expect-int ran 0\n"), "--save-dir", saveDir});
    EXPECT_EQ(ran.status, 0) << "the malformed script ran its first line: " << ran.err;

    // A new folder name is needed, since the cases above have already created saveDir.
    const std::string otherSave = (dir / "untouched").string();
    const std::string nope = (dir / "nope.scenario").string();
    Result missing = Run({"--script", nope, "--save-dir", otherSave});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "deerhunt: cannot read scenario " + nope + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(otherSave)) << "an unreadable scenario must not touch the save folder";
}

TEST_F(BinaryTest, ASecondGameOnAHeldSaveFolderExitsThreeChangingNothing) {
    const std::string write = WriteScenario("write.scenario", "set-int coins 10\n");
    // Stores 10 first, so the last check can tell an untouched value from the 20 the refused
    // scenario would write.
    ASSERT_EQ(Run({"--script", write, "--save-dir", saveDir}).status, 0);
    const std::string line = "deerhunt: the save folder " + saveDir +
                             " is in use by another copy of the game; close it and try again\n";
    const std::string overwrite = WriteScenario("overwrite.scenario", "set-int coins 20\n");

    struct Case {
        std::string name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"scenario", {"--script", overwrite, "--save-dir", saveDir}},
        {"timed run", {"--seconds", "1", "--save-dir", saveDir}},
    };
    {
        SCOPED_TRACE("held by a running game");
        RunningGame first(saveDir);
        // Waiting for the first scene makes sure the game has started up and holds the folder
        // before the others try it.
        ASSERT_TRUE(first.WaitFor("scene loaded:"));
        // Taken with the first game already running, so what it wrote at startup is not blamed on
        // the refused runs.
        const auto before = Snapshot(saveDir);
        for (const auto& c : cases) {
            Result r = Run(c.args);
            EXPECT_EQ(r.status, 3) << c.name;
            EXPECT_EQ(r.err, line) << c.name;
            EXPECT_EQ(r.out, "") << c.name;
        }
        EXPECT_EQ(Snapshot(saveDir), before);
        EXPECT_EQ(first.Stop(), 0) << "the first game carries on and ends cleanly";
    }
    {
        SCOPED_TRACE("held by another process's lock");
        // This time the test process holds the lock and no game is running, so the refusal must
        // come from the lock itself. The first game was stopped above, or this could not succeed.
        progress::SaveLock lock = progress::SaveLock::Acquire(saveDir);
        ASSERT_TRUE(lock.held());
        const auto before = Snapshot(saveDir);
        for (const auto& c : cases) {
            Result r = Run(c.args);
            EXPECT_EQ(r.status, 3) << c.name;
            EXPECT_EQ(r.err, line) << c.name;
        }
        EXPECT_EQ(Snapshot(saveDir), before);
    }
    const std::string read = WriteScenario("read.scenario", "expect-int coins 10\n");
    // The block above has ended and with it the lock's lifetime, so this run is expected to get
    // the folder and find the original 10.
    Result r = Run({"--script", read, "--save-dir", saveDir});
    EXPECT_EQ(r.status, 0) << "the refused runs wrote nothing: " << r.err;
}

TEST_F(BinaryTest, TwoGamesStartedAtOnceOnAFreshFolderNeverLoseAWin) {
    constexpr int kRounds = 8;
    // Which process gets the folder first is up to the scheduler, so the race is repeated, each
    // round on a folder that does not exist yet.
    for (int round = 0; round < kRounds; ++round) {
        const std::string save = (dir / ("fresh" + std::to_string(round))).string();
        const pid_t a = Start(
            {"--script", WriteScenario("a.scenario", "set-int a 1\n"), "--save-dir", save}, "a");
        const pid_t b = Start(
            {"--script", WriteScenario("b.scenario", "set-int b 1\n"), "--save-dir", save}, "b");
        // Both processes are started before either is waited for, so that they can overlap. The
        // separate tags keep their output files apart.
        const Result ra = Wait(a, "a"), rb = Wait(b, "b");
        for (const auto& [name, r] : {std::pair{"a", ra}, std::pair{"b", rb}}) {
            // Both may succeed when one finishes before the other tries the folder; a loser must
            // be refused with 3. A crash gives -1 and fails here.
            EXPECT_TRUE(r.status == 0 || r.status == 3)
                << "round " << round << " game " << name << ": " << r.status << "\n"
                << r.err;
            if (r.status == 3) {
                EXPECT_NE(r.err.find("is in use by another copy"), std::string::npos);
            }
        }
        // Each game that ran has its win in the store, and no file was moved aside.
        const std::string check = WriteScenario(
            "check.scenario", std::string("expect-int a ") + (ra.status == 0 ? "1" : "0") +
                                  "\nexpect-int b " + (rb.status == 0 ? "1" : "0") + "\n");
        // The expected values follow the statuses: if a exited 0 and b exited 3, the script holds
        // "expect-int a 1" and "expect-int b 0". A game that reported success but lost its write
        // fails this, and so does a refused one that wrote.
        Result c = Run({"--script", check, "--save-dir", save});
        EXPECT_EQ(c.status, 0) << "round " << round << ": " << c.err;
        for (const auto& e : fs::directory_iterator(save))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos)
                << "round " << round;
    }
}

TEST_F(BinaryTest, OversizedOrMalformedScenariosExitTwoAndCreateNoSaveFolder) {
    const std::string big = (dir / "big.scenario").string();
    {
        std::ofstream out(big, std::ios::binary);
        const std::string comment = "# " + std::string(1000, 'x') + "\n";
        // Each comment line is 1003 bytes and the loop runs while n is at most 16777216, so it
        // writes 16728 lines, 16778184 bytes in all, just over the limit. The enclosing block
        // closes the file before it is used.
        for (std::size_t n = 0; n <= (16u << 20); n += comment.size()) out << comment;
    }
    struct Case {
        std::string name;
        std::string file;
        std::string err;
    };
    // /dev/zero has no end, so the reader must stop at the limit by itself. The long line is one
    // '#' plus 1048576 characters, hence 1048577 without its newline, and the limit holds even for
    // a comment. Its valid first line must have no effect either.
    const std::vector<Case> cases = {
        {"endless input", "/dev/zero",
         "deerhunt: cannot read scenario /dev/zero: it is over the limit of 16 MiB (16777216 "
         "bytes)\n"},
        {"file over 16 MiB", big,
         "deerhunt: cannot read scenario " + big +
             ": it is over the limit of 16 MiB (16777216 bytes)\n"},
        {"line over 1 MiB",
         WriteScenario("long.scenario", "set-int a 1\n#" + std::string(1 << 20, 'x') + "\n"),
         "line 2: the line is 1048577 bytes long, over the limit of 1 MiB (1048576 bytes)\n"},
        {"wait over one game day", WriteScenario("day.scenario", "wait 90000\n"),
         "line 1: wait needs a number of seconds from 0 to 86400 (one game day), got "
         "\"90000\"\n"},
        {"frames over ten million", WriteScenario("frames.scenario", "frames 99999999\n"),
         "line 1: frames needs a whole number from 0 to 10000000, got \"99999999\"\n"},
        {"bad argument of a mission command", WriteScenario("scope.scenario", "scope sideways\n"),
         "line 1: scope needs on or off, got \"sideways\"\n"},
    };
    for (const auto& c : cases) {
        Result r = Run({"--script", c.file, "--save-dir", saveDir});
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.name;
        // The cases share one save folder path, so it has to be absent after every one of them,
        // which means the script is checked before the store is opened.
        EXPECT_FALSE(fs::exists(saveDir)) << c.name << ": the save folder was created";
    }
}

}  // namespace
