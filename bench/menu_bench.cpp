// The main menu: loading it (building its objects and running its first frame), one idle frame
// of it on the in-memory store and on the SQLite file store (the music-off switch reads the store
// every frame), and a click on its top-most button.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/progress_store/sqlite_store.h"
#include "scenes/build_list.h"
#include "scenes/menu_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Sets up the world the benchmark has just made.
void Fresh() {
    engine::Log::SetEcho(false);
    scenes::Install();
}

void LoadMenu() {
    engine::SceneManager::LoadScene(scenes::kMenuIndex);
    engine::Engine::ApplySceneLoadNow();
    engine::Engine::Step(kFrame);
}

void BM_LoadMenu(benchmark::State& state) {
    engine::World world;
    Fresh();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    for (auto _ : state) {
        LoadMenu();
        engine::Log::Clear();
    }
    state.counters["objects"] = static_cast<double>(engine::Engine::ObjectCount());
}
BENCHMARK(BM_LoadMenu)->Unit(benchmark::kMicrosecond);

void MenuFrames(benchmark::State& state) {
    LoadMenu();
    for (auto _ : state) engine::Engine::Step(kFrame);
}

void BM_MenuFrameMemoryStore(benchmark::State& state) {
    engine::World world;
    Fresh();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    MenuFrames(state);
}
BENCHMARK(BM_MenuFrameMemoryStore)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameSqliteStore(benchmark::State& state) {
    engine::World world;
    Fresh();
    std::string dir = (std::filesystem::temp_directory_path() / "deerhunt-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    progress::Prefs::Use(progress::SqliteStore::Open(dir));
    MenuFrames(state);
    progress::Prefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuFrameSqliteStore)->Unit(benchmark::kMicrosecond);

// The hit test of a click on the main screen: the top-most pressable button under the point.
void BM_MenuButtonAt(benchmark::State& state) {
    engine::World world;
    Fresh();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    LoadMenu();
    const engine::Rect r = scenes::WorldEntryRect(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ui::ButtonAt(r.x + r.width / 2, r.y + r.height / 2));
}
BENCHMARK(BM_MenuButtonAt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
