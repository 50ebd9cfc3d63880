/*
 * Checks which camera counts as the main one and what ground height a terrain reports. The fixture
 * supplies just an empty world, and each test builds its own objects. Camera tests vary tag,
 * depth, visibility and creation order. Terrain tests set a height function that can be worked out
 * by hand, then query it directly with SampleHeight or through the cached grid, which must agree
 * with it closely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/terrain.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

class CameraTerrainTest : public ::testing::Test {
protected:
    // Emplaced anew for each camera case, which takes the previous case's cameras away.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }
};

// One camera of a case. `active` is applied to the parent rig and `enabled` to the component, so
// the two ways of switching a camera off are tested apart.
struct CameraSetup {
    const char* name;
    bool mainTag;
    int depth;
    bool active = true;
    bool enabled = true;
};

TEST_F(CameraTerrainTest, MainCameraSelection) {
    struct Case {
        const char* name;
        std::vector<CameraSetup> cams;
        const char* expect;
    };
    // A usable camera with the main tag wins whatever its depth; only without one does the highest
    // depth decide, and creation order settles ties. Hidden or disabled cameras take no part in
    // either round.
    const std::vector<Case> cases = {
        {"no camera", {}, "<none>"},
        {"the tagged one wins over depth", {{"Eyes", true, 0}, {"Scope", false, 5}}, "Eyes"},
        {"first tagged one", {{"A", true, 0}, {"B", true, 3}}, "A"},
        {"tagged but hidden: highest depth",
         {{"Eyes", true, 9, false}, {"Scope", false, 2}, {"Kill", false, 4}},
         "Kill"},
        {"tagged but disabled: highest depth",
         {{"Eyes", true, 9, true, false}, {"Scope", false, 2}},
         "Scope"},
        {"depth tie: first created", {{"One", false, 1}, {"Two", false, 1}}, "One"},
        {"only hidden cameras",
         {{"Eyes", true, 0, false}, {"Scope", false, 0, true, false}},
         "<none>"},
    };
    for (const auto& c : cases) {
        SetUp();  // each case in a world of its own
        for (const auto& setup : c.cams) {
            auto* holder = GameObject::Create(std::string(setup.name) + "Rig");
            auto* go = GameObject::Create(setup.name, holder);
            if (setup.mainTag) go->tag = "MainCamera";
            auto* cam = go->AddComponent<Camera>();
            cam->depth = setup.depth;
            cam->enabled = setup.enabled;
            holder->SetActive(setup.active);  // hiding the rig hides the camera
        }
        Engine::FlushAwake();
        Camera* m = Camera::main();
        // A null result is turned into text so that the cases without a usable camera fit the same
        // comparison.
        EXPECT_EQ(m ? m->gameObject().name : "<none>", c.expect) << c.name;
    }
}

TEST_F(CameraTerrainTest, SwitchingByShowingAndHiding) {
    auto* eyes = GameObject::Create("Eyes");
    eyes->tag = "MainCamera";
    Camera* eyesCam = eyes->AddComponent<Camera>();
    auto* scope = GameObject::Create("Scope");
    scope->tag = "MainCamera";
    Camera* scopeCam = scope->AddComponent<Camera>();
    scopeCam->fieldOfView = 8;
    scope->SetActive(false);
    Engine::FlushAwake();

    EXPECT_EQ(Camera::main(), eyesCam);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{eyesCam}));
    eyes->SetActive(false);
    scope->SetActive(true);
    // No frame is stepped after the switch: showing and hiding change the answer at once.
    EXPECT_EQ(Camera::main(), scopeCam);
    EXPECT_EQ(Camera::main()->fieldOfView, 8);
    eyes->SetActive(true);
    // The list keeps creation order. "Eyes" was shown last but still comes first.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{eyesCam, scopeCam}));
}

TEST_F(CameraTerrainTest, SampleHeight) {
    auto* go = GameObject::Create("Valley");
    // The terrain's low corner, so height queries subtract 100 from x and 200 from z before
    // calling the function.
    go->transform().SetPosition({100, 5, 200});
    auto* t = go->AddComponent<Terrain>();
    t->size = {500, 100, 400};
    // Rises 0.1 m per metre east and 0.05 m per metre north; dips below 0 at the origin.
    t->heightAt = [](float x, float z) { return x * 0.1f + z * 0.05f - 1; };

    struct Case {
        const char* name;
        Vec3 at;
        float height;
    };
    // World (200, 300) is local (100, 100): 10 + 5 - 1 = 14. The terrain's own y of 5 is not
    // added. Positions outside are pulled to the nearest edge, so x = -1000 reads local 0 and z =
    // 5000 reads local 400. The corner itself gives -1, which is raised to 0.
    const std::vector<Case> cases = {
        {"inside", {200, 999, 300}, 10 + 5 - 1},  // the query's own height does not matter
        {"far corner", {600, 0, 600}, 50 + 20 - 1},
        {"west of the terrain: nearest edge", {-1000, 0, 300}, 0 + 5 - 1},
        {"north of the terrain: nearest edge", {200, 0, 5000}, 10 + 20 - 1},
        {"below the ground floor is clamped to 0", {100, 0, 200}, 0},
        {"NaN position reads as the corner", {std::nanf(""), 0, std::nanf("")}, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(t->SampleHeight(c.at), c.height) << c.name;
    EXPECT_EQ(t->position(), (Vec3{100, 5, 200}));

    t->heightAt = [](float, float) { return 1000.0f; };
    EXPECT_FLOAT_EQ(t->SampleHeight({200, 0, 300}), 100) << "above the top is clamped to size.y";
    // With no function set the terrain must not try to call it.
    t->heightAt = nullptr;
    EXPECT_FLOAT_EQ(t->SampleHeight({200, 0, 300}), 0) << "flat by default";
}

// The height cache gives the same ground as SampleHeight: exactly where the ground is flat or
// even, within millimetres on rolling hills; a new size is noticed, a new height function once
// told.
TEST_F(CameraTerrainTest, CachedHeightReadsTheSameGround) {
    auto* go = GameObject::Create("Valley");
    go->transform().SetPosition({100, 5, 200});
    auto* t = go->AddComponent<Terrain>();
    t->size = {500, 100, 400};
    t->heightAt = [](float x, float z) { return x * 0.1f + z * 0.05f - 1; };
    // The first points are inside, on a corner and beyond the edges; the last one falls between
    // sample points, so the cache has to blend its neighbours.
    for (Vec3 at : {Vec3{200, 999, 300},
                    {600, 0, 600},
                    {-1000, 0, 300},
                    {200, 0, 5000},
                    {100, 0, 200},
                    {333.3f, 0, 444.4f}})
        EXPECT_NEAR(t->CachedHeight(at), t->SampleHeight(at), 1e-4f) << at.x << ", " << at.z;

    t->heightAt = [](float x, float z) { return 20 + 3 * std::sin(x / 15) * std::cos(z / 11); };
    // Local (200, 200) under the old slope is 20 + 10 - 1 = 29. Assigning a new function does not
    // by itself refresh the cache.
    EXPECT_NEAR(t->CachedHeight({300, 0, 400}), 20 + 10 - 1, 1e-4f)
        << "still the old heights until told";
    t->HeightsChanged();
    float worst = 0;
    // Uneven strides, so the points land at many different places within the cells and not just on
    // the samples.
    for (float x = 100; x < 600; x += 7.3f)
        for (float z = 200; z < 600; z += 5.9f)
            worst =
                std::max(worst, std::fabs(t->CachedHeight({x, 0, z}) - t->SampleHeight({x, 0, z})));
    EXPECT_LT(worst, 0.01f) << "a metre a cell on hills 15 m across";

    t->size = {50, 100, 40};  // a smaller ground: sampled again, kept to its own edges
    // Clamped to the new far corner, 100 + 50 and 200 + 40. No HeightsChanged call is needed after
    // a change of size.
    EXPECT_NEAR(t->CachedHeight({1000, 0, 1000}), t->SampleHeight({150, 0, 240}), 1e-3f);
    const Terrain::HeightGrid grid = t->CachedGrid();
    // The grid takes world x and z and includes the terrain's y of 5, which CachedHeight leaves
    // out.
    EXPECT_NEAR(grid.At(120, 230), 5 + t->CachedHeight({120, 0, 230}), 1e-4f)
        << "the grid gives world heights";
    EXPECT_TRUE(grid.Holds(120, 230));
    // The ground now ends at x = 150, so 151 lies just outside.
    EXPECT_FALSE(grid.Holds(151, 230));
}

TEST_F(CameraTerrainTest, BrokenHeightReadsAsZeroAndIsLoggedOnce) {
    auto* t = GameObject::Create("Ridge")->AddComponent<Terrain>();
    t->heightAt = [](float, float) { return std::nanf(""); };
    EXPECT_EQ(t->SampleHeight({1, 0, 1}), 0);
    // A second point, so that the single log line is shown to be per terrain and not per position.
    EXPECT_EQ(t->SampleHeight({2, 0, 2}), 0);
    int lines = 0;
    for (const auto& l : Log::Lines())
        if (l.stream == LogStream::Error &&
            l.text == "terrain Ridge: height is not a number, using 0")
            ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(CameraTerrainTest, ActiveTerrainIsTheFirstShownOne) {
    EXPECT_EQ(Terrain::activeTerrain(), nullptr);
    auto* a = GameObject::Create("Old")->AddComponent<Terrain>();
    auto* b = GameObject::Create("New")->AddComponent<Terrain>();
    auto* c = GameObject::Create("Off")->AddComponent<Terrain>();
    c->enabled = false;
    Engine::FlushAwake();
    EXPECT_EQ(Terrain::activeTerrain(), a);
    // The disabled terrain is left out, and the others stand in creation order.
    EXPECT_EQ(Terrain::activeTerrains(), (std::vector<Terrain*>{a, b}));
    a->gameObject().SetActive(false);
    EXPECT_EQ(Terrain::activeTerrain(), b);
}

}  // namespace
}  // namespace engine
