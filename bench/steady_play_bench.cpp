// Headless steady play: mission 10 of "Big Buck 1" (fifteen deer) as the game plays it, its
// clock running and its deer wandering, timed frame by frame once all fifteen are out. Reported
// as game seconds played per second of the machine ("x_real_time").
#include <benchmark/benchmark.h>

#include <memory>

#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "scenes/build_list.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

void BM_SteadyPlay(benchmark::State& state) {
    engine::World world;
    engine::Log::SetEcho(false);
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    scenes::Install();
    engine::Random::InitState(1);
    progress::Prefs::SetInt("NextMissionNum", 10);
    engine::SceneManager::LoadScene(scenes::WorldOne().buildIndex);
    engine::Engine::ApplySceneLoadNow();
    // All fifteen deer are out within 70 seconds.
    for (int i = 0; i < 75 * 60; ++i) engine::Engine::Step(kFrame);
    MissionManager* mission = MissionManager::Instance();
    for (auto _ : state) {
        engine::Engine::Step(kFrame);
        // The clock never runs out: the mission plays on.
        if (mission->missionTime < 60) mission->missionTime += 200;
    }
    state.counters["deer"] = static_cast<double>(mission->enemies.size());
    state.counters["x_real_time"] =
        benchmark::Counter(kFrame, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SteadyPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
