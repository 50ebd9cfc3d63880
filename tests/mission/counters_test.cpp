// The stored counters a mission raises: the coin label follows the balance, and every addition
// stops at the integer limits instead of wrapping round.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mission_scene.h"

namespace mission_test {
namespace {

// Both tests store counters first, load a mission and let real kills change them, then compare the
// stored values and the labels. The limit is the largest int, so a counter that starts there shows
// at once whether an addition wraps to a negative number.
constexpr int kMax = std::numeric_limits<int>::max();

class CountersTest : public MissionSceneTest {};

TEST_F(CountersTest, TheCoinLabelFollowsTheBalance) {
    progress::Prefs::SetInt(keys::kDeerTotalCoin, 25);
    Load();
    Frames(1);
    EXPECT_EQ(coinText->text, "25");
    // The first case shoots Deer().front(), which needs at least one deer in the scene.
    ASSERT_TRUE(WaitForDeer(1));

    struct Case {
        const char* name;
        std::function<void()> change;
        const char* shown;
    };
    // The cases run in order on one balance and build on each other: 25 + 10 = 35, then set to 5,
    // then 5 + 100 = 105.
    const std::vector<Case> cases = {
        {"a kill scores 10", [this] { Shoot(Deer().front(), "hit_head", 100); }, "35"},
        {"a purchase elsewhere", [] { progress::Prefs::SetInt(keys::kDeerTotalCoin, 5); }, "5"},
        {"a rewarded grant", [] { progress::Prefs::AddInt(keys::kDeerTotalCoin, 100); }, "105"},
        {"nothing changed", [] {}, "105"},
    };
    for (const Case& c : cases) {
        c.change();
        Frames(1);
        EXPECT_EQ(coinText->text, c.shown) << c.name;
    }
}

TEST_F(CountersTest, EveryCounterAMissionRaisesStopsAtTheLimit) {
    struct Case {
        const char* key;
        int before;
        int after;  // once mission 1 is won with two head shots
    };
    // Two kills at 10 coins each add 20 to kMax - 15, so the balance would pass the limit by 5 and
    // must stop at kMax. Missiontargethunt counts down, from 0 to -2.
    const std::vector<Case> cases = {
        {"alltotalhunt", kMax - 1, kMax},   {"deertotalhunt", kMax, kMax},
        {"CheckHeadShot", kMax, kMax},      {"DeerTotalcoin", kMax - 15, kMax},
        {"openworldcompleted", kMax, kMax}, {"openworldcompleted_total", 0, kMax},
        {"totalTargetHunt", 0, 2},          {"Missiontargethunt", 0, -2},
    };
    for (const Case& c : cases) progress::Prefs::SetInt(c.key, c.before);
    progress::Prefs::SetInt(keys::kNextMissionNum, 1);
    Load();
    Frames(1);
    ASSERT_TRUE(TakeAllTargets());
    EXPECT_EQ(Int(keys::kDidUserWin), 1);
    for (const Case& c : cases) EXPECT_EQ(Int(c.key), c.after) << c.key;
    EXPECT_EQ(headText->text, std::to_string(kMax)) << "the head-shot label stays positive";
    Frames(1);
    EXPECT_EQ(coinText->text, std::to_string(kMax));
}

}  // namespace
}  // namespace mission_test
