// The navigation meshes of the game's scenes: built on each scene's first frame from its
// terrain, with its rocks, trunks and buildings cut out; deer walk round them and round one
// another.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mission/enemy_movement_script.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/nav_mesh.h"
#include "platform/engine/terrain.h"
#include "scene_fixture.h"
#include "scenes/deer_templates.h"
#include "scenes/intro_scene.h"
#include "scenes/mission_scene.h"
#include "scenes/walk_obstacles.h"

namespace scenes_test {
namespace {

// Where something stands: its middle on x/z and how far round it reaches.
struct Standing {
    std::string name;
    Vec3 at;
    float reach;
};

// Every obstacle of the loaded scenes, as a disc that holds its footprint.
std::vector<Standing> Obstacles() {
    std::vector<Standing> out;
    for (engine::NavMeshObstacle* o : engine::FindObjectsOfType<engine::NavMeshObstacle>()) {
        const engine::NavMeshObstacle::Footprint f = o->footprint();
        const Vec3 mid = (f.min + f.max) * 0.5f;
        out.push_back(
            {o->gameObject().Path(), mid, std::hypot(f.max.x - f.min.x, f.max.z - f.min.z) / 2});
    }
    return out;
}

// How far inside the nearest obstacle's disc `p` lies (negative: outside), and which.
float Inside(Vec3 p, const std::vector<Standing>& obstacles, std::string& which) {
    float deepest = -INFINITY;
    for (const Standing& s : obstacles) {
        const float in = s.reach - std::hypot(p.x - s.at.x, p.z - s.at.z);
        if (in > deepest) {
            deepest = in;
            which = s.name;
        }
    }
    return deepest;
}

class WalkableGroundTest : public SceneTest {};

TEST_F(WalkableGroundTest, EachSceneBuildsItsMeshOnItsFirstFrameWithItsScenery) {
    std::vector<int> scenes;
    for (const scenes::WorldSettings& world : scenes::MissionWorlds())
        scenes.push_back(world.buildIndex);
    scenes.push_back(scenes::kIntroIndex);
    for (int index : scenes) {
        SCOPED_TRACE(index);
        SetUp();
        Load(index);
        if (MissionManager* mission = MissionManager::Instance()) mission->gameOver = true;
        auto* surface = engine::FindObjectOfType<engine::NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->gameObject().name, "Terrain");
        EXPECT_FALSE(surface->built()) << "built on the first frame, after the trees are planted";
        Frames(1);
        ASSERT_TRUE(surface->hasMesh());
        EXPECT_TRUE(engine::Log::Contains("navigation mesh Terrain: "));

        // Rocks, trunks (the planted trees' too) and the windmill stand in the way; their
        // middles cannot be stood on.
        const std::vector<Standing> obstacles = Obstacles();
        const bool mission = index != scenes::kIntroIndex;
        std::size_t rocks = 0, trunks = 0, buildings = 0, woods = 0;
        for (const Standing& s : obstacles) {
            woods += s.name.find("WoodTree") != std::string::npos;
            rocks += s.name.find("Rock") != std::string::npos;
            trunks += s.name.find("Tree") != std::string::npos;
            buildings += s.name.find("Windmill") != std::string::npos;
            EXPECT_FALSE(surface->Walkable(s.at.x, s.at.z)) << s.name;
        }
        // A mission's 14 boulders and 10 stones; its 21 planted trees and the wood round the
        // clearing (30 trees, 46 in the autumn wood).
        EXPECT_EQ(rocks, mission ? 24u : 14u);
        EXPECT_EQ(woods, mission ? (index == scenes::WorldTwo().buildIndex ? 46u : 30u) : 0u);
        EXPECT_EQ(trunks, mission ? 21u + woods : 60u);
        EXPECT_EQ(buildings, mission ? 1u : 0u);

        // Every waypoint and escape point can be reached from every other and from every
        // spawn point.
        std::vector<Vec3> places;
        for (const char* tag : {"Destination", "EndPoint", "Destinations"})
            for (GameObject* g : Tagged(tag)) places.push_back(g->transform().position());
        for (auto* point : engine::FindObjectsOfType<sniper::SpawnPoint>())
            places.push_back(point->transform().position());
        ASSERT_GE(places.size(), 6u);
        for (Vec3 a : places)
            for (Vec3 b : places) {
                const engine::NavMeshPath path = surface->CalculatePath(a, b);
                EXPECT_EQ(path.status, engine::NavMeshPath::Status::Complete)
                    << "(" << a.x << ", " << a.z << ") to (" << b.x << ", " << b.z << ")";
            }
    }
}

// A deer sent through a row of trunks threads a gap between two of them and arrives, never
// coming nearer a trunk than its own half width.
TEST_F(WalkableGroundTest, ADeerSentThroughARowOfTrunksArrivesWithoutCrossingOne) {
    auto* ground = GameObject::Create("Terrain");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {60, 10, 60};
    terrain->heightAt = [](float x, float) { return 2 + 0.02f * x; };
    scenes::WalkableGround(ground);
    // Trunks as the missions' trees carry them, three metres apart.
    std::vector<Vec3> trunks;
    for (float x = 1.5f; x < 60; x += 3) {
        auto* trunk = GameObject::Create("Trunk");
        trunk->transform().SetPosition({x, 2 + 0.02f * x, 30});
        trunk->transform().localScale = {0.5f, 4, 0.5f};
        scenes::MarkTrunk(trunk, 0.5f, 1);
        trunks.push_back(trunk->transform().position());
    }
    GameObject* deer = engine::Instantiate(scenes::DeerTemplate(1), {31, 0, 18}, Vec3{});
    deer->GetComponent<EnemyMovementScript>()->enabled = false;  // sent by hand
    auto* agent = deer->GetComponent<engine::NavMeshAgent>();
    agent->speed = scenes::DeerKindAt(1).normalSpeed;
    Frames(1);
    // Straight ahead lies a trunk (at x = 31.5): the path turns into a gap.
    const Vec3 goal{31.2f, 0, 44};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_GE(agent->pathCorners().size(), 3u);
    const float halfWidth = 0.3f * scenes::DeerKindAt(1).scale;
    float nearest = INFINITY;
    bool crossed = false;
    for (int frame = 0; frame < 30 * 60 && agent->hasPath(); ++frame) {
        Frames(1);
        const Vec3 p = deer->transform().position();
        ASSERT_NEAR(p.y, 2 + 0.02f * p.x, 1e-3f) << "on the ground";
        crossed |= p.z > 30;
        for (Vec3 t : trunks) nearest = std::min(nearest, std::hypot(p.x - t.x, p.z - t.z));
    }
    EXPECT_FALSE(agent->hasPath()) << "arrived";
    EXPECT_TRUE(crossed);
    EXPECT_NEAR(deer->transform().position().x, goal.x, 1e-3f);
    EXPECT_NEAR(deer->transform().position().z, goal.z, 1e-3f);
    EXPECT_GT(nearest, 0.25f + halfWidth) << "never into a trunk";
}

// A whole mission of fifteen deer: none ever stands in a rock, a trunk or the windmill, and no
// two deer stand inside each other.
TEST_F(WalkableGroundTest, MissionDeerKeepOutOfTheSceneryAndOfOneAnother) {
    progress::Prefs::SetInt("NextMissionNum", 10);
    engine::Random::InitState(3);
    Load(scenes::WorldOne().buildIndex);
    Frames(1);
    const std::vector<Standing> obstacles = Obstacles();
    int walking = 0;
    for (int frame = 0; frame < 90 * 60; ++frame) {
        Frames(1);
        std::vector<GameObject*> deer = ListedDeer();
        for (std::size_t i = 0; i < deer.size(); ++i) {
            const Vec3 p = deer[i]->transform().position();
            std::string which;
            ASSERT_LT(Inside(p, obstacles, which), 0.0f)
                << deer[i]->name << " stands in " << which << " at frame " << frame;
            const auto* a = deer[i]->GetComponent<engine::NavMeshAgent>();
            walking += a->velocity().magnitude() > 0.5f;
            if (!a->navSurface()) continue;  // not on the ground yet
            for (std::size_t j = i + 1; j < deer.size(); ++j) {
                const auto* b = deer[j]->GetComponent<engine::NavMeshAgent>();
                if (!b->navSurface()) continue;
                const Vec3 q = deer[j]->transform().position();
                ASSERT_GE(std::hypot(p.x - q.x, p.z - q.z), a->radius + b->radius - 1e-3f)
                    << deer[i]->name << " and " << deer[j]->name << " at frame " << frame;
            }
        }
    }
    EXPECT_EQ(ListedDeer().size(), 15u);
    EXPECT_GT(walking, 60 * 60) << "they did walk";
}

}  // namespace
}  // namespace scenes_test
