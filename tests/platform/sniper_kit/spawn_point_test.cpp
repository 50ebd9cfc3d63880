// Spawn points: the first template from the gun flags, refusals, the footprint, the ground and
// the report of every new deer.
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "kit_test_support.h"
#include "platform/engine/random.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;
using kit_test::MakeBox;

namespace {

using Flags = std::vector<std::pair<const char*, const char*>>;

// A template that builds a bare object named after it.
Template DeerTemplate(const std::string& name) {
    // The name is captured by value because the lambda is kept in the template and runs long after
    // this call has returned.
    return Template{name, [name] { return GameObject::Create(name); }};
}

class SpawnPointTest : public KitTest {
protected:
    // A switched-on, allowed spawn point with `count` deer templates, already created.
    SpawnPoint* MakePoint(int count = 1, Vec3 position = {}, Vec3 scale = Vec3::one(),
                          GameObject* parent = nullptr) {
        auto* g = GameObject::Create("Spawn", parent);
        g->transform().localScale = scale;
        // Sets the place in the world, so a scaled parent does not shift the point away from the
        // position asked for.
        g->transform().SetPosition(position);
        auto* sp = g->AddComponent<SpawnPoint>();
        for (int i = 0; i < count; ++i)
            sp->templates.push_back(DeerTemplate("Deer" + std::to_string(i)));
        // The creation step overwrites currentIndex from the gun flags. Tests that want another
        // start index must therefore set it after this call.
        Engine::FlushAwake();
        sp->allowSpawning = true;
        return sp;
    }
};

TEST_F(SpawnPointTest, FirstTemplateIndexComesFromTheGunFlags) {
    struct Case {
        const char* name;
        Flags flags;
        int index;
    };
    // Here the last matching flag wins, unlike the gun in hand, where the first does: two and
    // three together give 2. Flags four, five and six share index 3. A "True" is skipped and
    // leaves the earlier pick standing, so the last case stays at 1.
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"one", {{"GunSelectOne", "true"}}, 0},
        {"two", {{"GunSelectTwo", "true"}}, 1},
        {"three", {{"GunSelectThree", "true"}}, 2},
        {"four", {{"GunSelectFour", "true"}}, 3},
        {"five", {{"GunSelectFive", "true"}}, 3},
        {"six", {{"GunSelectSix", "true"}}, 3},
        {"one and two: two is later", {{"GunSelectTwo", "true"}, {"GunSelectOne", "true"}}, 1},
        {"two and three", {{"GunSelectThree", "true"}, {"GunSelectTwo", "true"}}, 2},
        {"three and six", {{"GunSelectSix", "true"}, {"GunSelectThree", "true"}}, 3},
        {"one and five", {{"GunSelectOne", "true"}, {"GunSelectFive", "true"}}, 3},
        {"capital True ignored", {{"GunSelectThree", "True"}}, 0},
        {"True after a true", {{"GunSelectTwo", "true"}, {"GunSelectFour", "True"}}, 1},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        for (auto& [key, value] : c.flags) progress::Prefs::SetString(key, value);
        EXPECT_EQ(SpawnPoint::StartIndexFromFlags(), c.index) << c.name;
        // Built without MakePoint, so that the index can be set before the creation step runs.
        auto* sp = GameObject::Create("Spawn")->AddComponent<SpawnPoint>();
        sp->currentIndex = 2;  // whatever the scene set is replaced when the scene starts
        Engine::FlushAwake();
        EXPECT_EQ(sp->currentIndex, c.index) << c.name;
    }
}

