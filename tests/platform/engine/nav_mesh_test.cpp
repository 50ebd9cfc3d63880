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
}

}  // namespace
}  // namespace engine
