// What the mission HUD shows of slow motion, as the mission scenes carry it: the tint over the
// view and the ring round the SLOW MO button, full when a charge is spent and empty when the
// deer's slow-down ends.
#include <gtest/gtest.h>

#include "mission/enemy_movement_script.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

class SlowMotionViewTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        progress::Prefs::SetInt("NextMissionNum", 1);
    }
    // Loads world 1 with `charges` and lets its first deer in.
    void Enter(int charges) {
        progress::Prefs::SetInt("slowspeed", charges);
        Load(4);
        Frames(2);
        ASSERT_FALSE(ListedDeer().empty());
    }
    static bool PressSlowMotion() {
        return At("HUD/SlowMotionButton")->GetComponent<engine::Button>()->Press();
    }
    static float Ring() {
        return At("HUD/SlowMotionRing")->GetComponent<engine::Image>()->fillAmount();
    }
    static bool RingShown() { return At("HUD/SlowMotionRing")->activeInHierarchy(); }
    static bool TintShown() { return At("HUD/SlowMotionTint")->activeInHierarchy(); }
    static bool Slowed(GameObject* deer) {
        return deer->GetComponent<EnemyMovementScript>()->isSlowmo;
    }
};

TEST_F(SlowMotionViewTest, TheRingIsFullWhenAChargeIsSpentAndEmptyWhenTheSlowDownEnds) {
    Enter(2);
    EXPECT_FALSE(RingShown()) << "no slow motion yet";
    EXPECT_FALSE(TintShown());
    Ref<GameObject> deer = ListedDeer().front();
    ASSERT_TRUE(PressSlowMotion());
    EXPECT_TRUE(Slowed(deer.get()));
    EXPECT_FLOAT_EQ(Ring(), 1) << "full at the start";
    EXPECT_TRUE(RingShown());
    EXPECT_TRUE(TintShown());

    Seconds(10);
    EXPECT_NEAR(Ring(), 0.5f, 0.01f) << "half way";
    // A pause holds the ring as it holds the deer's slow-down.
    engine::Time::SetTimeScale(0);
    Seconds(5);
    EXPECT_NEAR(Ring(), 0.5f, 0.01f);
    engine::Time::SetTimeScale(1);

    Seconds(10 - 2 * kFrame);
    EXPECT_GT(Ring(), 0);
    EXPECT_TRUE(Slowed(deer.get()));
    EXPECT_TRUE(TintShown());
    Frames(3);
    EXPECT_FLOAT_EQ(Ring(), 0) << "empty at the end";
    EXPECT_FALSE(Slowed(deer.get())) << "the ring ends with the slow-down";
    EXPECT_FALSE(RingShown());
    EXPECT_FALSE(TintShown());
}

TEST_F(SlowMotionViewTest, APressThatSpendsNoChargeShowsNothingAndANewChargeStartsFull) {
    struct Case {
        const char* name;
        int charges;
        bool shown;  // after the second press, 5 s after the first
        float ring;
    };
    for (const Case& c : {Case{"no charges", 0, false, 0}, Case{"one charge", 1, true, 0.75f},
                          Case{"two charges", 2, true, 1}}) {
        SetUp();
        Enter(c.charges);
        ASSERT_TRUE(PressSlowMotion()) << c.name;
        Seconds(5);
        ASSERT_TRUE(PressSlowMotion()) << c.name;
        EXPECT_EQ(RingShown(), c.shown) << c.name;
        EXPECT_EQ(TintShown(), c.shown) << c.name;
        EXPECT_NEAR(Ring(), c.ring, 0.01f) << c.name;
        EXPECT_EQ(progress::Prefs::GetInt("slowspeed", -1), c.charges > 2 ? c.charges - 2 : 0)
            << c.name;
        TearDown();
    }
}

}  // namespace
}  // namespace scenes_test