// Each case starts from a point that could spawn and breaks one thing. A refusal must leave the
// object count, the listeners and the index untouched.
TEST_F(SpawnPointTest, RefusedRequestsCreateNothing) {
    struct Case {
        const char* name;
        // Applied after the creation step, so an index set here is not replaced by the one from
        // the flags.
        std::function<void(SpawnPoint&)> setUp;
        const char* log;  // nullptr: refused quietly
    };
    // The point has two templates, so index 2 is the first one past the end. Being switched off or
    // not allowed is an ordinary state and logs nothing, while a bad index or an empty template is
    // named in the log.
    const std::vector<Case> cases = {
        {"switched off", [](SpawnPoint& s) { s.switchedOn = false; }, nullptr},
        {"not allowed", [](SpawnPoint& s) { s.allowSpawning = false; }, nullptr},
        {"index below range", [](SpawnPoint& s) { s.currentIndex = -1; },
         "no template at index -1"},
        {"index past the end", [](SpawnPoint& s) { s.currentIndex = 2; }, "no template at index 2"},
        {"no templates", [](SpawnPoint& s) { s.templates.clear(); }, "no template at index 0"},
        {"empty template",
         [](SpawnPoint& s) {
             // Has a name but no function to build with, so it passes the index check and must be
             // caught before it is called.
             s.templates[0] = Template{"hollow", {}};
         },
         "template at index 0 is empty"},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        int reported = 0;
        // The connection must be held in a named variable, as listening ends when it is destroyed.
        // It is declared after the counter it refers to, so it goes first.
        const Connection listening =
            SpawnPoint::onSpawned().Connect([&](GameObject*) { ++reported; });
        SpawnPoint* sp = MakePoint(2);
        c.setUp(*sp);
        // Counted after the point and its change are in place, so any difference comes from Spawn
        // alone.
        const auto objects = Engine::ObjectCount();
        const int index = sp->currentIndex;
        EXPECT_EQ(sp->Spawn(), nullptr) << c.name;
        EXPECT_EQ(Engine::ObjectCount(), objects) << c.name;
        EXPECT_EQ(reported, 0) << c.name;
        EXPECT_EQ(sp->currentIndex, index) << c.name << ": no new pick";
        if (c.log)
            EXPECT_TRUE(Log::Contains(c.log)) << c.name;
        else
            EXPECT_TRUE(Log::Lines().empty()) << c.name;
    }
}

TEST_F(SpawnPointTest, OffsetsCoverTheFootprintInWholeMetres) {
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 parentScale;
        std::set<int> xs, zs;
    };
    // Offsets run from minus half the size up to, but not including, plus half, in whole numbers.
    // A scale of 5.9 gives a half of 2 and so -2 to 1; a scale of 3 gives -1 and 0; anything under
    // 2 gives only 0. The parent's scale multiplies in, the sign is dropped, and NaN or infinity
    // counts as no width.
    const std::vector<Case> cases = {
        {"scale 1", {1, 1, 1}, {1, 1, 1}, {0}, {0}},
        {"scale under 2", {1.9f, 1, 0.5f}, {1, 1, 1}, {0}, {0}},
        {"scale 3", {3, 1, 3}, {1, 1, 1}, {-1, 0}, {-1, 0}},
        {"scale 4", {4, 1, 4}, {1, 1, 1}, {-2, -1, 0, 1}, {-2, -1, 0, 1}},
        {"scale 5.9 drops the fraction",
         {5.9f, 1, 5.9f},
         {1, 1, 1},
         {-2, -1, 0, 1},
         {-2, -1, 0, 1}},
        {"axes apart", {4, 1, 1}, {1, 1, 1}, {-2, -1, 0, 1}, {0}},
        {"scale from the parent", {1, 1, 2}, {4, 1, 1}, {-2, -1, 0, 1}, {-1, 0}},
        {"negative scale", {-4, 1, 1}, {1, 1, 1}, {-2, -1, 0, 1}, {0}},
        {"not a number", {NAN, 1, INFINITY}, {1, 1, 1}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        // A fixed seed makes the 400 draws repeat from run to run, so the spread check below
        // cannot fail by chance.
        Random::InitState(99);
        auto* parent = GameObject::Create("Area");
        parent->transform().localScale = c.parentScale;
        SpawnPoint* sp = MakePoint(1, {10, 0, 20}, c.scale, parent);
        std::map<int, int> xs, zs;
        for (int i = 0; i < 400; ++i) {
            GameObject* deer = sp->Spawn();
            ASSERT_NE(deer, nullptr) << c.name;
            Vec3 at = deer->transform().position();
            // The point stands at x 10 and z 20, so this leaves only the drawn offset.
            float dx = at.x - 10, dz = at.z - 20;
            // Exact equality is meant: small whole numbers are held exactly in a float, so any
            // fraction is a real one.
            ASSERT_EQ(dx, std::round(dx)) << c.name << ": whole metres";
            ASSERT_EQ(dz, std::round(dz)) << c.name;
            ++xs[static_cast<int>(dx)];
            ++zs[static_cast<int>(dz)];
            Destroy(deer);
        }
        std::set<int> seenX, seenZ;
        for (auto& [v, n] : xs) seenX.insert(v);
        for (auto& [v, n] : zs) seenZ.insert(v);
        // Comparing whole sets catches a value outside the footprint as well as one that is never
        // drawn.
        EXPECT_EQ(seenX, c.xs) << c.name;
        EXPECT_EQ(seenZ, c.zs) << c.name;
        // Uniform: each value near its share of the 400 draws.
        for (auto& [v, n] : xs) EXPECT_NEAR(n, 400.0 / c.xs.size(), 60) << c.name << ": x " << v;
        // With four possible values each should come up about 100 times, and 40 to 160 passes.
        // With a single value it must take all 400.
        for (auto& [v, n] : zs) EXPECT_NEAR(n, 400.0 / c.zs.size(), 60) << c.name << ": z " << v;
    }
}

