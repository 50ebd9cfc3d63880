// The mission table: which row a scene plays, what set-up writes, bad mission numbers, and the
// completion step.
#include <climits>

#include "mission_scene.h"

namespace mission_test {
namespace {

// Each test stores a mission number, creates a bare MissionData and reads back its fields, the
// stored keys and the log. Set-up happens inside Create, while the completion step needs a frame,
// so the two can be checked apart. Preferences must be written before Create, because set-up picks
// its table row from them. A key that was never written reads as -999 through Int, which is how
// the tests show that nothing was stored.
class MissionDataTest : public MissionSceneTest {
protected:
    // A bare MissionData, created as a scene creates it.
    MissionData* Create(bool completed = false) {
        auto* d = GameObject::Create("MissionData")->AddComponent<MissionData>();
        // The mark is set before Awake is flushed, because set-up already looks at it: a completed
        // mission 1 must not reset the last completed number.
        d->isMissionCompleted = completed;
        engine::Engine::FlushAwake();
        return d;
    }
};

TEST_F(MissionDataTest, EveryMissionGetsItsTimeAndTarget) {
    struct Row {
        int mission;
        float time;
        int target;
    };
    const std::vector<Row> table = {
        {1, 200, 2},   {2, 200, 3},   {3, 200, 5},   {4, 250, 6},   {5, 300, 8},   {6, 350, 9},
        {7, 400, 11},  {8, 450, 12},  {9, 500, 14},  {10, 300, 15}, {11, 80, 2},   {12, 110, 3},
        {13, 130, 5},  {14, 150, 6},  {15, 180, 8},  {16, 200, 9},  {17, 200, 11}, {18, 300, 12},
        {19, 300, 14}, {20, 350, 15}, {21, 200, 2},  {22, 320, 3},  {23, 335, 5},  {24, 250, 6},
        {25, 365, 8},  {26, 370, 9},  {27, 385, 11}, {28, 400, 12}, {29, 410, 14}, {30, 500, 15},
    };
    for (const Row& row : table) {
        // Each row gets an empty store, since a value written by mission 1 would otherwise still
        // be there when the later rows expect -999.
        progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
        progress::Prefs::SetInt(keys::kNextMissionNum, row.mission);
        MissionData* d = Create();
        EXPECT_EQ(d->missionNum, row.mission);
        EXPECT_FLOAT_EQ(d->missionTime, row.time) << "mission " << row.mission;
        EXPECT_EQ(d->targetHunt, row.target) << "mission " << row.mission;
        // Only mission 1 writes anything at set-up.
        EXPECT_EQ(Int(keys::kLastMissionCompleted), row.mission == 1 ? 0 : -999)
            << "mission " << row.mission;
        EXPECT_EQ(Int(keys::kNextMissionNum), row.mission) << "mission " << row.mission;
        // Clears the world so that the next row's component does not meet this one; the pointer
        // from this row must not be used afterwards.
        engine::Engine::Reset();
    }
    EXPECT_EQ(CountLines(engine::LogStream::Error, "NextMissionNum"), 0);
}

TEST_F(MissionDataTest, AFreshInstallPlaysMissionOneAndStoresIt) {
    MissionData* d = Create();
    EXPECT_EQ(d->missionNum, 1);
    EXPECT_FLOAT_EQ(d->missionTime, 200);
    EXPECT_EQ(d->targetHunt, 2);
    EXPECT_EQ(Int(keys::kNextMissionNum), 1);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), 0);
}

TEST_F(MissionDataTest, MissionOneSetUpPutsLastCompletedBackToZeroUnlessMarkedCompleted) {
    progress::Prefs::SetInt(keys::kNextMissionNum, 1);
    progress::Prefs::SetInt(keys::kLastMissionCompleted, 9);
    Create(true);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), 9) << "a completed mission 1 writes nothing";
    // The second component shares the store with the first and differs only in its mark, so the
    // change from 9 to 0 comes from its set-up.
    Create(false);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), 0);
}

