// Each world's look: its own ground and cover, the time of day and the clouds set by the
// mission's number within its world, the same every time, the sun where the hour puts it, and a
// mission's scene taking its day's light.
#include "scenes/world_looks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/progress_keys.h"
#include "platform/engine/engine.h"
#include "platform/progress_store/prefs.h"
#include "scene_fixture.h"
#include "scenes/mission_scene.h"

namespace {

using scenes::Biome;

TEST(WorldLooksTest, TheMissionNumberSetsTheHourAndTheCloudsTheSameWayEveryTime) {
    for (Biome biome : {Biome::Meadow, Biome::AutumnWood, Biome::SnowUpland}) {
        std::set<float> hours, covers;
        // The biome's numeric value picks its block of ten missions: a value of 1 gives first =
        // 11, so the loop runs over missions 11 to 20.
        const int first = 1 + 10 * static_cast<int>(biome);
        for (int mission = first; mission < first + 10; ++mission) {
            const scenes::MissionWeather w = scenes::WeatherOf(biome, mission);
            EXPECT_GE(w.hour, 6.0f);
            EXPECT_LE(w.hour, 19.0f);
            EXPECT_GE(w.cloudCover, 0.0f);
            EXPECT_LE(w.cloudCover, 1.0f);
            // The sets drop equal values, so their sizes below count the distinct hours and cloud
            // covers among the ten missions.
            hours.insert(w.hour);
            covers.insert(w.cloudCover);
            // Asked again with the same arguments and compared exactly, so a random draw or state
            // kept between calls would show here.
            const scenes::MissionWeather again = scenes::WeatherOf(biome, mission);
            EXPECT_EQ(again.hour, w.hour);
            EXPECT_EQ(again.cloudCover, w.cloudCover);
        }
        // Eight distinct hours out of ten leaves room for at most two repeats within a world.
        EXPECT_GE(hours.size(), 8u) << "the hour varies from mission to mission";
        EXPECT_GE(covers.size(), 5u) << "and so do the clouds";
    }
}

TEST(WorldLooksTest, TheSunRisesInTheEastStandsSouthAtNoonAndStaysLowInWinter) {
    struct Case {
        const char* what;
        Biome biome;
        float hour;
        // fromEast is tested first and fromSouth only when it is false; with both false the sun is
        // expected in the west.
        bool fromEast, fromSouth;
    };
    for (const Case& c : {Case{"summer morning", Biome::Meadow, 8, true, false},
                          Case{"summer evening", Biome::Meadow, 17, false, false},
                          Case{"autumn noon", Biome::AutumnWood, 12, false, true}}) {
        // SunDirection points the way the light travels, so it is negated to look towards the sun.
        // In the checks below +y is up, +x is east and -z is south.
        const engine::Vec3 toSun = -scenes::SunDirection(c.biome, c.hour);
        EXPECT_GT(toSun.y, 0) << c.what << ": above the horizon";
        if (c.fromEast) {
            EXPECT_GT(toSun.x, 0.3f) << c.what;
        } else if (c.fromSouth) {
            EXPECT_LT(toSun.z, -0.5f) << c.what;
        } else {
            EXPECT_LT(toSun.x, -0.3f) << c.what << ": from the west";
        }
    }
    // The member access binds before the minus, so this negates y alone: how high the sun stands
    // at noon, larger for a higher sun.
    const float summer = -scenes::SunDirection(Biome::Meadow, 12).y;
    const float winter = -scenes::SunDirection(Biome::SnowUpland, 12).y;
    EXPECT_GT(summer, 0.8f) << "high summer sun";
    EXPECT_LT(winter, 0.4f) << "a low winter sun";
}

TEST(WorldLooksTest, EachWorldHasItsOwnGroundCoverAndRidge) {
    engine::SceneLookValues meadow, wood, upland;
    // SceneLook is a component; its values are what a world's look fills.
    auto fill = [](engine::SceneLookValues& out, Biome b, bool storm) {
        engine::GameObject* g = engine::GameObject::Create("Look");
        auto* look = g->AddComponent<engine::SceneLook>();
        // The mission number stays 1 for each world, so the looks differ only by biome and by the
        // storm flag.
        scenes::ApplyWorldLook(*look, b, 1, storm);
        out = *look;
    };
    fill(meadow, Biome::Meadow, false);
    // The wood is filled with the storm on and the meadow with it off; the cloud cover and
    // storminess checks at the end rely on that.
    fill(wood, Biome::AutumnWood, true);
    fill(upland, Biome::SnowUpland, true);
    // The ground colours are checked by which channel is stronger, not by exact values, so a shade
    // can be tuned as long as its hue holds.
    EXPECT_GT(meadow.groundLow.g, meadow.groundLow.r) << "green grass";
    EXPECT_GT(wood.groundLow.r, wood.groundLow.g) << "fallen russet leaves";
    EXPECT_GT(wood.groundLow.g, wood.groundLow.b);
    EXPECT_GT(upland.groundLow.b, 0.85f) << "snow";
    EXPECT_GT(upland.snow, 0.5f) << "snow on the trees";
    EXPECT_EQ(meadow.snow, 0);
    EXPECT_GT(meadow.flowers, 0) << "meadow flowers";
    EXPECT_GT(wood.heather, 0) << "woodland heather";
    EXPECT_LT(upland.grassDensity, meadow.grassDensity) << "little grass through the snow";
    EXPECT_GT(upland.ridgeHeight, meadow.ridgeHeight) << "mountains, not hills";
    EXPECT_LT(upland.ridgeSnowLine, 1) << "white tops";
    EXPECT_GT(wood.cloudCover, 0.55f) << "the storm's clouds";
    EXPECT_GT(wood.storminess, meadow.storminess);
}

}  // namespace

