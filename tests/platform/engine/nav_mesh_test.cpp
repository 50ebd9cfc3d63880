#include "platform/engine/nav_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;

// Distance on x/z from `p` to an upright box of half sizes `half` round `centre` (0 inside).
float ToBox(Vec3 p, Vec3 centre, Vec3 half) {
    const float dx = std::max(std::fabs(p.x - centre.x) - half.x, 0.0f);
    const float dz = std::max(std::fabs(p.z - centre.z) - half.z, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

// The nearest a path's segments come to a box, sampled every 5 cm.
float PathToBox(const std::vector<Vec3>& corners, Vec3 centre, Vec3 half) {
    float nearest = INFINITY;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Vec3 a = corners[i - 1], b = corners[i];
        const int steps = std::max(1, static_cast<int>(Vec3::Distance(a, b) / 0.05f));
        for (int s = 0; s <= steps; ++s)
            nearest = std::min(
                nearest, ToBox(Vec3::Lerp(a, b, static_cast<float>(s) / steps), centre, half));
    }
    return nearest;
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        Engine::Reset();
    }
    void TearDown() override { Engine::Reset(); }

    // A flat mesh of `side` metres round the origin.
    static NavMeshSurface* Flat(float side = 60) {
        auto* surface = GameObject::Create("Ground")->AddComponent<NavMeshSurface>();
        surface->size = {side, 0, side};
        return surface;
    }

    static NavMeshObstacle* Rock(Vec3 at, Vec3 size) {
        GameObject* g = GameObject::Create("Rock");
        g->transform().SetPosition(at);
        auto* o = g->AddComponent<NavMeshObstacle>();
        o->size = size;
        o->center = {0, size.y / 2, 0};
        return o;
    }

    static NavMeshAgent* Agent(Vec3 at, float speed = 3) {
        GameObject* g = GameObject::Create("Walker");
        g->transform().SetPosition(at);
        auto* agent = g->AddComponent<NavMeshAgent>();
        agent->speed = speed;
        agent->acceleration = 100;
        return agent;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Step(kDt);
    }
};

