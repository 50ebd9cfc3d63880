// Gun choice from the saved flags, switching guns, the scope's field of view and zoom steps.
#include <climits>
#include <cmath>

#include "kit_test_support.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;
using kit_test::MakePlayer;

namespace {

using Flags = std::vector<std::pair<const char*, const char*>>;

// Writes the pairs in the order listed. Call it before the player's creation step, because that is
// when the handler picks its gun.
void SetFlags(const Flags& flags) {
    for (auto& [key, value] : flags) progress::Prefs::SetString(key, value);
}

class GunTest : public KitTest {};

// Checks the rule twice per case: first the static lookup alone, then a player built from the same
// flags. A failure therefore shows whether the rule or its use by the handler broke.
TEST_F(GunTest, CarriedGunComesFromTheFirstFlagOfTwoToSix) {
    struct Case {
        const char* name;
        Flags flags;
        int slot;
    };
    // The lowest flagged slot from two to six wins, whatever the order of writing: "three and
    // five" stores five first and still expects slot 2. GunSelectOne is not looked at, so "one and
    // four" gives 3. Only the exact text "true" counts, so "True" on two is passed over and six
    // gives slot 5.
    const std::vector<Case> cases = {
        {"no flags", {}, 0},
        {"GunSelectOne only", {{"GunSelectOne", "true"}}, 0},
        {"two", {{"GunSelectTwo", "true"}}, 1},
        {"three", {{"GunSelectThree", "true"}}, 2},
        {"four", {{"GunSelectFour", "true"}}, 3},
        {"five", {{"GunSelectFive", "true"}}, 4},
        {"six", {{"GunSelectSix", "true"}}, 5},
        {"capital True", {{"GunSelectTwo", "True"}}, 0},
        {"upper case", {{"GunSelectFour", "TRUE"}}, 0},
        {"padded", {{"GunSelectThree", " true"}}, 0},
        {"false", {{"GunSelectFive", "false"}}, 0},
        {"three and five", {{"GunSelectFive", "true"}, {"GunSelectThree", "true"}}, 2},
        {"two and six", {{"GunSelectSix", "true"}, {"GunSelectTwo", "true"}}, 1},
        {"one and four", {{"GunSelectOne", "true"}, {"GunSelectFour", "true"}}, 3},
        {"True skipped for six", {{"GunSelectTwo", "True"}, {"GunSelectSix", "true"}}, 5},
    };
    for (const Case& c : cases) {
        // Building the new world destroys the one before it, so flags of an earlier case cannot
        // leak in and its object pointers must not be used again.
        SetUp();  // each case in a world of its own
        SetFlags(c.flags);
        EXPECT_EQ(GunHandler::CarriedSlotFromFlags(), c.slot) << c.name;
        auto p = MakePlayer();
        Engine::FlushAwake();
        EXPECT_EQ(p.handler->currentGun, c.slot) << c.name;
        // Has to be an ASSERT, since the next check reads through this pointer.
        ASSERT_NE(p.handler->CurrentGun(), nullptr) << c.name;
        EXPECT_EQ(p.handler->CurrentGun()->slot, c.slot) << c.name;
        for (int i = 0; i < kit_test::kGunSlots; ++i)
            EXPECT_EQ(p.guns[i]->gameObject().activeSelf(), i == c.slot) << c.name << ": gun " << i;
    }
}

TEST_F(GunTest, TheGunIsChosenOnceWhenTheSceneStarts) {
    auto p = MakePlayer();
    Engine::FlushAwake();
    EXPECT_EQ(p.handler->currentGun, 0);
    // Written after the creation step, so slot 0 is already in hand and must stay there through
    // the frames that follow.
    progress::Prefs::SetString("GunSelectThree", "true");
    Frames(3);
    EXPECT_EQ(p.handler->currentGun, 0) << "flags written later do not swap the gun in hand";
}

TEST_F(GunTest, AFlagForAMissingGunFallsBackToTheStartingGun) {
    progress::Prefs::SetString("GunSelectSix", "true");
    // Only slots 0 and 1 get a gun, while the flag asks for slot 5. The handler must drop back to
    // slot 0 and name the slot it could not fill.
    auto p = MakePlayer(2);
    Engine::FlushAwake();
    EXPECT_EQ(p.handler->currentGun, 0);
    EXPECT_TRUE(p.guns[0]->gameObject().activeSelf());
    EXPECT_TRUE(Log::Contains("no gun in slot 5"));
}

TEST_F(GunTest, StockGunsWoundWithTheFirstAndKillWithTheBest) {
    EXPECT_LT(Gun::Preset(0).damage, 100) << "one body shot of the starting gun only wounds";
    // Slots 4 and 5 carry exactly 100 damage, so the bound has to include 100.
    EXPECT_GE(Gun::Preset(4).damage, 100);
    EXPECT_GE(Gun::Preset(5).damage, 100);
    EXPECT_STREQ(Gun::Preset(2).gunName, "dragnov");
    EXPECT_LT(Gun::Preset(5).fireInterval, Gun::Preset(1).fireInterval);
    // Slot 9 lies beyond the six configured ones. The preset falls back to the figures of slot 0
    // and logs the number that was asked for.
    EXPECT_STREQ(Gun::Preset(9).gunName, "starting gun");
    EXPECT_TRUE(Log::Contains("no preset for slot 9"));
}

TEST_F(GunTest, SwitchGunShowsOnlyThatGunAndLowersTheOldScope) {
    auto p = MakePlayer();
    Engine::FlushAwake();
    // Raises the scope of slot 0 first. Without this, the later check that the old scope is down
    // would pass even if switching never touched it.
    p.handler->ZoomButton();
    ASSERT_TRUE(p.guns[0]->isScoped);
    p.handler->SwitchGun(3);
    EXPECT_EQ(p.handler->currentGun, 3);
    EXPECT_EQ(p.handler->CurrentGun(), p.guns[3]);
    EXPECT_FALSE(p.guns[0]->isScoped);
    for (int i = 0; i < kit_test::kGunSlots; ++i)
        EXPECT_EQ(p.guns[i]->gameObject().activeSelf(), i == 3) << "gun " << i;

    // The valid slots are 0 to 5, so -1 and 6 sit just outside either end. A refused switch must
    // leave gun 3 both current and visible.
    for (int bad : {-1, 6, 100}) {
        // Cleared on each round so that an earlier message cannot satisfy the check for this one.
        Log::Clear();
        p.handler->SwitchGun(bad);
        EXPECT_EQ(p.handler->currentGun, 3) << bad;
        EXPECT_TRUE(p.guns[3]->gameObject().activeSelf()) << bad;
        EXPECT_TRUE(Log::Contains("no gun in slot " + std::to_string(bad))) << bad;
    }
}

// Starts each test with the gun of slot 0, as no flag is set, and with its stock zoom list of 30,
// 20, 12 and 6 degrees.
class ScopeTest : public KitTest {
protected:
    void SetUp() override {
        // Must come first: it creates the world and the kit settings that the player is built
        // from.
        KitTest::SetUp();
        p = MakePlayer();
        Engine::FlushAwake();
        gun = p.handler->CurrentGun();
    }
    kit_test::Player p;
    Gun* gun = nullptr;
};

// Each frame closes a tenth of the gap to the target, so from 60 towards 30 the view reads 57,
// then 54.3, then 51.87.
TEST_F(ScopeTest, FieldOfViewMovesATenthOfTheRemainingWayEachFrame) {
    gun->SetScope(true);
    gun->zoomStep = 0;  // 30 degrees
    float expected = 60;
    for (int frame = 1; frame <= 5; ++frame) {
        Frames(1);
        expected += (30 - expected) * 0.1f;
        EXPECT_NEAR(p.camera->fieldOfView, expected, 1e-4f) << "frame " << frame;
    }
    // The same five frames in closed form: a gap of 30 shrinks by 0.9 each time, leaving about
    // 47.71. This guards against a slip in the running sum above.
    EXPECT_NEAR(p.camera->fieldOfView, 60 - 30 * (1 - std::pow(0.9f, 5.0f)), 1e-3f);

    gun->zoomStep = 3;  // 6 degrees
    Frames(1);
    // Easing goes on from the present view and not from 60: 47.71 moves a tenth of the way to 6,
    // giving about 43.54.
    expected += (6 - expected) * 0.1f;
    EXPECT_NEAR(p.camera->fieldOfView, expected, 1e-4f) << "a new step changes the target";

    gun->SetScope(false);
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        expected += (60 - expected) * 0.1f;
        EXPECT_NEAR(p.camera->fieldOfView, expected, 1e-4f) << "easing back, frame " << frame;
    }
    // After 300 more frames the remaining gap has shrunk by 0.9 to the power 300, so only float
    // rounding is left.
    Frames(300);
    EXPECT_NEAR(p.camera->fieldOfView, 60, 1e-3f);
}

