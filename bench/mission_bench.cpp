// One frame of a mission with 15, 1,000 and 10,000 deer wandering over a large terrain.
//
// The scene is a mission scene from the game's own builder, stretched to a 4 km square with its
// waypoints spread over it; the deer are placed straight from the four templates (the mission's
// own spawning and clock are held) and have walked for five seconds before the timing starts.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_mission.h"
#include "mission/damage_manager.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSide = 4000;       // metres
constexpr int kWarmUpFrames = 300;  // the deer have left their first rest and walk

scenes::WorldSettings BigWorld() {
    scenes::WorldSettings w = scenes::WorldOne();
    w.terrainSize = {kSide, 60, kSide};
    w.clearing = {kSide / 2, 0, kSide / 2};
    w.clearingRadius = kSide * 0.45f;
    w.waypointRadius = kSide * 0.38f;
    w.waypointCount = 64;
    w.endPoints = {{6, 0, kSide / 2}, {kSide - 6, 0, kSide / 2}, {kSide / 2, 0, kSide - 6}};
    return w;
}

// Builds the mission with `count` deer, unless it is already loaded.
void Prepare(int count) {
    static int prepared = -1;
    if (prepared == count) return;
    prepared = count;

    const scenes::WorldSettings world = BigWorld();
    bench::LoadBenchMission(world, kFrame);

    const float lo = kSide * 0.1f, hi = kSide * 0.9f;
    for (int i = 0; i < count; ++i) {
        const float x = engine::Random::Range(lo, hi);
        const float z = engine::Random::Range(lo, hi);
        const float heading = engine::Random::Range(0.0f, 360.0f);
        engine::GameObject* deer =
            engine::Instantiate(scenes::DeerTemplate(i % scenes::kDeerKindCount),
                                scenes::GroundPoint(world, x, z), engine::Vec3{0, heading, 0});
        // Handing the damage receiver its controller spares it a search of every component on
        // its first frame, which would make building 10,000 deer take minutes.
        deer->GetComponent<DamageManager>()->MM = MissionManager::Instance();
    }
    for (int i = 0; i < kWarmUpFrames; ++i) engine::Engine::Step(kFrame);
}

void BM_MissionFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Prepare(count);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.counters["deer"] = static_cast<double>(engine::FindGameObjectsWithTag("Enemy").size());
    state.counters["objects"] = static_cast<double>(engine::Engine::ObjectCount());
    state.counters["pairs"] = static_cast<double>(engine::Physics::pairCount());
    state.counters["us_per_deer"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The physics step alone in the same world (nothing moves between two calls), to show its share
// of the frame.
void BM_MissionPhysicsStep(benchmark::State& state) {
    Prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) engine::Physics::Step(kFrame);
}

BENCHMARK(BM_MissionFrame)->Arg(15)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionPhysicsStep)->Arg(15)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
