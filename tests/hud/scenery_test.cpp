// The scenery components: the tree scatter over the terrain, the hider and the spinner.
#include <algorithm>

#include "hud/object_hider.h"
#include "hud/rotate_object.h"
#include "hud/tree_script.h"
#include "hud_fixture.h"
#include "platform/engine/random.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"

namespace hud_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// Fixture for the scatter tests: it supplies a template whose copies can be recognised by name,
// and a way to collect them. The tests set up a terrain and a TreeScript, let the first frame
// plant, then compare what was planted with an independent repeat of the same random draws.
class TreeScatterTest : public HudTest {
protected:
    // The factory lambda creates a new object for each copy, and its name "Tree" is the mark that
    // Trees() searches for. Changing one name without the other would leave the list empty.
    static engine::Template TreeTemplate() {
        return engine::Template{"tree", [] { return GameObject::Create("Tree"); }};
    }
    // Walks the engine's object list and keeps its order. The scatter test pairs entry i with the
    // i-th pair of random draws, so it relies on that list being in planting order.
    static std::vector<GameObject*> Trees() {
        std::vector<GameObject*> out;
        for (GameObject* g : engine::Engine::Objects())
            if (g->name == "Tree") out.push_back(g);
        return out;
    }
};

TEST_F(TreeScatterTest, PlantsTwentyOneTreesOnTheGroundInsideTheTerrain) {
    struct Case {
        const char* name;
        Vec3 corner;
        Vec3 size;
    };
    const std::vector<Case> cases = {
        {"a terrain away from the origin", {100, 5, -50}, {200, 50, 300}},
        {"zero width: on the edge line", {10, 2, 20}, {0, 50, 300}},
        {"zero length: on the edge line", {10, 2, 20}, {200, 50, 0}},
        {"zero size: all on the corner", {-30, 7, 40}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The loop runs several scenes inside one test, so the fixture is set up again for each.
        // Trees left from the case before would break the count of 21.
        SetUp();
        auto* terrainObject = GameObject::Create("Terrain");
        terrainObject->transform().localPosition = c.corner;
        auto* terrain = terrainObject->AddComponent<engine::Terrain>();
        terrain->size = c.size;
        // The height function works in coordinates relative to the terrain's corner, which is why
        // the check below subtracts the corner first. For the first case it peaks at 10 + 200 *
        // 0.1 + 300 * 0.05 = 45, under the height limit of 50. In the last case the limit is 0, so
        // the ground is clamped from 10 to 0 and the trees stand at y = 7.
        terrain->heightAt = [](float x, float z) { return 10 + x * 0.1f + z * 0.05f; };
        auto* scatter = GameObject::Create("Trees")->AddComponent<TreeScript>();
        scatter->terrain = terrain;
        scatter->tree = TreeTemplate();
        engine::Engine::FlushAwake();
        const std::uint32_t seed = 777;
        // Seeded after FlushAwake and right before the frame that plants, so the first number the
        // scatter draws is the first of this sequence.
        engine::Random::InitState(seed);
        Frames(1);

        const auto trees = Trees();
        ASSERT_EQ(trees.size(), 21u) << c.name;
        // The same draws again: x then z for each tree in turn.
        engine::Random::InitState(seed);
        // The order of the draws is part of what is tested. Drawing z before x, or one extra
        // number per tree, would shift the sequence and fail from that tree on.
        for (std::size_t i = 0; i < trees.size(); ++i) {
            const float x = engine::Random::Range(c.corner.x, c.corner.x + c.size.x);
            const float z = engine::Random::Range(c.corner.z, c.corner.z + c.size.z);
            const Vec3 p = trees[i]->transform().position();
            EXPECT_FLOAT_EQ(p.x, x) << c.name << " tree " << i;
            EXPECT_FLOAT_EQ(p.z, z) << c.name << " tree " << i;
            // On the ground: the height field (kept within the terrain's height) over its base.
            const float ground =
                std::clamp(10 + (x - c.corner.x) * 0.1f + (z - c.corner.z) * 0.05f, 0.0f, c.size.y);
            // Height gets a small tolerance because the expected value is worked out in a
            // different order of float operations, while x and z come from the same Range calls.
            EXPECT_NEAR(p.y, c.corner.y + ground, 1e-3f) << c.name << " tree " << i;
            EXPECT_GE(p.x, c.corner.x) << c.name;
            EXPECT_LE(p.x, c.corner.x + c.size.x) << c.name;
            EXPECT_GE(p.z, c.corner.z) << c.name;
            EXPECT_LE(p.z, c.corner.z + c.size.z) << c.name;
            EXPECT_EQ(trees[i]->parent(), nullptr) << c.name;
            const engine::Quat q = trees[i]->transform().rotation();
            // For a unit quaternion w = 1 leaves no room for x, y or z, so this one component is
            // enough to show that the tree is not rotated.
            EXPECT_FLOAT_EQ(q.w, 1) << c.name << ": no rotation";
        }
        // Sixty more frames show that planting belongs to the start and is not repeated per frame.
        Frames(60);
        EXPECT_EQ(Trees().size(), 21u) << c.name << ": planted once per start";
    }
}

TEST_F(TreeScatterTest, WithoutTerrainOrTemplateNothingIsPlanted) {
    struct Case {
        const char* name;
        bool withTerrain, withTemplate;
    };
    // Each case leaves out exactly one of the two references, so neither check in the scatter can
    // stand in for the other. Both must end in the same log phrase and no trees.
    for (const Case& c : {Case{"no terrain", false, true}, Case{"no template", true, false}}) {
        SetUp();
        auto* scatter = GameObject::Create("Trees")->AddComponent<TreeScript>();
        if (c.withTerrain)
            scatter->terrain = GameObject::Create("Terrain")->AddComponent<engine::Terrain>();
        if (c.withTemplate) scatter->tree = TreeTemplate();
        engine::Engine::FlushAwake();
        Frames(2);
        EXPECT_TRUE(Trees().empty()) << c.name;
        EXPECT_TRUE(engine::Log::Contains("nothing planted")) << c.name;
    }
}

// Fixture with two separate objects, the one carrying the ObjectHider and the one it points to, so
// the tests can tell which of them was hidden.
class HiderTest : public HudTest {
protected:
    // The fields are filled in before FlushAwake, so the component already has its settings when
    // it wakes. The start moment is read straight afterwards and serves as zero for the waits in
    // the timing test.
    void Build(bool autoHide) {
        hiderObject = GameObject::Create("Hider");
        target = GameObject::Create("Target");
        hider = hiderObject->AddComponent<ObjectHider>();
        hider->autoHide = autoHide;
        hider->objectToHide = target.get();
        engine::Engine::FlushAwake();
        startedAt = engine::Time::realtimeSinceStartup();
    }
    // Real time in seconds, not game time, so it keeps running while the time scale is 0.
    double startedAt = 0;
    Ref<GameObject> hiderObject, target;
    Ref<ObjectHider> hider;
};

// The delay is two seconds of scaled time. At scale 0.5 that takes four real seconds, so the
// object must still be there at 3.8 and be gone at 4.2.
TEST_F(HiderTest, HidesItselfTwoSecondsOfGameTimeAfterItStarts) {
    struct Case {
        const char* name;
        float scale;
        double frozenFirst;  // real seconds at time scale 0 first
    };
    const std::vector<Case> cases = {
        {"normal speed", 1, 0},
        {"slow motion", 0.5f, 0},
        {"paused, then resumed", 1, 30},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(true);
        if (c.frozenFirst > 0) {
            engine::Time::SetTimeScale(0);
            // Thirty real seconds at scale 0 add no game time, so the full two seconds are still
            // to run after the resume: shown at 31.9 and hidden at 32.1 seconds after the start.
            RunUntil(startedAt + c.frozenFirst);
            EXPECT_TRUE(hiderObject->activeSelf()) << c.name << ": held while frozen";
            engine::Time::SetTimeScale(c.scale);
        } else {
            engine::Time::SetTimeScale(c.scale);
        }
        // Dividing by the scale turns game seconds into real ones. The margin of 0.1 game seconds
        // on either side leaves room for the length of a frame.
        RunUntil(startedAt + c.frozenFirst + 1.9 / c.scale);
        EXPECT_TRUE(hiderObject->activeSelf()) << c.name;
        RunUntil(startedAt + c.frozenFirst + 2.1 / c.scale);
        EXPECT_FALSE(hiderObject->activeSelf()) << c.name;
        EXPECT_TRUE(target->activeSelf()) << c.name << ": only the hider's own object";
    }
}

// The two ways of hiding act on different objects: the timer hides the hider's own object,
// HideObject() hides objectToHide. Ten seconds is far beyond the two-second delay, so nothing may
// be running.
TEST_F(HiderTest, WithoutAutoHideItStaysUntilAskedAndThenHidesOnlyItsTarget) {
    Build(false);
    Seconds(10);
    EXPECT_TRUE(hiderObject->activeSelf());
    EXPECT_TRUE(target->activeSelf());
    hider->HideObject();
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(hiderObject->activeSelf());
}

TEST_F(HiderTest, HideObjectWithoutATargetIsReported) {
    Build(false);
    hider->objectToHide.reset();
    hider->HideObject();
    EXPECT_TRUE(engine::Log::Contains("hider: no object to hide set"));
    EXPECT_TRUE(hiderObject->activeSelf());
}

class SpinnerTest : public HudTest {};

// The turn per frame is rotationAngle * speed, with no frame time in it. Three degrees at speed 2
// over 10 frames give 60 degrees at 60 fps, at 20 fps and at time scale 0 alike.
TEST_F(SpinnerTest, TurnsByTheScaledAnglePerFrameWhateverTheFrameTime) {
    // A tilted start makes the order of multiplication matter: start * turn is a turn about the
    // object's own axes, while turn * start would be about the parent's.
    const engine::Quat start = engine::Quat::Euler({10, 20, 0});
    struct Case {
        const char* name;
        Vec3 angle;
        float speed;
        int frames;
        float dt;
        float timeScale;
        Vec3 turned;  // expected total turn about the local axes, degrees
    };
    const std::vector<Case> cases = {
        {"yaw at 60 fps", {0, 3, 0}, 2, 10, 1.0f / 60, 1, {0, 60, 0}},
        {"yaw at 20 fps: the same per frame", {0, 3, 0}, 2, 10, 1.0f / 20, 1, {0, 60, 0}},
        {"while the game is frozen", {0, 3, 0}, 2, 10, 1.0f / 60, 0, {0, 60, 0}},
        {"pitch, scaled down", {30, 0, 0}, 0.1f, 5, 1.0f / 60, 1, {15, 0, 0}},
        {"speed zero", {0, 90, 45}, 0, 30, 1.0f / 60, 1, {0, 0, 0}},
        {"no angle", {0, 0, 0}, 5, 30, 1.0f / 60, 1, {0, 0, 0}},
        {"negative speed turns back", {0, 0, 4}, -1, 10, 1.0f / 60, 1, {0, 0, -40}},
    };
    for (const Case& c : cases) {
        SetUp();
        auto* g = GameObject::Create("Spinner");
        g->transform().localRotation = start;
        auto* spin = g->AddComponent<rotateObject>();
        spin->rotationAngle = c.angle;
        spin->speed = c.speed;
        engine::Engine::FlushAwake();
        engine::Time::SetTimeScale(c.timeScale);
        // Steps the engine directly so that each case sets its own frame time.
        for (int i = 0; i < c.frames; ++i) engine::Engine::Step(c.dt);
        // Each axis turns alone here, so the per-frame turns add up to one turn.
        const engine::Quat want = start * engine::Quat::Euler(c.turned);
        const engine::Quat got = g->transform().localRotation;
        // Comparing a turned vector avoids the double cover of quaternions, where q and -q are the
        // same rotation but differ in every sign. The probe lies on none of the axes, so a turn
        // about any of them moves it.
        const Vec3 probe{0.3f, 0.5f, 0.8f};
        const Vec3 a = got * probe, b = want * probe;
        EXPECT_NEAR(a.x, b.x, 1e-4) << c.name;
        EXPECT_NEAR(a.y, b.y, 1e-4) << c.name;
        EXPECT_NEAR(a.z, b.z, 1e-4) << c.name;
        // With nothing to turn, the stored rotation must stay exactly as it was. Even the rounding
        // of a needless multiply or normalise could fail these comparisons.
        if (c.turned == Vec3::zero()) {
            EXPECT_EQ(got.x, start.x) << c.name << ": not turned at all";
            EXPECT_EQ(got.y, start.y) << c.name;
            EXPECT_EQ(got.z, start.z) << c.name;
            EXPECT_EQ(got.w, start.w) << c.name;
        }
    }
}

// An infinite speed spoils all three products: 1 * infinity is infinite and 0 * infinity is NaN.
// Once in the quaternion, such values would stay there, so the component must leave the rotation
// untouched.
TEST_F(SpinnerTest, ANonFiniteSpeedDoesNotTurnAndIsReportedOnce) {
    auto* g = GameObject::Create("Spinner");
    auto* spin = g->AddComponent<rotateObject>();
    spin->rotationAngle = {0, 1, 0};
    spin->speed = std::numeric_limits<float>::infinity();
    engine::Engine::FlushAwake();
    Frames(10);
    const engine::Quat q = g->transform().localRotation;
    EXPECT_EQ(q.w, 1);
    // Ten frames meet the same bad value but may write a single line, so the log is not flooded.
    EXPECT_EQ(CountLines("spinner: rotation is not a finite number"), 1);
}

TEST_F(SpinnerTest, ALongSpinStaysAUnitRotation) {
    auto* g = GameObject::Create("Spinner");
    auto* spin = g->AddComponent<rotateObject>();
    spin->rotationAngle = {0.7f, 1.3f, 0.4f};
    spin->speed = 1.7f;
    engine::Engine::FlushAwake();
    // Each frame multiplies another small turn into the rotation and rounds. Over 200000 frames
    // that error would pull the length away from 1 unless it is corrected along the way.
    Frames(200000);
    const engine::Quat q = g->transform().localRotation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5);
}

}  // namespace
}  // namespace hud_test
