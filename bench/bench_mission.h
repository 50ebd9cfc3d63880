#pragma once
// Loads one mission scene for a benchmark on a fresh memory store, runs its first frame and stops
// its own spawning and clock, so the benchmark can place the deer it measures. The missions of a
// benchmark program live in one world that lasts as long as the program, so that an offscreen
// view opened on it (with its sound output) serves every mission loaded.
#include <memory>

#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "scenes/mission_scene.h"

namespace bench {

// The benchmark program's world, made on first use.
inline engine::World& BenchWorld() {
    static engine::World world;
    return world;
}

inline void LoadBenchMission(const scenes::WorldSettings& world, float frameSeconds) {
    BenchWorld();
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    engine::Random::InitState(7);

    engine::SceneManager::SetBuildList({scenes::MissionSceneEntry(world)});
    engine::SceneManager::LoadScene(world.buildIndex);
    engine::Engine::ApplySceneLoadNow();
    MissionManager::Instance()->gameOver = true;  // the benchmark places its own deer
    engine::Engine::Step(frameSeconds);
    MissionManager::Instance()->gameOver = true;  // and holds the clock
}

}  // namespace bench
