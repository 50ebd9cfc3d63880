// Slow motion: the HUD button spends a charge and slows every listed deer for 20 seconds.
#include "mission_scene.h"

namespace mission_test {
namespace {

using engine::Time;

// Each test starts from a loaded scene, puts its own deer on the manager's list, and presses the
// button by calling functionkanaamkyarakhon(). The effect is read in three places per deer: the
// agent's speed (4 to 1), the walk and run clip speeds (1 to 0.4) and the isSlowmo flag.
class SlowMotionTest : public MissionSceneTest {
protected:
    void SetUp() override {
        MissionSceneTest::SetUp();
        SceneOptions o;
        o.gameOverSetting = true;  // no spawning: the tests list their own deer
        o.waypoints = {{400, 0, 0}, {0, 0, 400}, {-400, 0, 0}};
        Load(o);
        Frames(1);
    }
    // A deer on the controller's list, as a spawn point adds it.
    GameObject* Listed(bool walks = true) {
        DeerOptions o;
        if (!walks) o.deer1 = "";  // a deer of no known kind never walks
        GameObject* deer = engine::Instantiate(DeerTemplate(o), Vec3{}, Vec3{0, 90, 0});
        // A press reaches just the deer on this list at that moment, so calling Listed() before or
        // after a press decides whether the deer is slowed.
        manager->enemies.emplace_back(deer);
        return deer;
    }
    static float Speed(GameObject* deer) {
        return deer->GetComponent<engine::NavMeshAgent>()->speed;
    }
    static float ClipSpeed(GameObject* deer, const char* clip) {
        return (*deer->GetComponent<engine::Animation>())[clip].speed;
    }
    static EnemyMovementScript* Behaviour(GameObject* deer) {
        return deer->GetComponent<EnemyMovementScript>();
    }
};

TEST_F(SlowMotionTest, OneChargeSlowsEveryListedDeerForTwentySeconds) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 5);
    Ref<GameObject> a = Listed(), b = Listed(), still = Listed(false);
    // After 3.1 seconds a walking deer moves at 4, while the kindless one stays at 0. The asserts
    // stop the test if that start is not reached, since the later speeds mean nothing without it.
    Seconds(3.1f);
    ASSERT_FLOAT_EQ(Speed(a.get()), 4);
    ASSERT_FLOAT_EQ(Speed(still.get()), 0);

    manager->functionkanaamkyarakhon();
    const double pressed = Time::time();
    EXPECT_EQ(Int(keys::kSlowSpeed), 4);
    EXPECT_EQ(slowText->text, "5") << "the label shows the count from before the use";
    for (GameObject* deer : {a.get(), b.get(), still.get()}) {
        EXPECT_TRUE(Behaviour(deer)->isSlowmo);
        EXPECT_FLOAT_EQ(ClipSpeed(deer, "walk"), 0.4f);
        EXPECT_FLOAT_EQ(ClipSpeed(deer, "run"), 0.4f);
    }
    EXPECT_FLOAT_EQ(Speed(a.get()), 1);
    EXPECT_FLOAT_EQ(Speed(b.get()), 1);
    EXPECT_FLOAT_EQ(Speed(still.get()), 0);

    // Two frames short of 20 seconds everything must still be slow. The loop below then steps one
    // frame at a time to find the frame where the flag drops, with a cap at 21 seconds so that a
    // missing restore fails the check instead of hanging.
    Seconds(20 - 2 * kFrame);
    EXPECT_FLOAT_EQ(Speed(a.get()), 1);
    EXPECT_TRUE(Behaviour(a.get())->isSlowmo);
    while (Behaviour(a.get())->isSlowmo && Time::time() < pressed + 21) Frames(1);
    EXPECT_NEAR(Time::time() - pressed, 20, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(Speed(a.get()), 1) << "the refresh comes on the next frame";
    EXPECT_FLOAT_EQ(ClipSpeed(a.get(), "walk"), 1);
    EXPECT_FLOAT_EQ(ClipSpeed(a.get(), "run"), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(Speed(a.get()), 4);
    EXPECT_FLOAT_EQ(Speed(b.get()), 4);
    EXPECT_FLOAT_EQ(Speed(still.get()), 0);

    manager->functionkanaamkyarakhon();
    EXPECT_EQ(slowText->text, "4");
    EXPECT_EQ(Int(keys::kSlowSpeed), 3);
}

TEST_F(SlowMotionTest, TwoPressesStack) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 2);
    Ref<GameObject> deer = Listed();
    Seconds(3.1f);
    manager->functionkanaamkyarakhon();
    const double first = Time::time();
    Seconds(5);
    manager->functionkanaamkyarakhon();
    EXPECT_EQ(Int(keys::kSlowSpeed), 0);
    // Each press works on the current values: speed 4 / 4 / 4 = 0.25, and the clips 1 * 0.4 * 0.4
    // = 0.16.
    EXPECT_FLOAT_EQ(Speed(deer.get()), 4.0f / 16);
    EXPECT_NEAR(ClipSpeed(deer.get(), "walk"), 0.16f, 1e-6);

    while (Behaviour(deer.get())->isSlowmo && Time::time() < first + 21) Frames(1);
    EXPECT_NEAR(Time::time() - first, 20, 1.5 * kFrame) << "the first restore clears the flag";
    Frames(1);
    EXPECT_FLOAT_EQ(Speed(deer.get()), 4);
    EXPECT_NEAR(ClipSpeed(deer.get(), "walk"), 0.4f, 1e-6) << "one factor still on the clips";
    // The second press came 5 seconds after the first, so its restore is due at about 25 seconds.
    // These 5 seconds take the clock past that, and the last factor comes off: 0.4 / 0.4 = 1.
    Seconds(5);
    EXPECT_NEAR(ClipSpeed(deer.get(), "walk"), 1, 1e-6);
    EXPECT_NEAR(ClipSpeed(deer.get(), "run"), 1, 1e-6);

