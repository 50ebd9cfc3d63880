#include "app/headless.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>

#include "game/player_settings.h"
#include "menu/menu_settings.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/progress_store/progress_store.h"
#include "platform/web/web_request.h"
#include "scenes/build_list.h"

namespace app {
namespace {

volatile std::sig_atomic_t stopFlag = 0;

// A started game of a world: the save folder's lock, held from StartUp to ShutDown (or the end of
// the world), and whether the game runs (from a StartUp that got the folder until ShutDown).
struct Started {
    progress::SaveLock lock;
    bool running = false;
};

Started& Game() { return engine::World::Current().Get<Started>(); }
progress::SaveLock& FolderLock() { return Game().lock; }

extern "C" void OnStopSignal(int) { stopFlag = 1; }

// Shuts the current world's game down when the process exits without ShutDown (through exit,
// say, when the display goes away in the middle of a frame): the world, which main owns, is still
// there then, and the objects end and the progress is saved before the process goes. Once main's
// world is gone there is nothing left to do.
extern "C" void ShutDownAtExit() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return;
    const Started* game = world->Find<Started>();
    if (game && game->running) ShutDown();
}

// The exit hook is the process's: registered once, whichever world starts first.
void ShutDownAtProcessExit() {
    static bool registered = false;
    if (registered) return;
    registered = std::atexit(ShutDownAtExit) == 0;
}

}  // namespace

namespace {
std::string SaveFolder(const Options& options) {
    return options.saveDir.empty() ? progress::DefaultSaveDir() : options.saveDir;
}
}  // namespace

std::string SaveFilePath(const Options& options) { return SaveFolder(options) + "/progress.db"; }

StartResult StartUp(const Options& options) {
    engine::Log::SetEcho(true);
    engine::Log::SetEchoLevel(options.logLevel.value_or(
        isatty(STDERR_FILENO) ? engine::LogStream::Warn : engine::LogStream::Debug));
    const std::string dir = SaveFolder(options);
    FolderLock() = progress::SaveLock::Acquire(dir);
    if (FolderLock().state() == progress::SaveLock::State::InUse)
        return {StartStatus::SaveFolderInUse, "deerhunt: " + FolderLock().message()};
    if (!FolderLock().held())
        engine::Log::Warn("progress store: running without the save folder lock: " +
                          FolderLock().message());
    progress::Prefs::Use(progress::SqliteStore::Open(dir));
    // The player's settings, read once at start: damaged values are reported here.
    settings::CheckAll();
    scenes::Install();
    // The menu side's switch addresses, read by the bridge and menu builders.
    menu::CurrentSettings().rateSwitchUrl = options.rateSwitchUrl;
    menu::CurrentSettings().rateDocUrl = options.rateDocUrl;
    engine::Random::InitState(options.seed);
    Game().running = true;
    ShutDownAtProcessExit();
    return {};
}

void ShutDown() {
    Game().running = false;
    engine::Engine::Reset();
    progress::Prefs::Use(nullptr);
    FolderLock().Release();
}

std::int64_t FramesFor(double seconds, int fps) {
    if (!(seconds > 0) || fps <= 0) return 0;
    const double frames = std::ceil(seconds * fps - 1e-9);
    // 2^63 is exactly representable; anything from there on does not fit.
    if (!(frames < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
    return frames < 0 ? 0 : static_cast<std::int64_t>(frames);
}

int RunHeadless(const HeadlessOptions& options) {
    using engine::SceneManager;
    const int fps = options.fps > 0 ? options.fps : 60;
    const float dt = 1.0f / static_cast<float>(fps);

    bool haveFirst = false;
    for (const auto& entry : SceneManager::BuildList()) haveFirst |= entry.buildIndex == 0;
    if (!haveFirst) {
        engine::Log::Error("headless: no scene at build index 0, nothing to run");
        return 1;
    }
    SceneManager::LoadScene(0);
    engine::Engine::ApplySceneLoadNow();

    // A time too short for a whole frame (1e-11 s) still runs one: the run was asked for.
    const std::int64_t limit =
        options.seconds ? std::max<std::int64_t>(1, FramesFor(*options.seconds, fps)) : -1;
    std::int64_t frames = 0;
    while (limit < 0 || frames < limit) {
        if (options.stopRequested && options.stopRequested()) {
            engine::Log::Info("headless: stopped after " + std::to_string(frames) + " frames");
            return 0;
        }
        if (engine::Application::quitRequested()) {
            engine::Log::Debug("headless: the player quit after " + std::to_string(frames) +
                               " frames");
            return 0;
        }
        // The simulated clock stands still while a web request is in flight.
        engine::WebRequest::FinishPending();
        engine::Engine::Step(dt);
        ++frames;
        if (limit < 0 && !SceneManager::GetActiveScene().IsValid() &&
            !SceneManager::LoadPending()) {
            engine::Log::Info("headless: no scene left after " + std::to_string(frames) +
                              " frames");
            return 0;
        }
    }
    engine::Log::Info("headless: ran " + std::to_string(frames) + " frames at " +
                      std::to_string(fps) + " fps");
    return 0;
}

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void RestoreStopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool StopSignalled() { return stopFlag != 0; }

void ClearStopSignal() { stopFlag = 0; }

}  // namespace app
