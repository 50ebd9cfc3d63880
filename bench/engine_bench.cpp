// Frame costs of the engine core: per-frame steps and waiting routines.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"

using namespace engine;

namespace {

struct Empty : Component {
    void Update() override {}
};

// 10,000 components with an empty per-frame step; reported per component.
void BM_EmptyUpdates(benchmark::State& state) {
    World world;
    Log::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("E")->AddComponent<Empty>();
    Engine::Step(1.0f / 60);
    for (auto _ : state) Engine::Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per component per frame (printed with an SI prefix, e.g. "5.8n").
    state.counters["per_component"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyUpdates)->Arg(10000);

struct Sleeper : Component {
    Routine Nap() { co_await WaitForSeconds(1e6f); }
};

// 100,000 routines waiting on scaled time, none due: the cost of one frame.
void BM_WaitingRoutines(benchmark::State& state) {
    World world;
    Log::SetEcho(false);
    auto* s = GameObject::Create("S")->AddComponent<Sleeper>();
    Engine::FlushAwake();
    s->enabled = false;  // measure the routine phase, not the Update call
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) s->StartCoroutine(s->Nap());
    Engine::Step(1.0f / 60);
    for (auto _ : state) Engine::Step(1.0f / 60);
}
BENCHMARK(BM_WaitingRoutines)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
