#pragma once
// Loads one mission scene for a benchmark on a fresh memory store, runs its first frame and stops
// its own spawning and clock, so the benchmark can place the deer it measures. The missions of a
// benchmark program are loaded into its one world (bench_world.h), started afresh each time.
#include <memory>

#include "bench_world.h"
#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "scenes/mission_scene.h"

namespace bench {

// Starts the benchmark program's world afresh: no objects, normal time, a quiet empty log, an
// empty memory store, seed 7.
inline void FreshBenchGame() {
    BenchWorld();
    engine::Engine::Reset();
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    engine::Random::InitState(7);
}

inline void LoadBenchMission(const scenes::WorldSettings& world, float frameSeconds) {
    FreshBenchGame();

    engine::SceneManager::SetBuildList({scenes::MissionSceneEntry(world)});
    engine::SceneManager::LoadScene(world.buildIndex);
    engine::Engine::ApplySceneLoadNow();
    MissionManager::Instance()->gameOver = true;  // the benchmark places its own deer
    engine::Engine::Step(frameSeconds);
    MissionManager::Instance()->gameOver = true;  // and holds the clock
}

}  // namespace bench
