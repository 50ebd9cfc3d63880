// Frame cost of the tweens: many tweens advanced in one frame, with and without UI objects
// whose rectangles follow them.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_placement.h"
#include "platform/tween/tween.h"

using namespace engine;

namespace {

// Steps the tweens made so far once a frame, reporting the cost per tween.
void StepTweens(benchmark::State& state, int n) {
    Engine::Step(1.0f / 60);
    for (auto _ : state) tween::Tweens::Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_tween"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `n` endless ping-pong scale tweens on plain objects; reported per tween.
void BM_ScaleTweens(benchmark::State& state) {
    World world;
    Log::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        tween::ScaleTo(GameObject::Create("T"), {2, 2, 2}, tween::kXYZ, 1)
            .SetEase(tween::Ease::OutSine)
            .SetLoops(tween::kEndless, tween::LoopType::PingPong);
    StepTweens(state, n);
}
BENCHMARK(BM_ScaleTweens)->Arg(10000);

// The same on UI objects: each step also lays out the widgets of the object it moves.
void BM_UiMoveTweens(benchmark::State& state) {
    World world;
    Log::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* g = GameObject::Create("W");
        g->AddComponent<Image>();
        PlaceOnScreen(g, {0, 0, 100, 40});
        tween::MoveTo(g, {0, 500, 0}, tween::kY, 1)
            .SetLoops(tween::kEndless, tween::LoopType::PingPong);
    }
    StepTweens(state, n);
}
BENCHMARK(BM_UiMoveTweens)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
