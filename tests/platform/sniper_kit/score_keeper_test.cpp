// The mission score and the coin balance it feeds.
#include <climits>

#include "kit_test_support.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;

namespace {

class ScoreKeeperTest : public KitTest {};

TEST_F(ScoreKeeperTest, ScoresAreAddedToTheScoreAndTheCoins) {
    // A missing balance and a stored zero are different starts, so hasBalance decides whether the
    // key is written at all.
    struct Case {
        const char* name;
        bool hasBalance;
        int balance;
        std::vector<int> scores;
        int score;
        int coins;
    };
    // Scores add to both totals: 250 + 40 + 15 gives 305 coins and a score of 55. Near the top the
    // coins stop at INT_MAX, while the score still counts the full 10.
    const std::vector<Case> cases = {
        {"no balance yet", false, 0, {40}, 40, 40},
        {"on top of the balance", true, 250, {40, 15}, 55, 305},
        {"a penalty", true, 100, {-30}, -30, 70},
        {"coins never wrap", true, INT_MAX - 5, {10}, 10, INT_MAX},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        if (c.hasBalance) progress::Prefs::SetInt("DeerTotalcoin", c.balance);
        auto* keeper = GameObject::Create("Score")->AddComponent<ScoreKeeper>();
        for (int s : c.scores) keeper->AddScore(s, 120);
        EXPECT_EQ(keeper->score, c.score) << c.name;
        // The default of -1 shows up if the key was never written, which a default of 0 could
        // hide.
        EXPECT_EQ(progress::Prefs::GetInt("DeerTotalcoin", -1), c.coins) << c.name;
    }
}

TEST_F(ScoreKeeperTest, WithoutACoinKeyFromTheGameOnlyTheScoreCounts) {
    // Takes away the key that SetUp put in. The balance stored next must then stay at 250 although
    // points are scored.
    KitSettings::Current().coinKey.clear();
    progress::Prefs::SetInt("DeerTotalcoin", 250);
    auto* keeper = GameObject::Create("Score")->AddComponent<ScoreKeeper>();
    keeper->AddScore(40, 120);
    EXPECT_EQ(keeper->score, 40);
    EXPECT_EQ(progress::Prefs::GetInt("DeerTotalcoin", -1), 250);
    EXPECT_EQ(progress::Prefs::Store().Entries().size(), 1u) << "no other value was written";
}

TEST_F(ScoreKeeperTest, TheDistanceOfTheShotIsKept) {
    auto* keeper = GameObject::Create("Score")->AddComponent<ScoreKeeper>();
    keeper->AddScore(10, 87.5f);
    EXPECT_FLOAT_EQ(keeper->lastDistance, 87.5f);
    // The points must not depend on the distance: 10 and 10 make 20, and the log shows a question
    // mark for the metres.
    keeper->AddScore(10, NAN);  // a broken distance still scores
    EXPECT_EQ(keeper->score, 20);
    EXPECT_TRUE(Log::Contains("score +10 at ? m"));
}

TEST_F(ScoreKeeperTest, FindReturnsTheFirstActiveKeeper) {
    EXPECT_EQ(ScoreKeeper::Find(), nullptr);
    auto* hidden = GameObject::Create("Old")->AddComponent<ScoreKeeper>();
    hidden->gameObject().SetActive(false);
    EXPECT_EQ(ScoreKeeper::Find(), nullptr);
    auto* first = GameObject::Create("A")->AddComponent<ScoreKeeper>();
    GameObject::Create("B")->AddComponent<ScoreKeeper>();
    EXPECT_EQ(ScoreKeeper::Find(), first);
    // The oldest keeper comes back on and is found ahead of A, so the order of creation decides
    // and not the order of switching on.
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(ScoreKeeper::Find(), hidden);
}

}  // namespace
