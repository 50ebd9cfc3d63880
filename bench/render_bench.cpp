// The window's drawing on a mission of the storm world ("red stag") with 15 to 1,000 deer, drawn
// offscreen at 1280x720 through SDL's offscreen driver (llvmpipe on a machine without a GPU),
// with rain falling and the lightning flashing.
//
// BM_SceneDrawCpu times the renderer's own work in a frame: walking the renderers, posing the
// deer and filling the instance lists (its time is the renderer's own clock of that walk); the
// counter draw_cpu_us is the CPU time of the whole scene Draw call, OpenGL's submission included
// (on llvmpipe that holds the vertex shading, which runs on the calling thread), without
// glFinish; draw_thread_cpu_us is the CPU time the drawing thread itself used in that call (the
// same as draw_cpu_us when it never waits for the rasteriser).
// BM_FramesPerSecond times whole displayed frames as the window runs them: the engine step, the
// 3D view and the HUD, until the picture is finished. Run it with LP_NUM_THREADS=2 to see
// llvmpipe on two threads; bench/render_vs_floor.sh runs it beside the floor program. Its
// counter cpu_ms_per_frame is the CPU time all threads used per frame, which a busy machine
// leaves as it is.
// BM_FramePasses draws the same frames with every pass timed on its own (the driver finishes
// each pass before the next starts, so the frame is slower than a plain one): per pass the
// microseconds of a frame ("<pass>_us") and the fragments it wrote ("<pass>_frags").
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_mission.h"
#include "bench_view.h"
#include "desktop/front_end.h"
#include "mission/damage_manager.h"
#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

desktop::FrontEnd* View() { return bench::OffscreenView(); }

// The storm world's mission with `count` deer in the clearing before the hide, unless it is
// already loaded.
void Prepare(int count) {
    static int prepared = -1;
    if (prepared == count) return;
    prepared = count;

    const scenes::WorldSettings world = scenes::WorldTwo();
    bench::LoadBenchMission(world, kFrame);

    for (int i = 0; i < count; ++i) {
        const float x = world.clearing.x + engine::Random::Range(-25.0f, 25.0f);
        const float z = world.clearing.z + engine::Random::Range(-10.0f, 30.0f);
        const float heading = engine::Random::Range(0.0f, 360.0f);
        engine::GameObject* deer =
            engine::Instantiate(scenes::DeerTemplate(i % scenes::kDeerKindCount),
                                scenes::GroundPoint(world, x, z), engine::Vec3{0, heading, 0});
        deer->GetComponent<DamageManager>()->MM = MissionManager::Instance();
    }
    // The storm's rain has set in by 14 s (its lightning is left to the benchmark).
    for (int i = 0; i < 14 * 60; ++i) engine::Engine::Step(kFrame);
}

// CPU time this thread has used, in seconds: what the drawing thread itself worked, leaving out
// the time it waited for llvmpipe's rasteriser threads.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Full rain, and a flash of lightning for 4 frames in every 40 (after the engine step, which
// lets the storm set its own).
void Storm(int frame) {
    if (auto* look = engine::SceneLook::active()) {
        look->rain = 1;
        look->flash = frame % 40 < 4 ? 0.8f : 0.0f;
    }
}

// The view and the mission with state.range(0) deer; false (the benchmark skipped with the
// reason) when there is no view.
bool Ready(benchmark::State& state) {
    if (!View()) {
        state.SkipWithError("no offscreen OpenGL 3.3 context");
        return false;
    }
    Prepare(static_cast<int>(state.range(0)));
    return true;
}

// One displayed frame as the window runs it, finished by the driver.
desktop::DrawTimes Frame(desktop::FrontEnd& view, int frame) {
    view.BeginFrame(kFrame);
    engine::Engine::Step(kFrame);
    Storm(frame);
    const desktop::DrawTimes times = view.Draw();
    glFinish();
    view.Present();
    return times;
}

// CPU time every thread of the process has used, in seconds: the drawing thread and llvmpipe's
// rasterising threads together, a measure of the frame's work that other programs on a busy
// machine do not change (the wall time they do).
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Threads(benchmark::State& state) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atoi(threads) : 0;
}

void BM_SceneDrawCpu(benchmark::State& state) {
    if (!Ready(state)) return;
    desktop::FrontEnd& view = *View();
    desktop::SceneRenderer& renderer = view.scene();
    int frame = 0;
    double drawSeconds = 0, threadSeconds = 0;
    for (auto _ : state) {
        Storm(frame++);
        const auto start = std::chrono::steady_clock::now();
        const double threadStart = ThreadSeconds();
        renderer.Draw(view.width(), view.height());
        threadSeconds += ThreadSeconds() - threadStart;
        drawSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        glFinish();
        state.SetIterationTime(renderer.lastStats().walkMicros * 1e-6);
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["draw_cpu_us"] = drawSeconds * 1e6 / n;
    state.counters["draw_thread_cpu_us"] = threadSeconds * 1e6 / n;
    state.counters["objects"] = renderer.lastStats().objects;
    state.counters["draws"] = renderer.lastStats().drawCalls;
    state.counters["us_per_object"] = benchmark::Counter(
        renderer.lastStats().objects,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FramesPerSecond(benchmark::State& state) {
    if (!Ready(state)) return;
    desktop::FrontEnd& view = *View();
    int frame = 0;
    const double cpuStart = ProcessSeconds();
    for (auto _ : state) Frame(view, frame++);
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms_per_frame"] = (ProcessSeconds() - cpuStart) * 1e3 / n;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Threads(state);
}

void BM_FramePasses(benchmark::State& state) {
    if (!Ready(state)) return;
    desktop::FrontEnd& view = *View();
    using Pass = desktop::SceneRenderer::Pass;
    std::array<desktop::gl::PassCost, desktop::SceneRenderer::kPassCount> sums{};
    desktop::gl::PassCost ui;
    view.MeasurePasses(true);
    int frame = 0;
    for (auto _ : state) {
        const desktop::DrawTimes times = Frame(view, frame++);
        const auto& passes = view.scene().lastStats().passes;
        for (std::size_t i = 0; i < sums.size(); ++i) {
            sums[i].micros += passes[i].micros;
            sums[i].fragments += passes[i].fragments;
        }
        ui.micros += times.ui.micros;
        ui.fragments += times.ui.fragments;
    }
    view.MeasurePasses(false);
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    for (int i = 0; i < desktop::SceneRenderer::kPassCount; ++i) {
        const std::string name = desktop::SceneRenderer::PassName(static_cast<Pass>(i));
        state.counters[name + "_us"] = sums[static_cast<std::size_t>(i)].micros / n;
        state.counters[name + "_frags"] =
            static_cast<double>(sums[static_cast<std::size_t>(i)].fragments) / n;
        state.counters[name + "_tris"] =
            view.scene().lastStats().passTriangles[static_cast<std::size_t>(i)];
    }
    state.counters["triangles"] = view.scene().lastStats().triangles;
    state.counters["tufts"] = view.scene().lastStats().coverTufts;
    state.counters["ui_us"] = ui.micros / n;
    state.counters["ui_frags"] = static_cast<double>(ui.fragments) / n;
    Threads(state);
}

BENCHMARK(BM_SceneDrawCpu)
    ->Arg(0)
    ->Arg(15)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_FramesPerSecond)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramePasses)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
