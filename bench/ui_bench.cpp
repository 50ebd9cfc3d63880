// The cost of one click's hit test: a screen of buttons, with and without a panel over them.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

using namespace engine;

namespace {

// `n` buttons in a grid over the screen, each with a caption, and a full-screen panel drawn
// over them (shown when `covered`). Reported per click at the screen's centre.
void BM_ClickHitTest(benchmark::State& state) {
    World world;
    Log::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    const bool covered = state.range(1) != 0;
    auto* hud = GameObject::Create("HUD");
    for (int i = 0; i < n; ++i) {
        auto* g = GameObject::Create("Button", hud);
        auto* b = g->AddComponent<Button>();
        b->rect = {static_cast<float>(i % 32) * 40, static_cast<float>(i / 32 % 18) * 40, 40, 40};
        b->AddListener([] {});
        g->AddComponent<Text>()->rect = b->rect;
    }
    auto* panel = GameObject::Create("Panel", hud);
    panel->AddComponent<Image>()->rect = {0, 0, ui::kScreenWidth, ui::kScreenHeight};
    panel->SetActive(covered);
    Engine::FlushAwake();
    for (auto _ : state) benchmark::DoNotOptimize(ui::ButtonAt(641, 361));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClickHitTest)->Args({20, 0})->Args({20, 1})->Args({500, 0})->Args({500, 1});

}  // namespace

BENCHMARK_MAIN();
