#pragma once
// The command line of `deerhunt`: what the options are and how a list of words becomes them.
// Parsing is a pure function so that it can be tested without starting processes.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/log.h"

// The build gives the project's version (CMakeLists.txt, project(VERSION ...)).
#ifndef DEERHUNT_VERSION
#define DEERHUNT_VERSION "0.0.0"
#endif

namespace app {

inline constexpr const char* kVersionLine = "deerhunt " DEERHUNT_VERSION;

// --screenshot-at SECONDS FILE: what the window shows at that time of the run, as PNG.
struct Screenshot {
    double seconds = 0;
    std::string file;
};

struct Options {
    bool help = false;        // --help: print the usage and stop
    bool version = false;     // --version: print kVersionLine and stop
    bool headless = false;    // --headless: no window even when there is a display
    bool fullscreen = false;  // --fullscreen (else --windowed, the default: 1280x720, resizable)
    // --windowed or --fullscreen was given (the last one counts for this run); without either
    // the window opens as the player's full-screen setting says.
    bool windowModeGiven = false;
    bool windowed = false;    // --windowed was the last display mode given (a --script then
                              // runs in the window on the real clock)
    std::uint32_t seed = 1;
    int fps = 60;
    std::string saveDir;                  // empty: progress::DefaultSaveDir()
    std::optional<double> seconds;        // absent: run until stopped
    std::string script;                   // empty: no scenario
    std::vector<Screenshot> screenshots;  // taken offscreen during --script or --seconds
    std::string rateSwitchUrl;            // the rating bridge's switch address; empty: no request
    std::string rateDocUrl;               // the reward panel's switch document; empty: no request
    bool autoplay = false;                // --autoplay: the built-in player plays the game
    std::optional<int> autoplayMissions;  // --autoplay-missions N: stop after N missions ended
    // --autoplay-skill: novice, average or expert.
    std::string autoplaySkill = "average";
    // --autoplay-report FILE.csv: one row per mission that ends; empty: no report.
    std::string autoplayReport;
    // --print-state-hash: print the state's hash (app/state_hash.h) when the run ends.
    bool printStateHash = false;
    // --log-level LEVEL (-v: debug): the least severe log lines echoed to stderr; absent: warn
    // on a terminal, debug when stderr is a file or a pipe.
    std::optional<engine::LogStream> logLevel;
};

// A command line that cannot be run: `message` is one line for stderr, `exitCode` the status.
struct CliError {
    std::string message;
    int exitCode = 2;
};

// Parses the words after the program name. `--opt value` and `--opt=value` both work; a later
// option overrides an earlier one. `--help` and `--version` (`-h`, `-V`) take effect where they
// stand, so the words after them are not looked at. `-v` is `--log-level debug`.
std::variant<Options, CliError> ParseCommandLine(std::vector<std::string> args);

// The text `--help` prints.
std::string Usage();

}  // namespace app
