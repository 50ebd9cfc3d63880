// Navigation: building a mission scene's mesh, one path query on it, and a frame of 1,000
// agents walking on it.
//
// The mission scenes are the game's own (their terrain, rocks, windmill and the 21 trees the
// first frame plants); the mesh is built after that first frame, as the game builds it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_mission.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/nav_mesh.h"
#include "platform/engine/random.h"
#include "scenes/mission_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

scenes::WorldSettings World(int index) {
    return scenes::MissionWorlds()[static_cast<std::size_t>(index)];
}

// The mission scene of a world after its first frame (a frame of no time: nothing moves), which
// built its mesh.
engine::NavMeshSurface* LoadMission(int world) {
    bench::LoadBenchMission(World(world), 0);
    return engine::FindObjectOfType<engine::NavMeshSurface>();
}

// The whole mesh of a mission scene, ground, rocks, trunks and windmill.
void BM_MeshBuild(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    int polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::Reset();
        engine::SceneManager::SetBuildList({scenes::MissionSceneEntry(World(world))});
        engine::SceneManager::LoadScene(World(world).buildIndex);
        engine::Engine::ApplySceneLoadNow();
        auto* surface = engine::FindObjectOfType<engine::NavMeshSurface>();
        surface->enabled = false;  // the first frame plants the trees but builds nothing
        engine::Engine::Step(kFrame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(surface->Build());
        polygons = surface->polygonCount();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_MeshBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One path between two points of the clearing and its surroundings, each time another pair.
void BM_PathQuery(benchmark::State& state) {
    engine::NavMeshSurface* surface = LoadMission(0);
    const scenes::WorldSettings world = World(0);
    std::vector<engine::Vec3> points;
    engine::Random::InitState(11);
    for (int i = 0; i < 256; ++i) {
        const float a = engine::Random::Range(0.0f, 6.2831853f);
        const float r = engine::Random::Range(0.0f, world.clearingRadius * 1.6f);
        points.push_back(scenes::GroundPoint(world, world.clearing.x + r * std::cos(a),
                                             world.clearing.z + r * std::sin(a)));
    }
    std::size_t i = 0;
    std::size_t corners = 0;
    for (auto _ : state) {
        const engine::NavMeshPath path =
            surface->CalculatePath(points[i % points.size()], points[(i * 7 + 3) % points.size()]);
        corners += path.corners.size();
        ++i;
    }
    state.counters["corners"] = static_cast<double>(corners) / static_cast<double>(i);
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

// Walkers that set off again wherever they arrive, on the mission scene's mesh.
class Walker : public engine::Component {
public:
    engine::NavMeshAgent* agent = nullptr;
    engine::Vec3 centre;
    float reach = 0;
    void Update() override {
        if (agent->hasPath()) return;
        const float a = engine::Random::Range(0.0f, 6.2831853f);
        const float r = engine::Random::Range(0.0f, reach);
        agent->SetDestination(centre + engine::Vec3{r * std::cos(a), 0, r * std::sin(a)});
    }
};

void BM_AgentsOnMesh(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::NavMeshSurface* surface = LoadMission(0);
    const scenes::WorldSettings world = World(0);
    engine::Random::InitState(5);
    for (int i = 0; i < count; ++i) {
        const float a = engine::Random::Range(0.0f, 6.2831853f);
        const float r = engine::Random::Range(0.0f, world.clearingRadius * 1.5f);
        auto* g = engine::GameObject::Create("Walker");
        g->transform().SetPosition(scenes::GroundPoint(world, world.clearing.x + r * std::cos(a),
                                                       world.clearing.z + r * std::sin(a)));
        auto* agent = g->AddComponent<engine::NavMeshAgent>();
        agent->speed = 1.6f;
        agent->radius = 0.6f;
        auto* walker = g->AddComponent<Walker>();
        walker->agent = agent;
        walker->centre = scenes::GroundPoint(world, world.clearing.x, world.clearing.z);
        walker->reach = world.clearingRadius * 1.5f;
    }
    engine::Engine::FlushAwake();
    for (int i = 0; i < 120; ++i) engine::Engine::Step(kFrame);
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.counters["agents"] = static_cast<double>(surface->agentCount());
}
BENCHMARK(BM_AgentsOnMesh)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
