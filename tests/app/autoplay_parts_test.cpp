// The built-in player's parts that need no game: its skills and random numbers, the aim error,
// the lines and rows it reports, and what it buys.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay_report.h"
#include "app/autoplay_shop.h"
#include "app/autoplay_skill.h"
#include "app/game_reset.h"
#include "app/scenario.h"
#include "platform/progress_store/prefs.h"

namespace {

using app::AutoplaySkill;
using engine::Vec3;

TEST(AutoplaySkill, NamesParseBackAndUnknownNamesDoNot) {
    for (AutoplaySkill s : {AutoplaySkill::Novice, AutoplaySkill::Average, AutoplaySkill::Expert})
        EXPECT_EQ(app::ParseSkill(app::SkillName(s)), s) << app::SkillName(s);
    // The match is exact: "Average" fails on its capital letter and "novice " on its trailing
    // space, and the empty string names no skill.
    for (const char* bad : {"", "Average", "pro", "novice "})
        EXPECT_FALSE(app::ParseSkill(bad).has_value()) << bad;
}

TEST(AutoplaySkill, EachSkillIsBetterThanTheOneBelowInEveryFigure) {
    const app::SkillFigures n = app::TypicalFigures(AutoplaySkill::Novice);
    const app::SkillFigures a = app::TypicalFigures(AutoplaySkill::Average);
    const app::SkillFigures e = app::TypicalFigures(AutoplaySkill::Expert);
    // Only neighbouring skills are compared. The checks are strict, so novice against expert
    // follows from the two pairs. Times and errors must fall as skill rises, while head aim chance
    // and scan speed must rise.
    for (const auto& [lower, upper] : {std::pair{n, a}, std::pair{a, e}}) {
        EXPECT_GT(lower.noticeSeconds, upper.noticeSeconds);
        EXPECT_GT(lower.aimSeconds, upper.aimSeconds);
        EXPECT_GT(lower.aimErrorMrad, upper.aimErrorMrad);
        EXPECT_GT(lower.leadErrorSeconds, upper.leadErrorSeconds);
        EXPECT_GT(lower.betweenShotsSeconds, upper.betweenShotsSeconds);
        EXPECT_LT(lower.headAimChance, upper.headAimChance);
        EXPECT_LT(lower.scanDegreesPerSecond, upper.scanDegreesPerSecond);
    }
}

TEST(AutoplaySkill, ASeedDrawsTheSamePlayerAndAnotherSeedAnother) {
    // Each call builds its own generator, so a drawn player depends on the seed alone and not on
    // how many draws came before it.
    const auto draw = [](std::uint64_t seed) {
        app::AutoplayRandom random(seed);
        return app::DrawPlayer(AutoplaySkill::Average, random);
    };
    const app::SkillFigures first = draw(5), again = draw(5), other = draw(6);
    EXPECT_EQ(first.aimSeconds, again.aimSeconds);
    EXPECT_EQ(first.headAimChance, again.headAimChance);
    EXPECT_NE(first.aimSeconds, other.aimSeconds);
    // Drawn players stay near the typical one and keep a chance a chance.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        const app::SkillFigures f = draw(seed);
        const double typical = app::TypicalFigures(AutoplaySkill::Average).aimSeconds;
        EXPECT_GT(f.aimSeconds, typical / 2) << seed;
        EXPECT_LT(f.aimSeconds, typical * 2) << seed;
        EXPECT_GT(f.headAimChance, 0) << seed;
        EXPECT_LT(f.headAimChance, 1) << seed;
    }
}

TEST(AutoplayRandom, UniformAndNormalHaveTheirShape) {
    app::AutoplayRandom random(42);
    // The extremes start at the opposite ends of the range, so the draws pull them apart. One draw
    // below 0 or at 1 is enough to fail the range checks after the loop.
    double sum = 0, squares = 0, low = 1, high = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double u = random.Uniform();
        low = std::min(low, u);
        high = std::max(high, u);
        // Both kinds of draw take turns on one generator, so the figures below also hold when a
        // caller mixes them.
        const double n = random.Normal();
        sum += n;
        squares += n * n;
    }
    EXPECT_GE(low, 0.0);
    EXPECT_LT(high, 1.0);
    // The mean of 20000 standard normal draws has a standard error of about 0.007, so 0.05 leaves
    // about seven of them. The mean square, which is the variance when the mean is near 0, has one
    // of about 0.01, which leaves five.
    EXPECT_NEAR(sum / kDraws, 0, 0.05);
    EXPECT_NEAR(squares / kDraws, 1, 0.05);
}