TEST_F(MissionDataTest, NumbersOutsideTheTablePlayTheNearestMissionWithOneErrorLine) {
    struct Case {
        const char* name;
        int stored;
        int played;
        int nextAfter;  // "NextMissionNum" after set-up
    };
    // Numbers above the table play mission 30 but stay stored as they are, so 31 remains 31.
    // Numbers below it play mission 1, and 1 is written back.
    const std::vector<Case> cases = {
        {"after the last mission", 31, 30, 31},
        {"zero", 0, 1, 1},
        {"negative", -5, 1, 1},
        {"huge", INT_MAX, 30, INT_MAX},
        {"most negative", INT_MIN, 1, 1},
    };
    for (const Case& c : cases) {
        Fresh();  // each case in a world of its own
        progress::Prefs::SetInt(keys::kNextMissionNum, c.stored);
        MissionData* d = Create();
        EXPECT_EQ(d->missionNum, c.played) << c.name;
        EXPECT_FLOAT_EQ(d->missionTime, c.played == 1 ? 200.0f : 500.0f) << c.name;
        EXPECT_EQ(d->targetHunt, c.played == 1 ? 2 : 15) << c.name;
        EXPECT_EQ(Int(keys::kNextMissionNum), c.nextAfter) << c.name;
        // Exactly one line may be logged, and the ASSERT guards the reads of entry 0 that follow.
        ASSERT_EQ(engine::Log::Lines().size(), 1u) << c.name;
        EXPECT_EQ(engine::Log::Lines()[0].stream, engine::LogStream::Error) << c.name;
        EXPECT_NE(engine::Log::Lines()[0].text.find(std::to_string(c.stored)), std::string::npos)
            << c.name << ": " << engine::Log::Lines()[0].text;
    }
}

TEST_F(MissionDataTest, TheCompletionStepRunsOnceOnTheFirstFrame) {
    progress::Prefs::SetInt(keys::kNextMissionNum, 7);
    Create(true);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), -999) << "nothing before the first frame";
    Frames(1);
    // The step records the mission just played as completed and moves the next number on by one,
    // here 7 and 8.
    EXPECT_EQ(Int(keys::kLastMissionCompleted), 7);
    EXPECT_EQ(Int(keys::kNextMissionNum), 8);
    // Even with the number put back, the once flag keeps it from running again.
    progress::Prefs::SetInt(keys::kNextMissionNum, 7);
    // The stored 7 matches this mission again and the mark is still set, so only the once flag
    // stops a second step to 8.
    Frames(10);
    EXPECT_EQ(Int(keys::kNextMissionNum), 7);
    EXPECT_EQ(CountLines(engine::LogStream::Debug, "Called!!!!!!!!!!!!!!!!!"), 1);
}

TEST_F(MissionDataTest, TheCompletionStepWaitsForTheMarkAndSkipsPassedMissions) {
    progress::Prefs::SetInt(keys::kNextMissionNum, 7);
    MissionData* d = Create(false);
    Frames(5);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), -999) << "no mark, no step";
    // The level select moved on past this mission: the step stays away.
    progress::Prefs::SetInt(keys::kNextMissionNum, 9);
    // The mark is now set, but the stored 9 is past this component's mission 7, so the step must
    // neither write nor use up its once flag.
    d->isMissionCompleted = true;
    Frames(5);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), -999);
    EXPECT_EQ(d->flag, 0);
    progress::Prefs::SetInt(keys::kNextMissionNum, 7);
    // With the number back at 7 the same component completes on the next frame, so the earlier
    // skip was a wait and not a final refusal.
    Frames(1);
    EXPECT_EQ(d->flag, 1);
    EXPECT_EQ(Int(keys::kNextMissionNum), 8);
}

TEST_F(MissionDataTest, TheLookupForgetsADestroyedComponent) {
    MissionData* first = Create();
    EXPECT_EQ(MissionData::Instance(), first);
    engine::Destroy(&first->gameObject());
    // The removal is complete only after a frame; the lookup must then give null instead of a
    // pointer to the destroyed component.
    Frames(1);
    EXPECT_EQ(MissionData::Instance(), nullptr);
    MissionData* second = Create();
    EXPECT_EQ(MissionData::Instance(), second);
}

}  // namespace
}  // namespace mission_test