namespace scenes_test {
namespace {

class MissionLookTest : public SceneTest {};

// The mission about to be played ("NextMissionNum") gives its scene the hour and the clouds of
// its day: two missions of one world look different, the same mission the same every time.
TEST_F(MissionLookTest, TheSceneOfAMissionTakesItsDaysLight) {
    // Held by value, so what one mission showed can still be compared after later calls have
    // loaded other scenes.
    struct Seen {
        engine::Vec3 sun;
        float cover;
    };
    auto look = [this](int mission) {
        // The number must be stored before Load, since the scene takes its light from it.
        progress::Prefs::SetInt(keys::kNextMissionNum, mission);
        // Missions 1 to 10 load build index 4, 11 to 20 load 5 and later ones 6; mission 12, for
        // example, loads 5.
        const int world = mission <= 10 ? 4 : (mission <= 20 ? 5 : 6);
        Load(world);
        const engine::SceneLook* l = engine::SceneLook::active();
        // ASSERT_NE would not compile in a lambda that returns a value, so a missing look is
        // recorded as a failure and an empty Seen is returned instead of dereferencing null.
        EXPECT_NE(l, nullptr);
        return l ? Seen{l->sunDirection, l->cloudCover} : Seen{};
    };
    // Both missions of a pair belong to one world, so a difference in the sun comes from the
    // mission number and not from the biome.
    for (auto [a, b] : {std::pair{1, 6}, std::pair{12, 17}, std::pair{22, 28}}) {
        // The three calls run from left to right, so mission a is loaded again after b, and
        // anything left over from b's scene would make the exact comparisons below fail.
        const Seen first = look(a), second = look(b), again = look(a);
        EXPECT_GT(engine::Vec3::Distance(first.sun, second.sun), 0.05f) << a << " and " << b;
        EXPECT_EQ(engine::Vec3::Distance(first.sun, again.sun), 0.0f) << a << " again";
        EXPECT_EQ(first.cover, again.cover);
    }
}

}  // namespace
}  // namespace scenes_test
