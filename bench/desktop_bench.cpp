// The desktop front end drawing a stormy mission offscreen at 1280x720 (Mesa's llvmpipe when
// there is no GPU), with 15 deer and, to show how the cost grows, 100 and 1,000.
//
//   BM_FrameOffscreen   a whole displayed frame: engine step, 3D view, UI, then glFinish, so
//                       the rasteriser's work counts; "fps" is frames drawn per second.
//   BM_SceneSubmit      the CPU side of SceneRenderer::Draw alone: walking the scene and
//                       submitting its draws (the rasteriser finishes outside the timing).
//   BM_UiSubmit         the CPU side of the UI, adverts and overlay drawing.
//   BM_InputFrame       the input mapping's own work before each step.
// Run it as is and with LP_NUM_THREADS=2 to see the rasteriser on two cores.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench_mission.h"
#include "desktop/front_end.h"
#include "mission/damage_manager.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

desktop::FrontEnd* View() {
    static std::unique_ptr<desktop::FrontEnd> view = [] {
        bench::BenchWorld();  // the view's sound output goes into the missions' world
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto v = std::make_unique<desktop::FrontEnd>();
        if (!v->Open({desktop::WindowMode::Offscreen, 1280, 720, false})) v.reset();
        return v;
    }();
    return view.get();
}

// The world-three mission (its thunderstorm on) with `count` deer around the clearing, unless
// it is already loaded.
void Prepare(int count) {
    static int prepared = -1;
    if (prepared == count) return;
    prepared = count;
    const scenes::WorldSettings world = scenes::WorldThree();
    bench::LoadBenchMission(world, kFrame);

    for (int i = 0; i < count; ++i) {
        const float x = world.clearing.x + engine::Random::Range(-40.0f, 40.0f);
        const float z = world.clearing.z + engine::Random::Range(-40.0f, 40.0f);
        engine::GameObject* deer = engine::Instantiate(
            scenes::DeerTemplate(i % scenes::kDeerKindCount), scenes::GroundPoint(world, x, z),
            engine::Vec3{0, engine::Random::Range(0.0f, 360.0f), 0});
        deer->GetComponent<DamageManager>()->MM = MissionManager::Instance();
    }
    for (int i = 0; i < 120; ++i) engine::Engine::Step(kFrame);
}

bool Ready(benchmark::State& state) {
    if (View()) return true;
    state.SkipWithError("no OpenGL 3.3 context offscreen");
    return false;
}

void Counters(benchmark::State& state) {
    const auto drawn = View()->scene().lastStats();
    state.counters["renderers"] = static_cast<double>(drawn.objects);
    state.counters["draw_calls"] = static_cast<double>(drawn.drawCalls);
    state.counters["meshes_alive"] = static_cast<double>(engine::MeshRenderer::all().size());
}

void BM_FrameOffscreen(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    desktop::FrontEnd& view = *View();
    for (auto _ : state) {
        view.BeginFrame(kFrame);
        engine::Engine::Step(kFrame);
        view.Draw();
        glFinish();
        view.Present();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Counters(state);
}

void BM_SceneSubmit(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    desktop::FrontEnd& view = *View();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.scene().Draw(view.width(), view.height());
        const auto end = std::chrono::steady_clock::now();
        glFinish();  // the rasteriser's share stays out of the figure
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Counters(state);
}

void BM_UiSubmit(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    desktop::FrontEnd& view = *View();
    for (auto _ : state) {
        const desktop::DrawTimes times = view.Draw();
        glFinish();
        state.SetIterationTime(times.uiMs / 1000.0);
    }
}

// The input side of a frame: held sticks and fingers, the hover and the scope's mouse mode
// (posted events are dropped again, nothing is stepped).
void BM_InputFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    desktop::FrontEnd& view = *View();
    for (auto _ : state) view.BeginFrame(kFrame);
}

BENCHMARK(BM_FrameOffscreen)->Arg(15)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneSubmit)
    ->Arg(15)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiSubmit)->Arg(15)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InputFrame)->Arg(15)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
