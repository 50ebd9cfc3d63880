// The desktop front end drawing a stormy mission offscreen at 1280x720 (Mesa's llvmpipe when
// there is no GPU), with 15 deer and, to show how the cost grows, 100 and 1,000.
//
//   BM_FrameOffscreen   a whole displayed frame: engine step, 3D view, UI, then glFinish, so
//                       the rasteriser's work counts; "fps" is frames drawn per second.
//   BM_SceneSubmit      the CPU side of SceneRenderer::Draw alone: walking the scene and
//                       submitting its draws (the rasteriser finishes outside the timing).
//   BM_UiSubmit         the CPU side of the UI, adverts and overlay drawing.
//   BM_InputFrame       the input mapping's own work before each step.
//   BM_PressToMuzzleFlash  from a mouse button pressed in play to the drawn frame that shows
//                       the muzzle flash: "frames" drawn until then (1 is the very next frame)
//                       and the time it took; the frames run as fast as they draw.
//   BM_FrameEveryEffect a whole displayed frame of play with every effect of the shots and the
//                       play HUD on: a shot every 0.2 s into the ground (flash, kick, dust),
//                       markers towards deer out of view, the aim mark or, scoped (arg 1), the
//                       rangefinder and the view's kick, the HUD buttons' keys.
// Run it as is and with LP_NUM_THREADS=2 to see the rasteriser on two cores.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench_mission.h"
#include "desktop/front_end.h"
#include "desktop/scene_renderer.h"
#include "mission/damage_manager.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/camera.h"
#include "offscreen_view.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_state.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

using bench::Ready;
using bench::View;

// `count` deer of every kind around the clearing of the loaded mission of `world`.
void PlaceDeer(const scenes::WorldSettings& world, int count) {
    for (int i = 0; i < count; ++i) {
        const float x = world.clearing.x + engine::Random::Range(-40.0f, 40.0f);
        const float z = world.clearing.z + engine::Random::Range(-40.0f, 40.0f);
        engine::GameObject* deer = engine::Instantiate(
            scenes::DeerTemplate(i % scenes::kDeerKindCount), scenes::GroundPoint(world, x, z),
            engine::Vec3{0, engine::Random::Range(0.0f, 360.0f), 0});
        deer->GetComponent<DamageManager>()->MM = MissionManager::Instance();
    }
}

// The world-three mission (its thunderstorm on) with `count` deer around the clearing, unless
// it is already loaded.
void Prepare(int count) {
    static int prepared = -1;
    if (prepared == count) return;
    prepared = count;
    const scenes::WorldSettings world = scenes::WorldThree();
    bench::LoadBenchMission(world, kFrame);
    PlaceDeer(world, count);
    for (int i = 0; i < 120; ++i) engine::Engine::Step(kFrame);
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
    bench::TimeWholeFrames(state, kFrame);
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
    bench::TimeUiDrawing(state);
}

// The input side of a frame: held sticks and fingers, the hover and the scope's mouse mode
// (posted events are dropped again, nothing is stepped).
void BM_InputFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Prepare(static_cast<int>(state.range(0)));
    desktop::FrontEnd& view = *View();
    for (auto _ : state) view.BeginFrame(kFrame);
}

// World one's mission as a player meets it: its own deer, the mini gun in hand (it may fire
// every 0.2 s) and the view low over the ground ahead, so every shot is a miss that raises dust.
sniper::GunHandler* PreparePlay(bool scoped) {
    const scenes::WorldSettings world = scenes::WorldOne();
    bench::LoadBenchMission(world, kFrame);
    PlaceDeer(world, 15);
    auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
    guns->SwitchGun(5);
    guns->CurrentGun()->SetScope(scoped);
    sniper::SetActiveInputDevice(sniper::InputDevice::MouseKeyboard);
    for (int i = 0; i < 60; ++i) engine::Engine::Step(kFrame);
    return guns;
}

// Tips the view down onto the ground ahead, so a shot strikes it, and leaves some of the deer
// out of view.
void LookAtTheGround(sniper::GunHandler& guns, float pitchDown) {
    engine::Transform& t = guns.camera->transform();
    t.SetEulerAngles({pitchDown, t.eulerAngles().y, 0});
}

void PressLeft() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 640;
    e.button.y = 360;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
}

// One frame of play as the window runs it, up to the drawing.
void StepFrame(desktop::FrontEnd& view) {
    view.PumpEvents();
    view.BeginFrame(kFrame);
    engine::Engine::Step(kFrame);
    view.AfterStep();
}

// Warm, bright pixels of the muzzle flash around the rifle's muzzle in what was just drawn.
int FlashPixels() {
    const engine::Vec3 m = desktop::MuzzleInEyes({});
    const float tanY = std::tan(desktop::kRifleFieldOfView * 3.14159265f / 360);
    const int w = View()->width(), h = View()->height();
    const float px = w / 2.0f + (m.x / m.z) / (tanY * w / h) * w / 2.0f;
    const float py = h / 2.0f - (m.y / m.z) / tanY * h / 2.0f;
    constexpr int kSide = 24;
    unsigned char rgba[kSide * kSide * 4];
    glReadPixels(static_cast<int>(px) - kSide / 2, h - static_cast<int>(py) - kSide / 2, kSide,
                 kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    int n = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        const unsigned char* c = rgba + 4 * i;
        if (c[0] > 235 && c[1] > 170 && c[2] < c[1]) ++n;
    }
    return n;
}

void BM_PressToMuzzleFlash(benchmark::State& state) {
    if (!Ready(state)) return;
    desktop::FrontEnd& view = *View();
    sniper::GunHandler* guns = PreparePlay(false);
    LookAtTheGround(*guns, 25);
    double frames = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 15; ++i) StepFrame(view);  // the mini gun's interval, the last flash
        view.Draw();
        glFinish();
        view.Present();
        state.ResumeTiming();
        PressLeft();
        int n = 0;
        for (;;) {
            ++n;
            StepFrame(view);
            view.Draw();
            glFinish();
            const bool flash = FlashPixels() > 40;
            view.Present();
            if (flash || n >= 10) break;
        }
        frames += n;
        worst = std::max(worst, static_cast<double>(n));
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["worst_frames"] = worst;
}

void BM_FrameEveryEffect(benchmark::State& state) {
    if (!Ready(state)) return;
    desktop::FrontEnd& view = *View();
    const bool scoped = state.range(0) != 0;
    sniper::GunHandler* guns = PreparePlay(scoped);
    LookAtTheGround(*guns, scoped ? 8 : 25);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 12 == 0) PressLeft();
        StepFrame(view);
        view.Draw();
        glFinish();
        view.Present();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["puffs"] = static_cast<double>(view.effects().puffs().size());
    state.counters["shots"] = guns->bulletsFired;
    Counters(state);
}

BENCHMARK(BM_FrameOffscreen)->Arg(15)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressToMuzzleFlash)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEveryEffect)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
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