TEST_F(ScopeTest, EasingFollowsFramesNotTime) {
    gun->SetScope(true);
    Time::SetTimeScale(0);  // paused: frames still ease the view
    Frames(1);
    EXPECT_NEAR(p.camera->fieldOfView, 57, 1e-4f);
}

TEST_F(ScopeTest, ZoomButtonCyclesThroughTheSteps) {
    struct State {
        bool scoped;
        int step;
    };
    struct Case {
        const char* name;
        std::vector<float> fovs;
        std::vector<State> afterEachPress;
    };
    // The first press raises the scope at step 0, later presses move one step on, and a press at
    // the last step lowers the scope and resets the step. Two steps thus make a cycle of three
    // presses.
    const std::vector<Case> cases = {
        {"four steps",
         {30, 20, 12, 6},
         {{true, 0}, {true, 1}, {true, 2}, {true, 3}, {false, 0}, {true, 0}, {true, 1}}},
        {"two steps", {25, 10}, {{true, 0}, {true, 1}, {false, 0}, {true, 0}}},
    };
    for (const Case& c : cases) {
        // The same gun serves both cases, so its list, scope and step are all put back before the
        // presses are counted.
        gun->zoomFOVs = c.fovs;
        gun->SetScope(false);
        gun->zoomStep = 0;
        for (std::size_t i = 0; i < c.afterEachPress.size(); ++i) {
            p.handler->ZoomButton();
            EXPECT_EQ(gun->isScoped, c.afterEachPress[i].scoped) << c.name << ", press " << i + 1;
            EXPECT_EQ(gun->zoomStep, c.afterEachPress[i].step) << c.name << ", press " << i + 1;
        }
    }
}

