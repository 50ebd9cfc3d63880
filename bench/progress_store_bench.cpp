// Speed of the SQLite progress store: one committed write, and reads served from its cache.
// Writes report the per-call median and 99th percentile as counters (median_us, p99_us).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/save_lock.h"
#include "platform/progress_store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder under the temp folder (TMPDIR picks the disk), filled with as many
// values as a long-played save has; the folder is removed afterwards.
class BenchStore {
public:
    static constexpr int kValues = 200;

    BenchStore() {
        engine::Log::SetEcho(false);  // in the world made first, below
        std::string pattern = (fs::temp_directory_path() / "progress_store_bench.XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        store_ = progress::SqliteStore::Open(dir_);
        for (int i = 0; i < kValues; ++i) {
            keys_.push_back("mission." + std::to_string(i) + ".best_score");
            store_->SetInt(keys_.back(), i);
            store_->SetString(keys_.back() + ".rifle", "bolt-action scout rifle");
        }
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool onDisk() const { return dynamic_cast<progress::SqliteStore*>(store_.get()) != nullptr; }
    progress::ProgressStore& store() { return *store_; }
    const std::string& key(std::size_t i) const { return keys_[i % keys_.size()]; }

private:
    engine::World world_;  // made before the store, gone after it
    std::string dir_;
    std::unique_ptr<progress::ProgressStore> store_;
    std::vector<std::string> keys_;
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& ns) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    state.counters["median_us"] = ns[ns.size() / 2] / 1000.0;
    state.counters["p99_us"] = ns[ns.size() * 99 / 100] / 1000.0;
}

template <class Write>
void TimeWrites(benchmark::State& state, Write write) {
    BenchStore bench;
    if (!bench.onDisk()) {
        state.SkipWithError("the store fell back to memory");
        return;
    }
    std::vector<double> ns;
    ns.reserve(1 << 16);
    int32_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        write(bench, ++i);
        const auto end = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    ReportPercentiles(state, ns);
}

void BM_SetInt(benchmark::State& state) {
    TimeWrites(state, [](BenchStore& b, int32_t i) { b.store().SetInt(b.key(i), i); });
}
BENCHMARK(BM_SetInt)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state) {
    TimeWrites(state, [](BenchStore& b, int32_t i) {
        b.store().SetString(b.key(i), "scout rifle, shot " + std::to_string(i));
    });
}
BENCHMARK(BM_SetString)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_GetIntCached(benchmark::State& state) {
    BenchStore bench;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store().GetInt(bench.key(i++), -1));
}
BENCHMARK(BM_GetIntCached)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetStringCached(benchmark::State& state) {
    BenchStore bench;
    std::vector<std::string> keys;
    for (int k = 0; k < BenchStore::kValues; ++k) keys.push_back(bench.key(k) + ".rifle");
    std::size_t i = 0;
    for (auto _ : state) {
        std::string value = bench.store().GetString(keys[i++ % keys.size()], "");
        benchmark::DoNotOptimize(value.data());
    }
}
BENCHMARK(BM_GetStringCached)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// Start-up: taking the save folder's lock and opening a save of BenchStore's size (checked and
// loaded in one transaction), then closing it again.
void BM_OpenSave(benchmark::State& state) {
    engine::World world;
    std::string dir;
    {
        BenchStore bench;  // a filled store whose values are copied to a save of our own
        std::string pattern = (fs::temp_directory_path() / "progress_store_open.XXXXXX").string();
        if (!mkdtemp(pattern.data()) || !bench.onDisk()) {
            state.SkipWithError("no save to open");
            return;
        }
        dir = pattern;
        auto store = progress::SqliteStore::Open(dir);
        for (const auto& e : bench.store().Entries()) {
            if (e.isInt)
                store->SetInt(e.key, e.intValue);
            else
                store->SetString(e.key, e.text);
        }
    }
    for (auto _ : state) {
        progress::SaveLock lock = progress::SaveLock::Acquire(dir);
        auto store = progress::SqliteStore::Open(dir);
        benchmark::DoNotOptimize(store->GetInt("mission.0.best_score", 0));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_OpenSave)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