// Pins the order of the random draws, since a changed order would give other places and other deer
// from the same seed.
TEST_F(SpawnPointTest, DrawsXThenZThenTheNextTemplate) {
    SpawnPoint* sp = MakePoint(3, {0, 0, 0}, {6, 1, 8});
    sp->currentIndex = 0;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        Random::InitState(seed);
        // Replays by hand what Spawn should draw: scale 6 gives -3 up to 2 for x, scale 8 gives -4
        // up to 3 for z, and three templates give 0 to 2. The upper ends are left out.
        int dx = Random::Range(-3, 3);
        int dz = Random::Range(-4, 4);
        int next = Random::Range(0, 3);
        // Winds the generator back, so that Spawn gets the very same numbers as the three draws
        // above.
        Random::InitState(seed);
        GameObject* deer = sp->Spawn();
        ASSERT_NE(deer, nullptr) << "seed " << seed;
        EXPECT_FLOAT_EQ(deer->transform().position().x, static_cast<float>(dx)) << "seed " << seed;
        EXPECT_FLOAT_EQ(deer->transform().position().z, static_cast<float>(dz)) << "seed " << seed;
        EXPECT_EQ(sp->currentIndex, next) << "seed " << seed;
    }
}

TEST_F(SpawnPointTest, ScaleOneDrawsNoOffsetAtAll) {
    SpawnPoint* sp = MakePoint(1);
    Random::InitState(5);
    sp->Spawn();
    // Reads the generator's position after the spawn. A needless draw for x or z would have moved
    // it on and changed this number.
    const int after = Random::Range(0, 1000000);
    Random::InitState(5);
    Random::Range(0, 1);  // the re-pick of the next template is the only draw
    EXPECT_EQ(Random::Range(0, 1000000), after);
}