TEST_F(ScopeTest, ZoomStepOutOfRangeIsClampedOnEveryRead) {
    struct Case {
        const char* name;
        int step;
        int clamped;
        bool scopedAfterPress;
        int stepAfterPress;
    };
    // A press clamps before it moves on: -1 reads as 0 and becomes 1, while 4 reads as 3, the last
    // step, so the scope goes down. With INT_MAX, adding one before clamping would overflow.
    const std::vector<Case> cases = {
        {"minus one", -1, 0, true, 1},         {"one past the end", 4, 3, false, 0},
        {"far past the end", 99, 3, false, 0}, {"int max", INT_MAX, 3, false, 0},
        {"int min", INT_MIN, 0, true, 1},
    };
    for (const Case& c : cases) {
        // The press at the end of the previous case may have lowered the scope, so it is raised
        // again.
        gun->SetScope(true);
        gun->zoomStep = c.step;
        EXPECT_EQ(gun->zoomStep, c.step) << c.name << ": stored as given";
        EXPECT_EQ(gun->ClampedZoomStep(), c.clamped) << c.name;
        EXPECT_FLOAT_EQ(gun->TargetFOV(), gun->zoomFOVs[c.clamped]) << c.name;
        // Puts the view back to a known start. One frame then gives 57 for step 0 and 54.6 for
        // step 3.
        p.camera->fieldOfView = 60;
        Frames(1);
        EXPECT_NEAR(p.camera->fieldOfView, 60 + (gun->zoomFOVs[c.clamped] - 60) * 0.1f, 1e-4f)
            << c.name;
        gun->ZoomButton();
        EXPECT_EQ(gun->isScoped, c.scopedAfterPress) << c.name;
        EXPECT_EQ(gun->zoomStep, c.stepAfterPress) << c.name;
    }
}

TEST_F(ScopeTest, AGunWithNoScopeStepsStaysAtTheNormalView) {
    // With an empty list even the clamped step 0 is no valid index, so the target must come from
    // the normal 60 degrees and not from the list.
    gun->zoomFOVs.clear();
    gun->zoomStep = 2;
    gun->SetScope(true);
    EXPECT_EQ(gun->ClampedZoomStep(), 0);
    EXPECT_FLOAT_EQ(gun->TargetFOV(), 60);
    Frames(2);
    EXPECT_FLOAT_EQ(p.camera->fieldOfView, 60);
    gun->ZoomButton();
    EXPECT_FALSE(gun->isScoped);
    EXPECT_TRUE(Log::Contains("no scope steps"));
}

}  // namespace
