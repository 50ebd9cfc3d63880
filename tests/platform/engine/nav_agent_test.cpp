#include "platform/engine/nav_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;

class NavAgentTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }

    // An agent whose speed changes at once, so that the distances below are exact; the
    // acceleration has its own test.
    NavMeshAgent* Agent(Vec3 at) {
        GameObject* g = GameObject::Create("Deer");
        g->transform().SetPosition(at);
        auto* agent = g->AddComponent<NavMeshAgent>();
        agent->acceleration = INFINITY;
        return agent;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Step(kDt);
    }
};

TEST_F(NavAgentTest, ANewAgentIsHeadingForWhereItStands) {
    NavMeshAgent* agent = Agent({3, 1, 4});
    EXPECT_EQ(agent->destination(), (Vec3{3, 1, 4}));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0);
    Frames(10);
    EXPECT_EQ(agent->transform().position(), (Vec3{3, 1, 4}));
    agent->transform().SetPosition({-2, 0, 7});
    EXPECT_EQ(agent->destination(), (Vec3{-2, 0, 7})) << "follows the agent until one is set";

    ASSERT_TRUE(agent->SetDestination({10, 0, 7}));
    EXPECT_EQ(agent->destination(), (Vec3{10, 0, 7}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 12);
}

TEST_F(NavAgentTest, WalksStraightAtItsSpeedAndStopsWhereItShould) {
    struct Case {
        std::string name;
        std::function<void(NavMeshAgent&)> setup;
        Vec3 target;
        int frames;
        float x;  // where the agent ends up on the x axis
        bool hasPath;
        float speedNow;  // length of velocity() after the last frame
    };
    const std::vector<Case> cases = {
        {"default speed", [](NavMeshAgent&) {}, {100, 0, 0}, 60, 3.5f, true, 3.5f},
        {"own speed", [](NavMeshAgent& a) { a.speed = 2; }, {100, 0, 0}, 30, 1, true, 2},
        {"arrives and stands", [](NavMeshAgent& a) { a.speed = 10; }, {5, 0, 0}, 60, 5, false, 0},
        {"one long step does not overshoot",
         [](NavMeshAgent& a) { a.speed = 600; },
         {1, 0, 0},
         1,
         1,
         false,
         60},
        {"holds at the stopping distance",
         [](NavMeshAgent& a) {
             a.speed = 10;
             a.stoppingDistance = 1.5f;
         },
         {5, 0, 0},
         60,
         3.5f,
         true,
         0},
        {"stopped holds its place", [](NavMeshAgent& a) { a.Stop(); }, {100, 0, 0}, 60, 0, true, 0},
        {"speed zero stands still",
         [](NavMeshAgent& a) { a.speed = 0; },
         {100, 0, 0},
         60,
         0,
         true,
         0},
        {"negative speed stands still",
         [](NavMeshAgent& a) { a.speed = -3; },
         {100, 0, 0},
         60,
         0,
         true,
         0},
        {"walks back towards -x",
         [](NavMeshAgent& a) { a.speed = 1; },
         {-100, 0, 0},
         60,
         -1,
         true,
         1},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        NavMeshAgent* agent = Agent({0, 0, 0});
        c.setup(*agent);
        ASSERT_TRUE(agent->SetDestination(c.target)) << c.name;
        Frames(c.frames);
        Vec3 p = agent->transform().position();
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.name;
        EXPECT_EQ(p.z, 0) << c.name << ": straight line";
        EXPECT_EQ(p.y, 0) << c.name;
        EXPECT_EQ(agent->hasPath(), c.hasPath) << c.name;
        EXPECT_NEAR(agent->velocity().magnitude(), c.speedNow, 1e-3f) << c.name;
        if (c.hasPath) {
            EXPECT_NEAR(agent->remainingDistance(), std::fabs(c.target.x - p.x), 1e-3f) << c.name;
        }
    }
}

TEST_F(NavAgentTest, SettingADestinationDoesNotResumeAStoppedAgent) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    agent->speed = 1;
    agent->Stop();
    agent->SetDestination({0, 0, 10});
    Frames(30);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_EQ(agent->transform().position(), Vec3{});
    agent->Resume();
    Frames(30);
    EXPECT_NEAR(agent->transform().position().z, 0.5f, 1e-3f);
    agent->isStopped = true;
    Frames(30);
    EXPECT_NEAR(agent->transform().position().z, 0.5f, 1e-3f);
    EXPECT_EQ(agent->velocity(), Vec3{});
}

