// Cost of one physics step with many moving colliders, and of a shot across a crowded field.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/terrain.h"

namespace {

using namespace engine;

// `count` colliders scattered over a square kilometre: boxes, spheres and a few triggers, in the
// benchmark's world.
std::vector<GameObject*> Scatter(int count) {
    Log::SetEcho(false);
    // The fixed seed gives the same layout on every run, so figures for one count stay comparable.
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> place(-500, 500);
    std::vector<GameObject*> out;
    for (int i = 0; i < count; ++i) {
        GameObject* g = GameObject::Create("Body");
        g->transform().SetPosition({place(rng), 0, place(rng)});
        // Odd indices become boxes and even ones spheres. Since multiples of 10 are even, the
        // triggers below are all spheres: of 1,000 bodies, 500 are spheres and 100 of those are
        // triggers.
        Collider* c = i % 2 ? static_cast<Collider*>(g->AddComponent<BoxCollider>())
                            : g->AddComponent<SphereCollider>();
        c->isTrigger = i % 10 == 0;
        // A quarter of the bodies get a rigidbody; every twentieth is also a trigger.
        if (i % 4 == 0) g->AddComponent<Rigidbody>();
        out.push_back(g);
    }
    Engine::FlushAwake();
    return out;
}

void BM_PhysicsStep(benchmark::State& state) {
    // Must exist before Scatter, which creates its objects in it.
    World world;
    auto bodies = Scatter(static_cast<int>(state.range(0)));
    float phase = 0;
    for (auto _ : state) {
        phase = -phase + 0.5f;  // everything moves every step
        for (GameObject* g : bodies) g->transform().Translate({phase, 0, -phase});
        Physics::Step(1.0f / 60);
        benchmark::DoNotOptimize(Physics::pairCount());
    }
    // Read after the loop, so this is the pair count of the last step alone.
    state.counters["pairs"] = static_cast<double>(Physics::pairCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_RaycastAcrossField(benchmark::State& state) {
    World world;
    Scatter(static_cast<int>(state.range(0)));
    GameObject* g = GameObject::Create("Ground");
    // With the size below, the terrain spans -500 to 500 on x and z, the square Scatter fills.
    g->transform().SetPosition({-500, -1, -500});
    auto* ground = g->AddComponent<Terrain>();
    ground->size = {1000, 50, 1000};
    ground->heightAt = [](float x, float z) { return 0.01f * (x + z); };
    // The terrain was added after Scatter's own flush, so it needs another before the first cast.
    Engine::FlushAwake();
    for (auto _ : state) {
        RaycastHit hit;
        // The ray sinks 2 m per 100 m along x, from height 30 to 10.2 at x = 500.
        benchmark::DoNotOptimize(Physics::Raycast({-490, 30, 3}, {1, -0.02f, 0}, hit));
    }
}
BENCHMARK(BM_RaycastAcrossField)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
