#include "desktop/desktop_run.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "app/autoplay.h"
#include "app/headless.h"
#include "app/scenario.h"
#include "desktop/advert_overlay.h"
#include "desktop/display.h"
#include "desktop/front_end.h"
#include "menu/player_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace desktop {

namespace {

// A scenario played in a window: its frames are the window's, on the real clock, and what the
// player does in the window counts as well.
int RunScenarioInWindow(const std::function<int(const app::RealFrame&)>& run) {
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        engine::Log::Debug("running headless: " + reason);
        return run({});
    }
    FrontEnd window;
    if (!window.Open({WindowMode::Windowed, 1280, 720, true})) {
        engine::Log::Debug("running headless: the window cannot be opened");
        return run({});
    }
    engine::Log::Debug("desktop: the scenario runs in the window on the real clock");
    app::InstallStopSignals();
    const int status = run([&window]() -> double {
        if (app::StopSignalled()) return -1;
        return window.PlayFrame();
    });
    app::RestoreStopSignals();
    return status;
}

}  // namespace

int RunWithScreenshots(const std::vector<app::Screenshot>& shots,
                       const std::function<int()>& body) {
    FrontEnd view;
    if (!view.Open({WindowMode::Offscreen, 1280, 720, false})) {
        engine::Log::Error("desktop: no offscreen view, no screenshot is taken");
        const int status = body();
        return status != 0 ? status : 1;
    }
    std::vector<app::Screenshot> pending = shots;
    std::sort(pending.begin(), pending.end(),
              [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    bool failed = false;
    engine::Engine::SetFrameEndHook([&] {
        view.AfterStep();  // the shot effects follow every frame, drawn or not
        const double now = engine::Time::realtimeSinceStartup();
        if (pending.empty() || pending.front().seconds > now + 1e-9) return;
        view.Draw();
        const Picture picture = view.ReadPixels();
        while (!pending.empty() && pending.front().seconds <= now + 1e-9) {
            const app::Screenshot shot = pending.front();
            pending.erase(pending.begin());
            std::string error;
            if (WritePng(shot.file, picture, error)) {
                engine::Log::Debug("desktop: screenshot at " +
                                   app::scenario_args::Number(shot.seconds) + " s written to " +
                                   shot.file);
            } else {
                engine::Log::Error("desktop: screenshot at " +
                                   app::scenario_args::Number(shot.seconds) +
                                   " s not written: " + error);
                failed = true;
            }
        }
        view.Present();
    });
    const int status = body();
    engine::Engine::SetFrameEndHook({});
    for (const app::Screenshot& shot : pending) {
        engine::Log::Error("desktop: screenshot at " + app::scenario_args::Number(shot.seconds) +
                           " s not taken: the run ended at " +
                           app::scenario_args::Number(engine::Time::realtimeSinceStartup()) + " s");
        failed = true;
    }
    return status != 0 ? status : (failed ? 1 : 0);
}

int RunGame(const app::Options& options, const std::function<int(const app::RealFrame&)>& run) {
    const auto headless = [&run] { return run({}); };
    const bool timed = options.seconds.has_value() || !options.script.empty();
    if (!options.screenshots.empty()) return RunWithScreenshots(options.screenshots, headless);
    if (options.headless) return headless();
    if (!options.script.empty() && options.windowed) return RunScenarioInWindow(run);
    if (timed) {
        engine::Log::Info("running headless: a --seconds or --script run opens no window");
        return headless();
    }
    // No display at all, and no window asked for by name: the game runs headless, saying why.
    if (const std::string reason = NoDisplayReason(); !reason.empty() && !options.windowModeGiven) {
        engine::Log::Info("running headless: " + reason);
        return headless();
    }
    // A window is wanted: without one the game ends, saying why, rather than play on where
    // nobody sees it (headless runs are asked for with --headless). --windowed or --fullscreen
    // decides the mode for this run; without either the player's setting does.
    const bool whole =
        options.windowModeGiven ? options.fullscreen : settings::Get(settings::kFullScreen);
    FrontEnd window;
    if (!window.Open({whole ? WindowMode::Fullscreen : WindowMode::Windowed, 1280, 720, true})) {
        std::cerr << window.failure() << '\n';
        if (window.failedOnADisplay())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kAppName, window.failure().c_str(),
                                     nullptr);
        return app::kExitNoWindow;
    }
    // With --autoplay the built-in player acts between frames, as in a headless run; a
    // full-screen advert it closes with the advert's close button once that is offered.
    std::optional<app::Autoplay> player;
    if (options.autoplay) player.emplace(app::AutoplayOptionsFor(options));
    const auto betweenFrames = [&player] {
        if (app::StopSignalled()) return true;
        if (!player) return false;
        if (AdvertOverlay::Shown()) {
            if (AdvertOverlay::CloseOffered()) {
                const engine::Rect close = AdvertOverlay::kCloseRect;
                engine::Log::Debug("autoplay: closing the advert");
                AdvertOverlay::Click(close.x + close.width / 2, close.y + close.height / 2);
            }
            return false;
        }
        return player->BeforeFrame();
    };
    // Ctrl-C, SIGTERM and closing the window all end the game the same way, between two frames.
    app::InstallStopSignals();
    const int status = window.Run(betweenFrames);
    app::RestoreStopSignals();
    if (player) player->Finish(std::cout, app::SaveFilePath(options));
    return status;
}

}  // namespace desktop
