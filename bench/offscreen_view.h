#pragma once
// The offscreen 1280x720 view the drawing benchmarks share (Mesa's llvmpipe where there is no
// GPU), made on first use in the benchmark program's world, the skip of a benchmark when no view
// can be made, and the two timing loops they share.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "bench_world.h"
#include "desktop/front_end.h"
#include "platform/engine/engine.h"

namespace bench {

inline desktop::FrontEnd* View() {
    static std::unique_ptr<desktop::FrontEnd> view = [] {
        BenchWorld();  // the view's sound output goes into the world the benchmarks load into
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto v = std::make_unique<desktop::FrontEnd>();
        if (!v->Open({desktop::WindowMode::Offscreen, 1280, 720, false})) v.reset();
        return v;
    }();
    return view.get();
}

inline bool Ready(benchmark::State& state) {
    if (View()) return true;
    state.SkipWithError("no OpenGL 3.3 context offscreen");
    return false;
}

// Times whole displayed frames of what is loaded: input, engine step, drawing, then glFinish,
// so the rasteriser's work counts; "fps" is frames drawn per second.
inline void TimeWholeFrames(benchmark::State& state, float frameSeconds) {
    desktop::FrontEnd& view = *View();
    for (auto _ : state) {
        view.BeginFrame(frameSeconds);
        engine::Engine::Step(frameSeconds);
        view.Draw();
        glFinish();
        view.Present();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Times the CPU side of the UI, adverts and overlay drawing alone (the rasteriser finishes
// outside the timing); use with UseManualTime.
inline void TimeUiDrawing(benchmark::State& state) {
    desktop::FrontEnd& view = *View();
    for (auto _ : state) {
        const desktop::DrawTimes times = view.Draw();
        glFinish();
        state.SetIterationTime(times.uiMs / 1000.0);
    }
}

}  // namespace bench
