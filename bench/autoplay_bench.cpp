// The built-in player at an average skill playing a 15-deer mission (10, 20 or 30) from its
// scene to the results screen, on the headless clock: the figure that counts is game seconds
// played per second of wall time (the balance run needs it high; the aim is at least 2,000).
// Each iteration plays the mission once more with the next seed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/autoplay.h"
#include "bench_mission.h"
#include "platform/engine/engine.h"
#include "platform/progress_store/prefs.h"
#include "scenes/build_list.h"

namespace {

constexpr float kFrame = 1.0f / 60;

void BM_AverageAutoplayOfAFifteenDeerMission(benchmark::State& state) {
    const int mission = static_cast<int>(state.range(0));
    const char* scene = mission <= 10 ? "Big Buck 1" : mission <= 20 ? "red stag" : "Mission1";
    std::uint32_t seed = 0;
    double gameSeconds = 0;
    std::int64_t frames = 0, won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::FreshBenchGame();
        scenes::Install();
        engine::Random::InitState(++seed);
        progress::Prefs::SetInt("NextMissionNum", mission);
        app::AutoplayOptions options;
        options.missions = 1;
        options.skill = app::AutoplaySkill::Average;
        options.seed = seed;
        app::Autoplay player(options);
        engine::SceneManager::LoadScene(scene);
        engine::Engine::ApplySceneLoadNow();
        const double start = engine::Time::time();
        state.ResumeTiming();
        while (!player.BeforeFrame() && frames < 100000000) {
            engine::Engine::Step(kFrame);
            ++frames;
        }
        gameSeconds += engine::Time::time() - start;
        won += !player.records().empty() && player.records().front().won;
    }
    engine::Engine::Reset();
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["won_share"] =
        static_cast<double>(won) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AverageAutoplayOfAFifteenDeerMission)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
