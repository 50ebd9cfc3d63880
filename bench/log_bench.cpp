// Cost of one log line once the in-memory ring is full (every line then drops the oldest).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

void BM_LogLineFullRing(benchmark::State& state) {
    engine::World world;
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::Log::SetKeptLines(engine::Log::kDefaultKeptLines);
    const std::string text = "progress store: opened /home/al/.local/share/deerhunt/progress.db";
    for (std::size_t i = 0; i < engine::Log::kDefaultKeptLines; ++i) engine::Log::Debug(text);
    for (auto _ : state) engine::Log::Debug(text);
    state.counters["kept"] = static_cast<double>(engine::Log::Lines().size());
    engine::Log::Clear();
}
BENCHMARK(BM_LogLineFullRing)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
