// The UI screens the player meets between missions, drawn offscreen at 1280x720 (Mesa's llvmpipe
// when there is no GPU): the results screen once its entrance is over, and the same screen under
// its loading card.
//
//   BM_ScreenUiSubmit   the CPU side of the UI drawing alone (widgets to quads and their draw
//                       calls); "quads" counts the widgets drawn.
//   BM_ScreenFrame      a whole displayed frame of the screen: engine step, drawing, glFinish,
//                       so the rasteriser's work counts.
// Arg 0 is the results screen, 1 the results screen under world 1's loading card.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "desktop/front_end.h"
#include "offscreen_view.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "scenes/build_list.h"

namespace {

constexpr float kFrame = 1.0f / 60;

using bench::Ready;
using bench::View;

// The results screen after a win, its entrance over; with `card`, world 1's loading card shown
// over it (its loader held by a frozen clock, so the screen stays).
void Prepare(int card) {
    static int prepared = -1;
    if (prepared == card) return;
    prepared = card;
    engine::Engine::Reset();
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
    progress::Prefs::SetString("CanShowAds", "false");
    progress::Prefs::SetInt("DidUserWin", 1);
    progress::Prefs::SetInt("CheckHeadShot", 17);
    progress::Prefs::SetInt("totalTargetHunt", 3);
    progress::Prefs::SetInt("Missiontargethunt", -3);
    progress::Prefs::SetInt("DeerTotalcoin", 1250);
    scenes::Install();
    engine::SceneManager::LoadScene(7);
    engine::Engine::ApplySceneLoadNow();
    for (int i = 0; i < 8 * 60; ++i) engine::Engine::Step(kFrame);
    if (card) {
        for (engine::GameObject* root : engine::Engine::Roots())
            if (engine::GameObject* panel = root->FindChild("Loading_Panel1"))
                panel->SetActive(true);
        engine::Engine::Step(kFrame);
    }
    engine::Time::SetTimeScale(0);
}

void BM_ScreenUiSubmit(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    bench::TimeUiDrawing(state);
    state.counters["widgets"] = static_cast<double>(engine::ui::DrawOrder().size());
}

void BM_ScreenFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    bench::TimeWholeFrames(state, kFrame);
}

BENCHMARK(BM_ScreenUiSubmit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
