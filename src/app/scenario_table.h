#pragma once
// The scenario runner's table of commands, shared by the runner (scenario.cpp) and the built-in
// commands (scenario_commands.cpp). Other code adds commands with ScenarioRunner::AddCommand.
#include <functional>
#include <map>
#include <string>

#include "app/scenario.h"

namespace app::detail {

// A command: how many words it takes, what it does, and what it checks before anything runs.
struct Command {
    int minArgs = 0;
    int maxArgs = 0;
    ScenarioRunner::Handler handler;
    ScenarioRunner::Checker check;
};

using Registry = std::map<std::string, Command, std::less<>>;

// Puts the built-in commands into `r`.
void AddBuiltins(Registry& r);

}  // namespace app::detail