    manager->functionkanaamkyarakhon();  // no charge left
    EXPECT_FALSE(Behaviour(deer.get())->isSlowmo);
    EXPECT_EQ(Int(keys::kSlowSpeed), 0);
}

TEST_F(SlowMotionTest, WithoutChargesOnlyTheLabelChanges) {
    struct Case {
        const char* name;
        int stored;  // -999: never written
        const char* label;
    };
    const std::vector<Case> cases = {
        {"never bought", -999, "0"},
        {"used up", 0, "0"},
        {"damaged save", -3, "-3"},
    };
    Ref<GameObject> deer = Listed();
    Seconds(3.1f);
    for (const Case& c : cases) {
        // The never written case must stay first, because stored values carry over from case to
        // case. For it the check below compares with -999, which is what Int gives for an absent
        // key.
        if (c.stored != -999) progress::Prefs::SetInt(keys::kSlowSpeed, c.stored);
        // Without this mark, the "0" left by one case would let the next one pass even if its
        // press did not write the label.
        slowText->text = "?";
        manager->functionkanaamkyarakhon();
        EXPECT_EQ(slowText->text, c.label) << c.name;
        EXPECT_EQ(Int(keys::kSlowSpeed), c.stored) << c.name;
        EXPECT_FALSE(Behaviour(deer.get())->isSlowmo) << c.name;
        EXPECT_FLOAT_EQ(Speed(deer.get()), 4) << c.name;
    }
}

TEST_F(SlowMotionTest, GoneDeerAreSkippedAndAnEmptyListStillSpendsTheCharge) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 2);
    manager->functionkanaamkyarakhon();
    EXPECT_EQ(Int(keys::kSlowSpeed), 1) << "spent on an empty list";

    Ref<GameObject> gone = Listed(), kept = Listed();
    Seconds(3.1f);
    engine::Destroy(gone.get());  // escaped: still on the list, but no longer there
    Frames(1);
    // A Ref turns false once its object is destroyed, but the list keeps the entry, so the press
    // has to step over it to reach the second deer.
    ASSERT_FALSE(gone);
    ASSERT_EQ(manager->enemies.size(), 2u);
    manager->functionkanaamkyarakhon();
    EXPECT_EQ(Int(keys::kSlowSpeed), 0);
    EXPECT_TRUE(Behaviour(kept.get())->isSlowmo);
    EXPECT_FLOAT_EQ(Speed(kept.get()), 1);
}

TEST_F(SlowMotionTest, DeerSpawnedLaterAreNotSlowed) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 1);
    Ref<GameObject> early = Listed();
    Frames(1);  // standing: speed 0
    // The press catches the early deer at speed 0, and a quarter of 0 is still 0. The deer goes on
    // to the walk state later, yet its speed stays at 0 while the flag is set.
    manager->functionkanaamkyarakhon();
    Ref<GameObject> late = Listed();
    Seconds(3.1f);
    EXPECT_TRUE(Behaviour(early.get())->isSlowmo);
    EXPECT_FALSE(Behaviour(late.get())->isSlowmo);
    EXPECT_FLOAT_EQ(Speed(late.get()), 4);
    // The early deer was standing when slowed: its walk plays in place until the end.
    EXPECT_EQ(Behaviour(early.get())->enemyState, EnemyState::walk);
    EXPECT_FLOAT_EQ(Speed(early.get()), 0);
}

TEST_F(SlowMotionTest, ADeerHitWhileSlowedStaysSlowed) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 1);
    Ref<GameObject> deer = Listed();
    Seconds(3.1f);
    manager->functionkanaamkyarakhon();
    Shoot(deer.get(), "hit_body", 30);
    Seconds(2.1f);
    auto* ems = Behaviour(deer.get());
    ASSERT_EQ(ems->enemyState, EnemyState::running);
    Seconds(30);
    EXPECT_TRUE(ems->isSlowmo) << "the escape stopped the restore";
    EXPECT_FLOAT_EQ(ClipSpeed(deer.get(), "walk"), 0.4f);
    EXPECT_FLOAT_EQ(ClipSpeed(deer.get(), "run"), 0.4f);
    EXPECT_FLOAT_EQ(Speed(deer.get()), 1) << "it keeps the speed it had when slowed";
}

TEST_F(SlowMotionTest, APauseLengthensTheSlowMotion) {
    progress::Prefs::SetInt(keys::kSlowSpeed, 1);
    Ref<GameObject> deer = Listed();
    Seconds(3.1f);
    manager->functionkanaamkyarakhon();
    Seconds(10);
    Time::SetTimeScale(0);
    Seconds(15);
    Time::SetTimeScale(1);
    // Only running time counts: 10 + 9.8 = 19.8 seconds leaves the flag set, and 0.3 more makes
    // 20.1 and clears it. Were the paused 15 seconds counted, the flag would already be gone at 10
    // + 15 = 25.
    Seconds(9.8f);
    EXPECT_TRUE(Behaviour(deer.get())->isSlowmo);
    Seconds(0.3f);
    EXPECT_FALSE(Behaviour(deer.get())->isSlowmo);
}

}  // namespace
}  // namespace mission_test