TEST_F(NavMeshTest, APathRoundARockIsLongerThanTheStraightLineAndNeverEntersIt) {
    NavMeshSurface* surface = Flat();
    Rock({0, 0, 0}, {4, 2, 4});
    Engine::FlushAwake();
    ASSERT_TRUE(surface->Build());
    EXPECT_GT(surface->polygonCount(), 1);

    const Vec3 from{-10, 0, 0.3f}, to{10, 0, 0.3f};
    const NavMeshPath path = surface->CalculatePath(from, to);
    ASSERT_EQ(path.status, NavMeshPath::Status::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "it turns at the rock";
    EXPECT_NEAR(path.corners.front().x, from.x, 1e-3f);
    EXPECT_NEAR(path.corners.back().x, to.x, 1e-3f);
    EXPECT_GT(path.length(), 20.5f);
    EXPECT_LT(path.length(), 24) << "but not by far";
    // Half a metre of clearance, less what the polygons' edges may cut off.
    EXPECT_GT(PathToBox(path.corners, {0, 0, 0}, {2, 1, 2}), 0.3f);
    EXPECT_FALSE(surface->Walkable(0, 0));
    EXPECT_FALSE(surface->Walkable(2.2f, 0)) << "the agent's radius round it";
    EXPECT_TRUE(surface->Walkable(3.5f, 0));

    // An agent walking it keeps out of the rock every frame.
    NavMeshAgent* agent = Agent(from);
    Frames(1);
    ASSERT_TRUE(agent->SetDestination(to));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_NEAR(agent->remainingDistance(), path.length(), 0.05f);
    float nearest = INFINITY;
    int frames = 0;
    for (; frames < 20 * 60 && agent->hasPath(); ++frames) {
        Frames(1);
        nearest = std::min(nearest, ToBox(agent->transform().position(), {0, 0, 0}, {2, 1, 2}));
    }
    EXPECT_FALSE(agent->hasPath()) << "arrived";
    EXPECT_NEAR(agent->transform().position().x, to.x, 1e-3f);
    EXPECT_NEAR(agent->transform().position().z, to.z, 1e-3f);
    EXPECT_GT(nearest, 0.3f);
    EXPECT_NEAR(frames * kDt * agent->speed, path.length(), 0.2f) << "at its speed";

    // One that holds three metres short, along the path; then Warp puts it elsewhere at once.
    NavMeshAgent* holder = Agent(from);
    holder->stoppingDistance = 3;
    Frames(1);
    ASSERT_TRUE(holder->SetDestination(to));
    Frames(20 * 60);
    EXPECT_TRUE(holder->hasPath()) << "holding keeps the path";
    EXPECT_NEAR(holder->remainingDistance(), 3, 0.01f);
    EXPECT_EQ(holder->velocity(), Vec3{});
    const Vec3 held = holder->transform().position();
    EXPECT_NEAR(std::hypot(held.x - to.x, held.z - to.z), 3, 0.01f) << "on the last leg";
    holder->Warp({-5, 0, 12});
    EXPECT_FALSE(holder->hasPath());
    EXPECT_EQ(holder->transform().position(), (Vec3{-5, 0, 12}));
    Frames(30);
    EXPECT_EQ(holder->transform().position(), (Vec3{-5, 0, 12})) << "and stands there";
}

// The mesh is built once; an obstacle shown, hidden, destroyed or added later rebuilds the tiles
// under it on the next frame, and paths planned on the old tiles are planned again. Foliage never
// blocks, and a trunk blocks as a cylinder.
TEST_F(NavMeshTest, ObstaclesChangedAfterTheBuildRebuildTheirTiles) {
    NavMeshSurface* surface = Flat();
    NavMeshObstacle* rock = Rock({0, 0, 0}, {4, 2, 4});
    GameObject* bush = GameObject::Create("Bush");
    bush->tag = "Foliage";
    bush->AddComponent<NavMeshObstacle>()->size = {3, 2, 3};
    bush->transform().SetPosition({0, 0, 10});
    Frames(1);
    const int tiles = surface->polygonCount();
    EXPECT_FALSE(surface->Walkable(0, 0));
    EXPECT_TRUE(surface->Walkable(0, 10)) << "deer walk through foliage";

    auto corners = [&](float z) {
        return surface->CalculatePath({-10, 0, z}, {10, 0, z}).corners.size();
    };
    EXPECT_GE(corners(0.3f), 3u);
    rock->gameObject().SetActive(false);
    Frames(1);
    EXPECT_TRUE(surface->Walkable(0, 0)) << "hidden: the ground is free";
    EXPECT_EQ(corners(0.3f), 2u);
    rock->gameObject().SetActive(true);
    Frames(1);
    EXPECT_FALSE(surface->Walkable(0, 0));
    EXPECT_EQ(surface->polygonCount(), tiles);

    // An agent on its way when a trunk is planted in front of it walks round the trunk.
    NavMeshAgent* agent = Agent({-10, 0, -8});
    Frames(1);
    ASSERT_TRUE(agent->SetDestination({10, 0, -8}));
    GameObject* tree = GameObject::Create("Trunk");
    tree->transform().SetPosition({2, 0, -8});
    auto* trunk = tree->AddComponent<NavMeshObstacle>();
    trunk->shape = NavMeshObstacle::Shape::Capsule;
    trunk->radius = 0.5f;
    trunk->height = 4;
    trunk->center = {0, 2, 0};
    Engine::FlushAwake();
    EXPECT_TRUE(surface->Walkable(2.4f, -8)) << "not built in before the next frame";
    float nearest = INFINITY;
    for (int frame = 0; frame < 15 * 60 && agent->hasPath(); ++frame) {
        Frames(1);
        const Vec3 p = agent->transform().position();
        nearest = std::min(nearest, std::hypot(p.x - 2, p.z + 8));
    }
    EXPECT_FALSE(surface->Walkable(2.4f, -8));
    EXPECT_TRUE(surface->Walkable(2, -6.5f)) << "a cylinder, not its box";
    EXPECT_FALSE(agent->hasPath());
    EXPECT_GT(nearest, 0.5f + 0.3f) << "kept its radius from the trunk";

    Destroy(&rock->gameObject());
    Frames(2);
    EXPECT_TRUE(surface->Walkable(0, 0)) << "destroyed: the ground is free";
}

// On a terrain the mesh follows the ground: agents stand on it through the height cache, and
// ground steeper than the agent's slope is left out.
TEST_F(NavMeshTest, OnATerrainAgentsKeepToTheGroundAndSteepGroundIsLeftOut) {
    GameObject* g = GameObject::Create("Terrain");
    g->transform().SetPosition({0, 2, 0});
    auto* terrain = g->AddComponent<Terrain>();
    terrain->size = {80, 60, 80};
    // A gentle rise to x = 40, then a cliff face of 60 degrees, then a plateau.
    terrain->heightAt = [](float x, float) {
        if (x < 40) return 0.1f * x;
        if (x < 50) return 4 + std::tan(60 * 3.14159265f / 180) * (x - 40);
        return 4 + std::tan(60 * 3.14159265f / 180) * 10;
    };
    NavMeshSurface* surface = g->AddComponent<NavMeshSurface>();
    Frames(1);
    ASSERT_TRUE(surface->hasMesh());
    EXPECT_TRUE(surface->Walkable(20, 40));
    EXPECT_FALSE(surface->Walkable(45, 40)) << "the cliff";
    EXPECT_TRUE(surface->Walkable(65, 40)) << "the plateau";
    EXPECT_FALSE(surface->Walkable(0.1f, 40)) << "the ground's edge, less the radius";

    NavMeshAgent* agent = Agent({10, 50, 40});
    Frames(1);
    EXPECT_FALSE(agent->SetDestination({70, 0, 40})) << "the plateau is not joined to the slope";
    ASSERT_TRUE(agent->SetDestination({35, 0, 30}));
    for (int frame = 0; frame < 20 * 60 && agent->hasPath(); ++frame) {
        Frames(1);
        const Vec3 p = agent->transform().position();
        ASSERT_NEAR(p.y, 2 + 0.1f * p.x, 1e-3f) << "frame " << frame;
    }
    EXPECT_FALSE(agent->hasPath());
}

// Agents on a mesh move on the game's clock: nothing while paused, half as far in half time,
// and a lower speed (slow motion) at once.
TEST_F(NavMeshTest, AgentsOnTheMeshMoveOnTheScaledClock) {
    Flat();
    NavMeshAgent* agent = Agent({-20, 0, 0}, 4);
    Frames(1);
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    Frames(30);
    const float x = agent->transform().position().x;
    EXPECT_NEAR(x, -20 + 30 * 4 * kDt, 0.05f);
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(agent->transform().position().x, x);
    EXPECT_EQ(agent->velocity(), Vec3{});
    Time::SetTimeScale(0.5f);
    Frames(1);
    EXPECT_NEAR(agent->transform().position().x - x, 4 * 0.5f * kDt, 1e-4f);
    Time::SetTimeScale(1);
    agent->speed = 1;
    Frames(1);
    EXPECT_NEAR(agent->velocity().magnitude(), 1, 1e-4f) << "slowed at once";
    agent->Stop();
    Frames(1);
    EXPECT_EQ(agent->velocity(), Vec3{});
    EXPECT_TRUE(agent->hasPath());
}

// Without a mesh under it (no surface, or a hidden one) an agent walks in a straight line.
TEST_F(NavMeshTest, WithoutAShownSurfaceAgentsWalkStraight) {
    NavMeshSurface* surface = Flat();
    Rock({0, 0, 0}, {4, 2, 4});
    NavMeshAgent* agent = Agent({-10, 0, 0.3f});
    Frames(1);
    ASSERT_TRUE(agent->SetDestination({10, 0, 0.3f}));
    EXPECT_EQ(agent->navSurface(), surface);
    EXPECT_GE(agent->pathCorners().size(), 4u) << "the agent, then round the rock";
    surface->gameObject().SetActive(false);
    Frames(60);
    EXPECT_EQ(agent->navSurface(), nullptr);
    EXPECT_NEAR(agent->transform().position().z, 0.3f, 1e-4f) << "straight on";
    EXPECT_TRUE(agent->SetDestination({10, 0, 5}));
    EXPECT_EQ(agent->pathCorners().size(), 2u);

    Engine::Reset();
    NavMeshAgent* lone = Agent({0, 0, 0});
    Frames(1);
    ASSERT_TRUE(lone->SetDestination({5, 0, 0}));
    EXPECT_EQ(lone->navSurface(), nullptr);
    Frames(120);
    EXPECT_EQ(lone->transform().position(), (Vec3{5, 0, 0}));
}

// Agents come and go while others walk: one destroyed and two new ones joining between two
// frames all keep to their own paths.
TEST_F(NavMeshTest, AgentsComingAndGoingBetweenFramesKeepTheirOwnPaths) {
    NavMeshSurface* surface = Flat();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i) agents.push_back(Agent({-20, 0, -10 + 10.0f * i}));
    Frames(1);
    for (NavMeshAgent* a : agents)
        ASSERT_TRUE(a->SetDestination(a->transform().position() + Vec3{40, 0, 0}));
    Frames(30);
    EXPECT_EQ(surface->agentCount(), 3u);
    Destroy(&agents[1]->gameObject());
    Frames(1);
    EXPECT_EQ(surface->agentCount(), 2u);
    for (float z : {-5.0f, 5.0f}) {
        NavMeshAgent* late = Agent({-20, 0, z});
        Engine::FlushAwake();
        ASSERT_TRUE(late->SetDestination({20, 0, z}));
        agents.push_back(late);
    }
    EXPECT_EQ(surface->agentCount(), 4u);
    Frames(20 * 60);
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
        EXPECT_FALSE(agents[i]->hasPath()) << i;
        EXPECT_NEAR(agents[i]->transform().position().x, 20, 1e-3f) << i;
    }
}

