#pragma once
// The game as a fresh run finds it, for tests that play scenes in process: the test's own world
// (no objects, normal time, an empty memory store, no remembered instances, default menu
// settings and advert services) with a quiet log, the game's build list and the scenario
// commands.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "app/mission_commands.h"
#include "app/scenario.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "scenes/build_list.h"

namespace app_test {

// Sets up the world just made as a game that starts: a quiet log, the build list installed and
// the scenario commands registered.
inline void FreshGame() {
    engine::Log::SetEcho(false);
    scenes::Install();
    app::RegisterMissionCommands();
}

// A test that plays the game in process: a fresh game in each case's world, and scenario texts or
// files from tests/scenarios run with their output kept.
class GameTest : public ::testing::Test {
protected:
    // A world of its own, set up as a game that starts.
    void SetUp() override {
        world_.emplace();
        FreshGame();
    }

    int Run(const std::string& text) {
        out.str("");
        err.str("");
        return app::ScenarioRunner::Run(text, {}, out, err);
    }
    int RunFile(const std::string& name) {
        out.str("");
        err.str("");
        return app::RunScenarioFile(std::string(DEERHUNT_SOURCE_DIR) + "/tests/scenarios/" + name,
                                    {}, out, err);
    }

    std::optional<engine::World> world_;
    std::ostringstream out, err;
};

}  // namespace app_test
