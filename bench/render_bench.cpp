// The scene renderer on a mission of the storm world ("red stag") with 15 to 1,000 deer, drawn
// offscreen at 1280x720 through SDL's offscreen driver (llvmpipe on a machine without a GPU).
//
// BM_SceneDrawCpu times the renderer's own work in a frame: walking the renderers, posing the
// deer and filling the instance lists (its time is the renderer's own clock of that walk); the
// counter draw_cpu_us is the CPU time of the whole Draw call, OpenGL's submission included (on
// llvmpipe that holds the vertex shading, which runs on the calling thread), without glFinish;
// draw_thread_cpu_us is the CPU time the drawing thread itself used in that call (the same as
// draw_cpu_us when it never waits for the rasteriser).
// BM_SceneFramesPerSecond times whole frames, the engine step included, until the picture is
// finished, with rain falling and the lightning flashing; run it again with LP_NUM_THREADS=2 to
// see llvmpipe on two threads.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "bench_mission.h"
#include "desktop/scene_renderer.h"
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
constexpr int kWidth = 1280, kHeight = 720;

// The offscreen context and a 1280x720 framebuffer, made once.
bool MakeView() {
    static bool ok = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window =
            SDL_CreateWindow("render bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !SDL_GL_CreateContext(window)) return false;
        GLuint fbo = 0, buffers[2] = {};
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }();
    return ok;
}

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
    for (int i = 0; i < 30; ++i) engine::Engine::Step(kFrame);
    if (auto* look = engine::SceneLook::active()) look->rain = 1;
}

// CPU time this thread has used, in seconds: what the drawing thread itself worked, leaving out
// the time it waited for llvmpipe's rasteriser threads.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Storm(int frame) {
    if (auto* look = engine::SceneLook::active()) look->flash = frame % 40 < 4 ? 0.8f : 0.0f;
}

// The view, the mission with state.range(0) deer and a started renderer; false (the benchmark
// skipped with the reason) when any of them fails.
bool Ready(benchmark::State& state, desktop::SceneRenderer& renderer) {
    if (!MakeView()) {
        state.SkipWithError("no offscreen OpenGL context");
        return false;
    }
    Prepare(static_cast<int>(state.range(0)));
    if (!renderer.Init()) {
        state.SkipWithError("the scene renderer did not start");
        return false;
    }
    return true;
}

void BM_SceneDrawCpu(benchmark::State& state) {
    desktop::SceneRenderer renderer;
    if (!Ready(state, renderer)) return;
    int frame = 0;
    double drawSeconds = 0, threadSeconds = 0;
    for (auto _ : state) {
        Storm(frame++);
        const auto start = std::chrono::steady_clock::now();
        const double threadStart = ThreadSeconds();
        renderer.Draw(kWidth, kHeight);
        threadSeconds += ThreadSeconds() - threadStart;
        drawSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        glFinish();
        state.SetIterationTime(renderer.lastStats().walkMicros * 1e-6);
    }
    state.counters["draw_cpu_us"] =
        state.iterations() > 0 ? drawSeconds * 1e6 / static_cast<double>(state.iterations()) : 0;
    state.counters["draw_thread_cpu_us"] =
        state.iterations() > 0 ? threadSeconds * 1e6 / static_cast<double>(state.iterations()) : 0;
    state.counters["objects"] = renderer.lastStats().objects;
    state.counters["draws"] = renderer.lastStats().drawCalls;
    state.counters["us_per_object"] = benchmark::Counter(
        renderer.lastStats().objects,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SceneFramesPerSecond(benchmark::State& state) {
    desktop::SceneRenderer renderer;
    if (!Ready(state, renderer)) return;
    int frame = 0;
    for (auto _ : state) {
        Storm(frame++);
        engine::Engine::Step(kFrame);
        renderer.Draw(kWidth, kHeight);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atoi(threads) : 0;
}

BENCHMARK(BM_SceneDrawCpu)
    ->Arg(0)
    ->Arg(15)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_SceneFramesPerSecond)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