// Goals the mesh cannot give as they are: each ends in a sound answer and at most one log line.
TEST_F(NavMeshTest, GoalsOffTheMeshOrOutOfReach) {
    struct Case {
        const char* name;
        Vec3 goal;
        bool reached;    // SetDestination plans a path
        float nearGoal;  // the path ends this near the goal on x/z, at most
    };
    const std::vector<Case> cases = {
        {"inside a rock: the nearest point round it", {12, 0, 0}, true, 2.1f},
        {"past the edge of the ground: the edge", {10, 0, 38}, true, 8.7f},
        {"inside a closed pen: cannot be reached", {-15, 0, -15}, false, 0},
        {"far off the ground: beyond the search", {500, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Log::Clear();
        NavMeshSurface* surface = Flat();
        Rock({12, 0, 0}, {3, 2, 3});
        // A pen of four walls with room inside, closed all round.
        for (Vec3 wall : {Vec3{-15, 0, -19}, {-15, 0, -11}, {-19, 0, -15}, {-11, 0, -15}}) {
            const bool alongX = wall.z != -15;
            Rock(wall, alongX ? Vec3{9, 2, 1} : Vec3{1, 2, 9});
        }
        NavMeshAgent* agent = Agent({0, 0, 0});
        Frames(1);
        ASSERT_TRUE(surface->built()) << c.name;
        EXPECT_TRUE(surface->Walkable(-15, -15)) << c.name << ": the pen has ground inside";

        const std::size_t lines = Log::Count();
        EXPECT_EQ(agent->SetDestination(c.goal), c.reached) << c.name;
        if (!c.reached) {
            EXPECT_EQ(Log::Count(), lines + 1) << c.name << ": one line";
            EXPECT_TRUE(Log::Contains("nav agent Walker: destination")) << c.name;
            EXPECT_TRUE(Log::Contains("cannot be reached")) << c.name;
            EXPECT_FALSE(agent->hasPath()) << c.name;
            EXPECT_EQ(agent->destination(), agent->transform().position()) << c.name;
            Frames(60);
            EXPECT_EQ(agent->transform().position(), (Vec3{0, 0, 0})) << c.name << ": stands";
            continue;
        }
        EXPECT_EQ(Log::Count(), lines) << c.name;
        const Vec3 end = agent->destination();
        const float off = std::hypot(end.x - c.goal.x, end.z - c.goal.z);
        EXPECT_GT(off, 0.2f) << c.name << ": taken onto the mesh, to " << end.x << ", " << end.z;
        EXPECT_LE(off, c.nearGoal) << c.name;
        EXPECT_GT(ToBox(end, {12, 0, 0}, {1.5f, 1, 1.5f}), 0.3f) << c.name << ": clear of the rock";
        EXPECT_LE(std::max(std::fabs(end.x), std::fabs(end.z)), 30) << c.name << ": on the ground";
        for (int frame = 0; frame < 30 * 60 && agent->hasPath(); ++frame) Frames(1);
        EXPECT_FALSE(agent->hasPath()) << c.name << ": arrived";
        EXPECT_NEAR(agent->transform().position().x, end.x, 1e-3f) << c.name;
        EXPECT_NEAR(agent->transform().position().z, end.z, 1e-3f) << c.name;
    }
}

// Fifteen agents on a ring, each sent to the far side: they steer round one another, their
// discs never overlap, and every one gets there. The same start gives the same run.
TEST_F(NavMeshTest, FifteenCrossingAgentsNeverOverlapAndAllArrive) {
    auto run = [&](std::vector<Vec3>& track) {
        Engine::Reset();
        Flat();
        std::vector<NavMeshAgent*> agents;
        constexpr int kCount = 15;
        constexpr float kRing = 12;
        for (int i = 0; i < kCount; ++i) {
            const float a = 2 * 3.14159265f * static_cast<float>(i) / kCount;
            NavMeshAgent* agent = Agent({kRing * std::cos(a), 0, kRing * std::sin(a)}, 2);
            agent->radius = 1.2f + 0.05f * static_cast<float>(i % 4);  // deer of four sizes
            agents.push_back(agent);
        }
        Frames(1);
        for (int i = 0; i < kCount; ++i) {
            const Vec3 at = agents[static_cast<std::size_t>(i)]->transform().position();
            ASSERT_TRUE(agents[static_cast<std::size_t>(i)]->SetDestination({-at.x, 0, -at.z}));
        }
        float closest = INFINITY;  // the least gap between two discs, over the whole run
        int frames = 0;
        auto moving = [&] {
            for (NavMeshAgent* a : agents)
                if (a->hasPath()) return true;
            return false;
        };
        for (; frames < 60 * 60 && moving(); ++frames) {
            Frames(1);
            for (std::size_t i = 0; i < agents.size(); ++i)
                for (std::size_t j = i + 1; j < agents.size(); ++j) {
                    const Vec3 p = agents[i]->transform().position();
                    const Vec3 q = agents[j]->transform().position();
                    closest = std::min(closest, std::hypot(p.x - q.x, p.z - q.z) -
                                                    agents[i]->radius - agents[j]->radius);
                }
            for (NavMeshAgent* a : agents) track.push_back(a->transform().position());
        }
        EXPECT_GE(closest, -1e-3f) << "two discs overlapped";
        EXPECT_FALSE(moving()) << "some never arrived in a minute";
        for (NavMeshAgent* a : agents) {
            const Vec3 p = a->transform().position();
            EXPECT_NEAR(std::hypot(p.x, p.z), 12, 0.01f) << "each ends on the far side";
        }
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second) << "the same start gives the same run";
}

}  // namespace
}  // namespace engine
