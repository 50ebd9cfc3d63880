#include "app/run_modes.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "app/autoplay.h"
#include "app/headless.h"
#include "app/scenario.h"
#include "game/player_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace app {

namespace {

// A view where only whether it opened counts: the runs that ask go on without one.
std::unique_ptr<GameView> TryOpen(FrontEndPort& desktop, ViewMode mode, bool sound) {
    std::string failure;
    bool onADisplay = false;
    return desktop.Open(mode, sound, failure, onADisplay);
}

// A scenario played in a window: its frames are the window's, on the real clock, and what the
// player does in the window counts as well.
int RunScenarioInWindow(const std::function<int(const RealFrame&)>& run, FrontEndPort& desktop) {
    if (const std::string reason = desktop.NoDisplayReason(); !reason.empty()) {
        engine::Log::Debug("running headless: " + reason);
        return run({});
    }
    const std::unique_ptr<GameView> window = TryOpen(desktop, ViewMode::Windowed, true);
    if (!window) {
        engine::Log::Debug("running headless: the window cannot be opened");
        return run({});
    }
    engine::Log::Debug("desktop: the scenario runs in the window on the real clock");
    InstallStopSignals();
    const int status = run([&window]() -> double {
        if (StopSignalled()) return -1;
        return window->PlayFrame();
    });
    RestoreStopSignals();
    return status;
}

}  // namespace

int RunWithScreenshots(const std::vector<Screenshot>& shots, const std::function<int()>& body,
                       FrontEndPort& desktop) {
    const std::unique_ptr<GameView> view = TryOpen(desktop, ViewMode::Offscreen, false);
    if (!view) {
        engine::Log::Error("desktop: no offscreen view, no screenshot is taken");
        const int status = body();
        return status != 0 ? status : 1;
    }
    std::vector<Screenshot> pending = shots;
    std::sort(pending.begin(), pending.end(),
              [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    bool failed = false;
    engine::Engine::SetFrameEndHook([&] {
        view->AfterStep();  // the shot effects follow every frame, drawn or not
        const double now = engine::Time::realtimeSinceStartup();
        if (pending.empty() || pending.front().seconds > now + 1e-9) return;
        view->Draw();
        while (!pending.empty() && pending.front().seconds <= now + 1e-9) {
            const Screenshot shot = pending.front();
            pending.erase(pending.begin());
            std::string error;
            if (view->WritePicture(shot.file, error)) {
                engine::Log::Debug("desktop: screenshot at " + scenario_args::Number(shot.seconds) +
                                   " s written to " + shot.file);
            } else {
                engine::Log::Error("desktop: screenshot at " + scenario_args::Number(shot.seconds) +
                                   " s not written: " + error);
                failed = true;
            }
        }
        view->Present();
    });
    const int status = body();
    engine::Engine::SetFrameEndHook({});
    for (const Screenshot& shot : pending) {
        engine::Log::Error("desktop: screenshot at " + scenario_args::Number(shot.seconds) +
                           " s not taken: the run ended at " +
                           scenario_args::Number(engine::Time::realtimeSinceStartup()) + " s");
        failed = true;
    }
    return status != 0 ? status : (failed ? 1 : 0);
}

int RunGame(const Options& options, const std::function<int(const RealFrame&)>& run,
            FrontEndPort& desktop) {
    const auto headless = [&run] { return run({}); };
    const bool timed = options.seconds.has_value() || !options.script.empty();
    if (!options.screenshots.empty())
        return RunWithScreenshots(options.screenshots, headless, desktop);
    if (options.headless) return headless();
    if (!options.script.empty() && options.windowed) return RunScenarioInWindow(run, desktop);
    if (timed) {
        engine::Log::Info("running headless: a --seconds or --script run opens no window");
        return headless();
    }
    // No display at all, and no window asked for by name: the game runs headless, saying why.
    if (const std::string reason = desktop.NoDisplayReason();
        !reason.empty() && !options.windowModeGiven) {
        engine::Log::Info("running headless: " + reason);
        return headless();
    }
    // A window is wanted: without one the game ends, saying why, rather than play on where
    // nobody sees it (headless runs are asked for with --headless). --windowed or --fullscreen
    // decides the mode for this run; without either the player's setting does.
    const bool whole =
        options.windowModeGiven ? options.fullscreen : settings::Get(settings::kFullScreen);
    std::string failure;
    bool onADisplay = false;
    const std::unique_ptr<GameView> window =
        desktop.Open(whole ? ViewMode::Fullscreen : ViewMode::Windowed, true, failure, onADisplay);
    if (!window) {
        std::cerr << failure << '\n';
        if (onADisplay) desktop.ShowWindowFailure(failure);
        return kExitNoWindow;
    }
    // With --autoplay the built-in player acts between frames, as in a headless run; a
    // full-screen advert it closes with the advert's close button once that is offered.
    std::optional<Autoplay> player;
    if (options.autoplay) player.emplace(AutoplayOptionsFor(options));
    const auto betweenFrames = [&player, &desktop] {
        if (StopSignalled()) return true;
        if (!player) return false;
        if (desktop.AdvertShown()) {
            if (desktop.AdvertCloseOffered()) {
                engine::Log::Debug("autoplay: closing the advert");
                desktop.CloseAdvert();
            }
            return false;
        }
        return player->BeforeFrame();
    };
    // Ctrl-C, SIGTERM and closing the window all end the game the same way, between two frames.
    InstallStopSignals();
    const int status = window->Run(betweenFrames);
    RestoreStopSignals();
    if (player) player->Finish(std::cout, SaveFilePath(options));
    return status;
}

}  // namespace app