TEST_F(SpawnPointTest, DeerLandOnTheGroundBelowFacingNinetyDegrees) {
    struct Case {
        const char* name;
        bool ground;
        float groundTop;
        float expectedY;
    };
    // The point hangs at height 40. Ground at 2.5 is found and the deer stands on it; ground at
    // -980 is 1020 metres down, too far to be found, so the deer stays at 40 as it does with no
    // ground at all.
    const std::vector<Case> cases = {
        {"ground below", true, 2.5f, 2.5f},
        {"no ground", false, 0, 40},
        {"ground beyond reach", true, -980, 40},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        // The box is 2 high and centred 1 below groundTop, which puts its upper face exactly at
        // that height.
        if (c.ground) MakeBox("Ground", {0, c.groundTop - 1, 0}, {200, 2, 200});
        SpawnPoint* sp = MakePoint(1, {3, 40, -7});
        GameObject* deer = sp->Spawn();
        ASSERT_NE(deer, nullptr) << c.name;
        Vec3 at = deer->transform().position();
        EXPECT_NEAR(at.y, c.expectedY, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(at.x, 3) << c.name;
        EXPECT_FLOAT_EQ(at.z, -7) << c.name;
        Vec3 e = deer->transform().eulerAngles();
        EXPECT_NEAR(e.y, 90, 1e-3f) << c.name;
        // A level tilt may read as just above 0 or just below 360. The shift by 180 brings both
        // near 0, so 359.9995 becomes -0.0005.
        EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 1e-3f) << c.name;
    }
}

TEST_F(SpawnPointTest, EveryNewDeerIsReportedAndTheNextTemplateIsPickedAtRandom) {
    std::vector<GameObject*> reported;
    const Connection listening =
        SpawnPoint::onSpawned().Connect([&](GameObject* g) { reported.push_back(g); });
    SpawnPoint* sp = MakePoint(3);
    // Set after MakePoint, whose creation step would have replaced it. The first deer must
    // therefore be Deer1.
    sp->currentIndex = 1;
    Random::InitState(3);
    std::map<std::string, int> made;
    std::string expectNext = "Deer1";
    for (int i = 0; i < 300; ++i) {
        GameObject* deer = sp->Spawn();
        ASSERT_NE(deer, nullptr);
        // The report has to arrive within the Spawn call and exactly once, so the list grows by
        // one each time.
        ASSERT_EQ(reported.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(reported.back(), deer);
        EXPECT_EQ(deer->name, expectNext) << "spawn " << i << " uses the index picked before it";
        ASSERT_GE(sp->currentIndex, 0);
        ASSERT_LT(sp->currentIndex, 3);
        // Spawn has already picked the template for the following call, so the name to expect next
        // is read now.
        expectNext = "Deer" + std::to_string(sp->currentIndex);
        ++made[deer->name];
    }
    // Three templates over 300 spawns should give about 100 each, and 65 to 135 passes. The size
    // check below catches a template that never came up.
    for (auto& [name, n] : made) EXPECT_NEAR(n, 100, 35) << name;
    EXPECT_EQ(made.size(), 3u);
}

// A second listener joins the first (it used to replace it); each hears every deer of every
// spawn point until its connection goes.
TEST_F(SpawnPointTest, EveryListenerHearsOfEveryNewDeer) {
    std::vector<std::string> heard;
    // Held in an optional so that the connection can be ended in the middle of the test.
    std::optional<Connection> controller(SpawnPoint::onSpawned().Connect(
        [&](GameObject* g) { heard.push_back("controller " + g->name); }));
    const Connection counter = SpawnPoint::onSpawned().Connect(
        [&](GameObject* g) { heard.push_back("counter " + g->name); });
    // Both points report through the same static signal, so one connection hears the deer of
    // either.
    SpawnPoint* east = MakePoint(1);
    SpawnPoint* west = MakePoint(1);
    west->templates[0] = DeerTemplate("Stag");
    east->Spawn();
    west->Spawn();
    // Destroys the connection and with it the controller's listening. The counter must go on
    // hearing.
    controller.reset();
    east->Spawn();
    // Listeners are called in the order they connected, so the controller comes before the counter
    // for each of the first two deer. The third deer is heard by the counter alone.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"controller Deer0", "counter Deer0", "controller Stag",
                                        "counter Stag", "counter Deer0"}));
}

TEST_F(SpawnPointTest, WithoutAHookTheDeerIsStillCreated) {
    // Nothing is connected here, so reporting to an empty list of listeners must not stop the
    // spawn.
    SpawnPoint* sp = MakePoint(1);
    EXPECT_NE(sp->Spawn(), nullptr);
}

}  // namespace
