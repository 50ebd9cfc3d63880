#pragma once
// The built game and an X server as child processes, for the tests of what the game does at its
// edges: no display, a display that goes away, a terminal. Children run under `timeout`, so a
// game that would hang is killed and its test fails instead of waiting for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace game_test {

// The environment of this process with `changes` made: a name with a value sets it, one with
// none removes it.
inline std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

inline std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (auto& w : words) out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// The game, started with `args` and the environment changes, its stderr read through a pipe
// or, with `terminal`, a pseudo-terminal (as a player's shell gives it).
class GameProcess {
public:
    static constexpr const char* kLimitSeconds = "60";  // then `timeout` kills it

    GameProcess(std::vector<std::string> args,
                const std::map<std::string, std::optional<std::string>>& env = {},
                bool terminal = false) {
        args.insert(args.begin(), {"timeout", "-s", "KILL", kLimitSeconds, DEERHUNT_BINARY});
        std::vector<std::string> environment = Environment(env);
        int fds[2];
        if (terminal ? openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr) != 0
                     : pipe2(fds, O_CLOEXEC) != 0)
            return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        auto argv = Pointers(args);
        auto envp = Pointers(environment);
        if (posix_spawnp(&pid_, "timeout", &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        err_ = fds[0];
    }
    ~GameProcess() { Wait(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads its stderr until `text` shows; false when it ended first (a terminal's reader gets
    // EIO once the game has closed its side).
    bool WaitFor(const std::string& text) {
        char buf[4096];
        while (err_ >= 0 && log_.find(text) == std::string::npos) {
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            log_.append(buf, static_cast<std::size_t>(n));
        }
        return log_.find(text) != std::string::npos;
    }

    // Reads its stderr to the end and waits for it: its exit status, or 128 + the signal that
    // ended it (137 when `timeout` had to kill it).
    int Wait() {
        if (pid_ <= 0) return status_;
        WaitFor(std::string("\x01never"));
        close(err_);
        err_ = -1;
        int raw = 0;
        waitpid(pid_, &raw, 0);
        pid_ = -1;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }

    const std::string& log() const { return log_; }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    int status_ = -1;
    std::string log_;
};

// An X server of its own (Xvfb). The display number is chosen by the server among the free
// ones, or taken from DEERHUNT_TEST_X_DISPLAYS ("190-199") on a machine whose displays are
// shared out.
class Xvfb {
public:
    Xvfb() {
        int first = -1, last = -1;
        if (const char* range = std::getenv("DEERHUNT_TEST_X_DISPLAYS"))
            if (std::sscanf(range, "%d-%d", &first, &last) != 2) first = last = -1;
        if (first < 0) Start(-1);
        for (int n = first; n >= 0 && n <= last && !running(); ++n) Start(n);
    }
    ~Xvfb() { Stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

    // Ends the server (its clients lose their connection) and waits for it.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // Starts Xvfb on display `number` (-1: any free one); it writes the number to a pipe once
    // it takes clients.
    void Start(int number) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = {"Xvfb"};
        if (number >= 0) args.push_back(":" + std::to_string(number));
        args.insert(args.end(),
                    {"-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        auto argv = Pointers(args);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string answer;
        char c = 0;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') answer += c;
        close(fds[0]);
        if (pid > 0 && answer.empty()) {  // it could not start there
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return;
        }
        pid_ = pid;
        display_ = ":" + answer;
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace game_test