TEST(AutoplayAim, TheErrorGrowsWithDistanceAndWithTheDeersSpeed) {
    app::SkillFigures f;
    f.aimErrorMrad = 5;        // 5 cm at 10 m, 50 cm at 100 m
    f.leadErrorSeconds = 0.2;  // 0.2 s late
    const Vec3 eye{0, 0, 0};
    struct C {
        const char* name;
        float distance;
        Vec3 velocity;
        // These are the drawn deviations, passed in as plain numbers so that no generator is
        // involved. The two across scale aimErrorMrad and the one along scales leadErrorSeconds: 8
        // m/s with a 0.2 s error misses by 1.6 m.
        double acrossX, acrossY, along;
        float miss;  // how far the aimed point lies from the zone's centre
    };
    const std::vector<C> cases = {
        {"no error drawn", 40, {4, 0, 0}, 0, 0, 0, 0},
        {"one deviation across at 10 m", 10, {}, 1, 0, 0, 0.05f},
        {"one deviation across at 100 m", 100, {}, 1, 0, 0, 0.5f},
        {"one deviation up at 100 m", 100, {}, 0, -1, 0, 0.5f},
        {"a standing deer has no lead error", 40, {}, 0, 0, 1, 0},
        {"a walking deer (2 m/s)", 40, {2, 0, 0}, 0, 0, 1, 0.4f},
        {"a running deer (8 m/s)", 40, {8, 0, 0}, 0, 0, 1, 1.6f},
    };
    for (const C& c : cases) {
        // The zone lies straight ahead on the z axis, so x and y are across the sight and z is the
        // depth.
        const Vec3 centre{0, 0, c.distance};
        const Vec3 at = app::AimedPoint(f, eye, centre, c.velocity, c.acrossX, c.acrossY, c.along);
        // Only the size of the miss is compared, not its direction, so the case with -1 up expects
        // the same 0.5 m as the one with 1 across.
        EXPECT_NEAR(Vec3::Distance(at, centre), c.miss, 1e-3f) << c.name;
        // The error across the sight stays across it: the distance to the eye does not change.
        if (c.along == 0) {
            EXPECT_NEAR(at.z, centre.z, 1e-3f) << c.name;
        }
    }
}

TEST(AutoplayReport, LinesRowsAndTheSummary) {
    // The fields run in the order mission, won, deer taken, target, head shots, shots fired, hits,
    // seconds used, time limit, coins. The second record holds ones to bring out the singular
    // words.
    app::MissionRecord won{3, true, 5, 5, 2, 9, 7, 112.44, 200, 130};
    app::MissionRecord lost{5, false, 7, 8, 1, 1, 1, 300, 300, 1};
    // Seconds are rounded to one decimal here, and a whole number drops it: 112.44 gives 112.4 but
    // 200 stays 200.
    EXPECT_EQ(app::MissionLine(won),
              "mission 3: won, 5/5 deer, 2 head shots, 9 shots, 112.4 of 200 s, 130 coins");
    EXPECT_EQ(app::MissionLine(lost),
              "mission 5: lost, 7/8 deer, 1 head shot, 1 shot, 300 of 300 s, 1 coin");
    EXPECT_EQ(app::ReportHeader(),
              "mission,won,deer_taken,target,head_shots,shots_fired,seconds_used,time_limit,coins");
    // Rows keep one decimal even for whole seconds, write won as 1 or 0 and leave the hits out,
    // matching the header's nine columns.
    EXPECT_EQ(app::ReportRow(won), "3,1,5,5,2,9,112.4,200.0,130");
    EXPECT_EQ(app::ReportRow(lost), "5,0,7,8,1,1,300.0,300.0,1");
    EXPECT_EQ(app::EndedLine(won), "autoplay: mission 3 ended: won, 9 shots, 7 hits, 2 head shots");
    EXPECT_EQ(app::EndedLine(lost), "autoplay: mission 5 ended: lost, 1 shot, 1 hit, 1 head shot");
    // The totals add up both records: 5 + 7 deer, 2 + 1 head shots, 9 + 1 shots, 7 + 1 hits, and
    // 112.44 + 300 seconds shown as 412.4.
    EXPECT_EQ(app::SummaryLine({won, lost}, "/s/progress.db"),
              "autoplay: 2 missions played, 1 won, 1 lost; 12 deer taken, 3 head shots, 10 shots "
              "(8 hits) in 412.4 game seconds; progress saved in /s/progress.db");
    EXPECT_EQ(app::SummaryLine({}, "p"),
              "autoplay: 0 missions played, 0 won, 0 lost; 0 deer taken, 0 head shots, 0 shots (0 "
              "hits) in 0.0 game seconds; progress saved in p");
}

