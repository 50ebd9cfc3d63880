// A deer walking round a rock that stands between it and where it goes, drawn offscreen: seen
// from above and beside, it is drawn beside the rock, never over it, with its track bending round
// the rock. (With DEERHUNT_SCENE_SHOTS set, the view is kept as a picture to look at.)
#include <cmath>
#include <vector>

#include "mission/enemy_movement_script.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/nav_mesh.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "scene_view_fixture.h"
#include "scenes/deer_templates.h"
#include "scenes/walk_obstacles.h"

namespace desktop_test {
namespace {

using engine::GameObject;
using engine::Vec3;

bool Grassy(Rgb p) { return p.g > p.r + 10 && p.g > p.b + 10; }

TEST_F(SceneViewTest, ADeerWalksRoundARockInItsWay) {
    GameObject::Create("Look")->AddComponent<engine::SceneLook>();
    auto* ground = GameObject::Create("Terrain");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = {80, 10, 80};
    terrain->heightAt = [](float, float) { return 1.0f; };
    scenes::WalkableGround(ground);

    const Vec3 rockAt{40, 1, 40};
    auto* rock = GameObject::Create("Rock");
    rock->transform().SetPosition(rockAt);
    const Vec3 rockSize{4, 2.4f, 3.5f};
    auto* look = rock->AddComponent<engine::MeshRenderer>();
    look->shape = engine::Shape::Rock;
    look->size = rockSize;
    look->color = {0.48f, 0.47f, 0.45f, 1};
    look->offset = {0, rockSize.y * 0.3f, 0};
    scenes::MarkObstacle(rock, rockSize, {0, rockSize.y * 0.3f, 0});

    GameObject* deer = engine::Instantiate(scenes::DeerTemplate(1), {40, 1, 28}, Vec3{});
    deer->GetComponent<EnemyMovementScript>()->enabled = false;  // sent by hand
    auto* agent = deer->GetComponent<engine::NavMeshAgent>();
    agent->speed = 2;

    auto* eye = GameObject::Create("Eye");
    eye->tag = "MainCamera";
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->fieldOfView = 50;
    Frames(1);
    Aim({40, 24, 22}, {40, 1, 41});  // from above, behind where it starts
    ASSERT_TRUE(agent->SetDestination({40, 1, 53}));

    // Walk until it is level with the rock, leaving small white markers on its track.
    std::vector<Vec3> track;
    for (int frame = 0; frame < 20 * 60 && deer->transform().position().z < rockAt.z; ++frame) {
        Frames(1);
        if (frame % 15 == 0) {
            const Vec3 p = deer->transform().position();
            track.push_back(p);
            auto* mark = GameObject::Create("Track");
            mark->transform().SetPosition(p + Vec3{0, 0.05f, 0});
            auto* dot = mark->AddComponent<engine::MeshRenderer>();
            dot->shape = engine::Shape::Box;
            dot->size = {0.2f, 0.1f, 0.2f};
            dot->color = {1, 1, 1, 1};
            dot->emissive = true;
        }
    }
    const Vec3 beside = deer->transform().position();
    ASSERT_NEAR(beside.z, rockAt.z, 0.1f) << "it came level with the rock";
    EXPECT_GT(std::fabs(beside.x - rockAt.x), rockSize.x / 2 + 0.3f) << "and passes beside it";
    Frames(1);
    Render();

    // The deer is drawn where it stands, the rock where it lies, apart on the screen.
    float deerX = 0, deerY = 0, rockX = 0, rockY = 0;
    ASSERT_TRUE(desktop::ProjectToScreen(beside + Vec3{0, 1, 0}, kWidth, kHeight, deerX, deerY));
    ASSERT_TRUE(desktop::ProjectToScreen(rockAt + Vec3{0, 0.8f, 0}, kWidth, kHeight, rockX, rockY));
    EXPECT_GT(std::fabs(deerX - rockX), 20) << "beside the rock on the screen";
    const Rgb onDeer = At(static_cast<int>(deerX), static_cast<int>(deerY));
    const Rgb onRock = At(static_cast<int>(rockX), static_cast<int>(rockY));
    EXPECT_FALSE(Grassy(onDeer)) << "the deer covers the grass where it stands";
    EXPECT_FALSE(Grassy(onRock)) << "so does the rock";
    EXPECT_LT(std::abs(onRock.r - onRock.g), 25) << "a grey rock";

    // The track bends: it starts straight at the rock and goes out to its side.
    ASSERT_GE(track.size(), 4u);
    EXPECT_NEAR(track.front().x, rockAt.x, 0.5f);
    EXPECT_GT(std::fabs(track.back().x - rockAt.x), rockSize.x / 2);
}

}  // namespace
}  // namespace desktop_test
