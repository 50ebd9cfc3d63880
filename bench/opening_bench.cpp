// Frame cost of the opening scenes: the intro cinematic during the sniper's zoom (a new zoom
// routine every frame, the bighorn on the move) and the title sequence over the splash.
#include <benchmark/benchmark.h>

#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "scenes/build_list.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// Opens the scene at `index` in a fresh world and plays it for `seconds`.
void Open(std::optional<World>& world, int index, float seconds) {
    world.emplace();
    Log::SetEcho(false);
    scenes::Install();
    SceneManager::LoadScene(index);
    Engine::ApplySceneLoadNow();
    for (float t = 0; t < seconds; t += kFrame) Engine::Step(kFrame);
}

// Steps `frames` frames per iteration after `setUp` (not timed); reports the cost per frame.
template <class SetUp>
void TimeFrames(benchmark::State& state, int frames, SetUp setUp) {
    std::optional<World> world;
    for (auto _ : state) {
        state.PauseTiming();
        setUp(world);
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) Engine::Step(kFrame);
    }
    state.counters["per_frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sniper's part of the cinematic, 79 s to 84 s: a zoom routine starts every frame, the
// bighorn runs, the shot falls.
void BM_IntroSniperShot(benchmark::State& state) {
    TimeFrames(state, 5 * 60, [](std::optional<World>& world) { Open(world, 0, 79); });
}
BENCHMARK(BM_IntroSniperShot)->Unit(benchmark::kMillisecond);

// The title sequence over the splash, from the touch to the load panel.
void BM_TitleSequence(benchmark::State& state) {
    TimeFrames(state, 10 * 60, [](std::optional<World>& world) {
        Open(world, 1, 7);
        ui::Click(0.5f, 0.5f);
    });
}
BENCHMARK(BM_TitleSequence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