TEST(AutoplayShop, TheBestGunTheCoinsPayFor) {
    struct C {
        // A 0 in buys means that nothing is bought.
        int coins, bestOwned, buys;
    };
    // A price met exactly is enough: 299 coins buy nothing and 300 buy gun 1. With 650 the choice
    // skips gun 1 for gun 2, but a player who already owns gun 2 buys nothing, since only a better
    // gun counts.
    for (const C& c : std::vector<C>{{0, 0, 0},
                                     {299, 0, 0},
                                     {300, 0, 1},
                                     {650, 0, 2},
                                     {650, 2, 0},
                                     {1000, 2, 3},
                                     {1800, 0, 5},
                                     {1800, 4, 5},
                                     {99999, 5, 0}})
        EXPECT_EQ(app::GunToBuy(c.coins, c.bestOwned), c.buys)
            << c.coins << " coins, best owned " << c.bestOwned;
    EXPECT_EQ(app::GunPrice(0), 0);
    EXPECT_EQ(app::GunPrice(5), 1800);
    // A number past the last gun gives price 0.
    EXPECT_EQ(app::GunPrice(6), 0);
}

TEST(AutoplayShop, TheProgressOfAPlayerWhoReachedAMission) {
    struct C {
        int mission;
        int coins;
        std::vector<int> guns;
        // Missions finished in each world of ten, adding up to one less than the mission reached:
        // mission 13 has 12 behind it, split 10, 2, 0.
        std::array<int, 3> counts;
    };
    // 10 coins a deer; the rifle is bought after mission 6 (330 coins), the dragnov after
    // mission 12 (600 coins).
    const std::vector<C> cases = {
        {1, 0, {}, {0, 0, 0}},      {6, 240, {}, {5, 0, 0}},     {7, 30, {1}, {6, 0, 0}},
        {11, 550, {1}, {10, 0, 0}}, {13, 0, {1, 2}, {10, 2, 0}}, {30, 0, {}, {10, 10, 9}},
    };
    for (const C& c : cases) {
        const app::ReachedProgress p = app::ProgressAtMission(c.mission);
        EXPECT_EQ(p.mission, c.mission);
        EXPECT_EQ(p.worldCounts[0], c.counts[0]) << c.mission;
        EXPECT_EQ(p.worldCounts[1], c.counts[1]) << c.mission;
        EXPECT_EQ(p.worldCounts[2], c.counts[2]) << c.mission;
        // The coins and guns listed for mission 30 are placeholders that are not compared; this
        // branch checks the outcome instead.
        if (c.mission == 30) {
            // Every gun up to the mini gun is bought along the way; what is left pays for none.
            ASSERT_FALSE(p.gunsOwned.empty());
            EXPECT_EQ(app::GunToBuy(p.coins, p.gunsOwned.back()), 0);
            continue;
        }
        EXPECT_EQ(p.coins, c.coins) << c.mission;
        EXPECT_EQ(p.gunsOwned, c.guns) << c.mission;
    }
}

class ProgressScenarioTest : public app_test::GameTest {};

TEST_F(ProgressScenarioTest, WritesAStoreWhoseLevelSelectOpensThatMission) {
    for (int mission : {1, 7, 15, 27}) {
        // The framework runs SetUp once per test, so the loop calls it again to keep one mission's
        // state from reaching the next.
        SetUp();
        const app::ReachedProgress p = app::ProgressAtMission(mission);
        std::string text = app::ProgressScenario(p);
        // Subtracting 1 first keeps a world's tenth mission in its own world: 10 gives 0, 11 gives
        // 1 and 27 gives 2. The arrays below have three entries, so missions may go up to 30.
        const int world = (mission - 1) / 10;
        const char* panels[] = {"BigBuckLevelPanel", "redDeerLevelPanel", "reinDeerLevelPanel"};
        const char* entries[] = {"BigBuckWorld", "RedStagWorld", "ReinDeerWorld"};
        const std::string panel = std::string("Menu/LevelSelect/") + panels[world] + "/";
        // The mission is open in the menu, and the one after it is not.
        text += "expect-int NextMissionNum " + std::to_string(mission) + "\n";
        text += "expect-int DeerTotalcoin " + std::to_string(p.coins) + "\n";
        // The menu is loaded after the lines that write the progress, and the waits give it and
        // the level panel time to come up before the locks are checked.
        text += "load MainMenu\nwait 1\npress Menu/" + std::string(entries[world]) + "\nwait 0.5\n";
        text +=
            "expect-active \"" + panel + "Mission" + std::to_string(mission) + "/Lock\" false\n";
        // A world's last mission has no following lock in the same panel, so the second check
        // would look for an object of another world.
        if (mission % 10 != 0)
            text += "expect-active \"" + panel + "Mission" + std::to_string(mission + 1) +
                    "/Lock\" true\n";
        EXPECT_EQ(Run(text), 0) << mission << "\n" << text << err.str();
    }
}

}  // namespace
