// deerhunt: parses the command line, starts the game and runs it headless or plays a scenario.
// The program stands above app/ (the game's runs and their policy) and desktop/ (the window),
// and hands the one the other.
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/autoplay.h"
#include "app/cli.h"
#include "app/headless.h"
#include "app/mission_commands.h"
#include "app/run_modes.h"
#include "app/scenario.h"
#include "app/state_hash.h"
#include "desktop/desktop_port.h"
#include "platform/engine/world.h"

int main(int argc, char** argv) {
    // Everything the game changes while it runs lives in this world; leaving main destroys it.
    engine::World world;
    desktop::DesktopPort desktop;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = app::ParseCommandLine(std::move(args));
    if (auto* error = std::get_if<app::CliError>(&parsed)) {
        std::cerr << error->message << '\n';
        return error->exitCode;
    }
    const app::Options& options = std::get<app::Options>(parsed);
    if (options.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << app::kVersionLine << '\n';
        return 0;
    }

    // Read and check the scenario first, so that a wrong or malformed file leaves the save
    // folder alone.
    std::optional<std::string> script;
    if (!options.script.empty()) {
        script = app::ReadScenarioFile(options.script, std::cerr);
        if (!script) return app::kScenarioMalformed;
        app::RegisterMissionCommands();
        if (app::ScenarioRunner::Check(*script, std::cerr) != app::kScenarioPassed)
            return app::kScenarioMalformed;
    }

    // A report file that cannot be written is a wrong command line: said before anything runs.
    if (options.autoplay && !options.autoplayReport.empty()) {
        if (const std::string problem = app::CheckReportFile(options.autoplayReport);
            !problem.empty()) {
            std::cerr << problem << '\n';
            return 2;
        }
    }

    // Another copy of the game owning the save folder ends this one before it changes anything.
    const app::StartResult start = app::StartUp(options);
    if (start.status == app::StartStatus::SaveFolderInUse) {
        std::cerr << engine::Printable(start.message) << '\n';
        // A player who started the game from a desktop sees why it did not open.
        if (!options.headless && !script && desktop.NoDisplayReason().empty())
            desktop.ShowErrorBox("Deer Hunt", start.message);
        return app::kExitSaveFolderInUse;
    }

    // Without a window (or while one draws offscreen for screenshots) the game runs as before.
    // A scenario in a window is given the window's frame player.
    const auto headless = [&](const app::RealFrame& realFrame) {
        int status = 0;
        if (script) {
            status = app::RunScenario(*script, {options.seed, options.fps}, std::cout, std::cerr,
                                      realFrame);
        } else {
            // The built-in player acts between frames and says when it has played enough.
            std::optional<app::Autoplay> player;
            if (options.autoplay) player.emplace(app::AutoplayOptionsFor(options));
            app::InstallStopSignals();
            status = app::RunHeadless({options.fps, options.seconds, [&player] {
                                           return app::StopSignalled() ||
                                                  (player && player->BeforeFrame());
                                       }});
            app::RestoreStopSignals();
            if (player) player->Finish(std::cout, app::SaveFilePath(options));
        }
        return status;
    };
    const int status = app::RunGame(options, headless, desktop);
    if (options.printStateHash && status != app::kExitNoWindow)
        std::cout << app::StateHashLine() << '\n' << std::flush;
    app::ShutDown();
    return status;
}