TEST_F(NavAgentTest, TurnsTowardsWhereItWalks) {
    struct Case {
        std::string name;
        float angularSpeed;
        bool updateRotation;
        int frames;
        float yaw;
    };
    const std::vector<Case> cases = {
        {"turns at its angular speed", 120, true, 30, 60},
        {"ends facing the way", 120, true, 60, 90},
        {"fast turner", 1e6f, true, 1, 90},
        {"rotation left alone", 120, false, 60, 0},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        NavMeshAgent* agent = Agent({0, 0, 0});
        agent->angularSpeed = c.angularSpeed;
        agent->updateRotation = c.updateRotation;
        agent->SetDestination({100, 0, 0});  // along +x: a yaw of 90
        Frames(c.frames);
        EXPECT_NEAR(agent->transform().eulerAngles().y, c.yaw, 0.01f) << c.name;
    }
}

TEST_F(NavAgentTest, SpeedsUpAtItsAccelerationAndSlowsDownAtOnce) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    agent->acceleration = 8;
    agent->speed = 4;
    agent->SetDestination({100, 0, 0});
    Frames(30);  // 8 m/s/s reaches 4 m/s in half a second, a little more each frame
    float walked = 0;
    for (int k = 1; k <= 30; ++k) walked += std::min(4.0f, 8.0f * k * kDt) * kDt;
    EXPECT_NEAR(agent->transform().position().x, walked, 1e-3f);
    EXPECT_NEAR(agent->velocity().magnitude(), 4, 1e-3f);

    agent->speed = 1;  // slow motion: at once, not at the acceleration
    Frames(1);
    EXPECT_NEAR(agent->velocity().magnitude(), 1, 1e-3f);

    Time::SetTimeScale(0);  // paused: nothing moves, and the speed is kept for the resume
    const Vec3 held = agent->transform().position();
    Frames(10);
    EXPECT_EQ(agent->transform().position(), held);
    EXPECT_EQ(agent->velocity(), Vec3{});
    Time::SetTimeScale(0.5f);  // bullet time: half the step
    Frames(1);
    EXPECT_NEAR(agent->transform().position().x - held.x, 0.5f * kDt, 1e-4f);

    struct Case {
        float acceleration;
        bool logged;
    };
    for (auto [acceleration, logged] :
         {Case{0, false}, {INFINITY, false}, {-1, true}, {NAN, true}}) {
        Engine::Reset();
        Log::Clear();
        NavMeshAgent* a = Agent({0, 0, 0});
        a->acceleration = acceleration;
        a->speed = 3;
        a->SetDestination({100, 0, 0});
        Frames(2);
        EXPECT_NEAR(a->velocity().magnitude(), 3, 1e-3f) << acceleration << ": at once";
        EXPECT_EQ(Log::Contains("nav agent Deer: acceleration"), logged) << acceleration;
        EXPECT_LE(Log::Count(), 1u) << acceleration << ": said once";
    }
}

TEST_F(NavAgentTest, KeepsToTheGround) {
    GameObject* g = GameObject::Create("Ground");
    g->transform().SetPosition({0, 1, 0});
    auto* ground = g->AddComponent<Terrain>();
    ground->size = {50, 20, 50};
    ground->heightAt = [](float x, float) { return 0.1f * x; };

    NavMeshAgent* agent = Agent({10, 30, 10});
    agent->speed = 5;
    agent->SetDestination({70, 0, 10});
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Engine::Step(kDt);
        Vec3 p = agent->transform().position();
        float expected = p.x <= 50 ? 1 + 0.1f * p.x : 6;  // past the edge it keeps its height
        ASSERT_NEAR(p.y, expected, 1e-3f) << "frame " << frame << " at x " << p.x;
    }
    EXPECT_NEAR(agent->transform().position().x, 50, 1e-3f);  // 8 s at 5 m/s from x = 10
    EXPECT_NEAR(agent->velocity().magnitude(), 5, 1e-3f) << "speed is measured on x/z";

    agent->Warp({20, 50, 20});
    EXPECT_NEAR(agent->transform().position().y, 3, 1e-3f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->destination(), agent->transform().position());
}

TEST_F(NavAgentTest, WithoutATerrainTheHeightIsKept) {
    NavMeshAgent* agent = Agent({0, 7, 0});
    agent->SetDestination({10, 0, 0});
    Frames(60);
    EXPECT_EQ(agent->transform().position().y, 7);
    EXPECT_NEAR(agent->transform().position().x, 3.5f, 1e-3f);
}

TEST_F(NavAgentTest, PointsThatAreNotPointsAreRefused) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    agent->SetDestination({5, 0, 0});
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_TRUE(Log::Contains("nav agent Deer: destination"));
    EXPECT_EQ(agent->destination(), (Vec3{5, 0, 0})) << "the old path is kept";
    agent->Warp({INFINITY, 0, 0});
    EXPECT_TRUE(Log::Contains("nav agent Deer: warp to"));
    EXPECT_EQ(agent->transform().position(), Vec3{});
    Frames(60);
    EXPECT_NEAR(agent->transform().position().x, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace engine
