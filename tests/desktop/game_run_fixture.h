#pragma once
// A fixture for tests that run the built game as a player would, on a scenario of their own in a
// fresh temporary folder (its save folder inside), and read the PNGs its --screenshot-at shots
// write. Without an OpenGL 3.3 context the tests are skipped with a message.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "desktop_fixture.h"

namespace desktop_test {

class GameRunTest : public ::testing::Test {
protected:
    // The scenario the game runs.
    virtual const char* Scenario() const = 0;

    void SetUp() override {
        if (!SharedView()) GTEST_SKIP() << "no OpenGL 3.3 context can be made here";
        std::string pattern =
            (std::filesystem::temp_directory_path() / "deerhunt-shots-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::ofstream(dir / "run.scenario") << Scenario();
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Runs the game on the scenario with these extra words; returns the exit status.
    int Run(const std::vector<std::string>& extra) {
        // Mesa's EGL keeps 128 bytes after its context is torn down (a bare SDL program shows
        // the same), so the sanitizer build's leak check is left to the in-process tests.
        // A run that hangs is killed after two minutes and fails its test.
        std::string command =
            std::string("SDL_AUDIODRIVER=dummy LSAN_OPTIONS=detect_leaks=0 timeout -s KILL 120 '") +
            DEERHUNT_BINARY + "' --script '" + (dir / "run.scenario").string() + "' --save-dir '" +
            (dir / "save").string() + "'";
        for (const std::string& word : extra) command += " '" + word + "'";
        command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(command.c_str());
        std::stringstream s;
        s << std::ifstream(dir / "err").rdbuf();
        err = s.str();
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    desktop::Picture Load(const std::string& name) {
        std::string error;
        desktop::Picture p = desktop::ReadPng((dir / name).string(), error);
        EXPECT_EQ(error, "") << name;
        return p;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    std::string err;
};

}  // namespace desktop_test
