// The mission controller: first-frame HUD, spawning, clock, win and loss, result keys, world
// counters and the hand-off to the results screen.
#include <algorithm>

#include "ads/ad_manager.h"
#include "mission_scene.h"
#include "platform/ad_services/ad_services.h"

namespace mission_test {
namespace {

using engine::LogStream;
using engine::Time;

// The body is empty because the inherited SetUp gives each test a new world and an empty store. A
// test that loops over a table has to call Fresh() itself, or the keys and log lines of one case
// would reach the next.
class MissionManagerTest : public MissionSceneTest {};

TEST_F(MissionManagerTest, TheFirstFrameFillsTheHud) {
    struct Case {
        const char* name;
        // The store is left without the key for 0, so that case checks the default rather than a
        // stored zero.
        int stored;  // "NextMissionNum" before the scene; 0 = none
        const char* mission;
        const char* targets;
        // Minutes and seconds of the mission's time: 200 s reads "03:20" and 80 s reads "01:20".
        // The expected text for 300 s is "05:0", with a single digit for the seconds.
        const char* clock;  // first-frame text, seen while the clock does not run
        const char* timeLine;
    };
    const std::vector<Case> cases = {
        {"fresh install", 0, "1", "0/2", "03:20", "======== 200"},
        {"world 2", 11, "11", "0/2", "01:20", "======== 80"},
        {"five minutes", 5, "5", "0/8", "05:0", "======== 300"},
        {"past the last mission", 31, "30", "0/15", "08:20", "======== 500"},
    };
    // The last case stores 31 and expects mission 30 with its 15 targets, so a number beyond the
    // table is held at the last entry.
    for (const Case& c : cases) {
        Fresh();
        if (c.stored) progress::Prefs::SetInt(keys::kNextMissionNum, c.stored);
        progress::Prefs::SetInt(keys::kSlowSpeed, 3);
        Load();
        // The first frame's clock step is skipped: the first-frame text stays.
        Time::SetTimeScale(0);
        // Load() has only run the creation steps. The labels are checked after one step, because
        // that is when the first frame runs.
        Frames(1);
        EXPECT_EQ(headText->text, "0") << c.name;
        EXPECT_EQ(coinText->text, "0") << c.name;
        EXPECT_EQ(slowText->text, "3") << c.name;
        EXPECT_EQ(missionText->text, c.mission) << c.name;
        EXPECT_EQ(targetsText->text, c.targets) << c.name;
        EXPECT_EQ(timeText->text, c.clock) << c.name;
        EXPECT_EQ(CountLines(LogStream::Error, c.timeLine), 1) << c.name;
        // The controller works on its own copy of the target count, which starts equal to the
        // table's and goes down with each deer taken.
        EXPECT_EQ(manager->targetHunt, data->targetHunt) << c.name;
    }
}

// The two keys are spelled out here instead of taken from the constants, which pins the stored
// names as well as the labels that show them.
TEST_F(MissionManagerTest, TheClockCountsDownOnlyAtTimeScaleOne) {
    progress::Prefs::SetInt("CheckHeadShot", 4);
    progress::Prefs::SetInt("DeerTotalcoin", 250);
    Load();
    Frames(1);
    EXPECT_EQ(headText->text, "4");
    EXPECT_EQ(coinText->text, "250");
    // One step has already been taken off: 200 - 1/60 is about 199.98. The label drops the
    // fraction, so it reads 199 s, which is 3 minutes and 19 seconds.
    EXPECT_NEAR(manager->missionTime, 200 - kFrame, 1e-3);
    EXPECT_EQ(timeText->text, "03:19") << "the clock already ran on the first frame";
    Seconds(21);
    // In total 21 s and one frame have gone, which leaves about 178.98 s. That is shown as 178, or
    // 2 minutes and 58 seconds.
    EXPECT_EQ(timeText->text, "02:58");

    // Bullet-time and a pause hold it entirely.
    for (float scale : {0.5f, 0.0f, 0.99f, 1.5f}) {
        // Read again for each scale, so a scale that lets the clock move fails alone and does not
        // spoil the rounds after it.
        const float before = manager->missionTime;
        Time::SetTimeScale(scale);
        Seconds(2);
        // Equality is asked for, not a slower rate. The scales 0.99 and 1.5 show that the clock
        // needs a scale of exactly one, not merely a value near or above it.
        EXPECT_FLOAT_EQ(manager->missionTime, before) << "time scale " << scale;
    }
    Time::SetTimeScale(1);
    const float before = manager->missionTime;
    Seconds(2);
    EXPECT_NEAR(manager->missionTime, before - 2, 1e-3);
}

TEST_F(MissionManagerTest, MissionOneSpawnsOneDeerAtOnceAndTheSecondTwoToFiveSecondsLater) {
    Load();
    Frames(1);
    EXPECT_EQ(Deer().size(), 1u) << "the first deer comes on the first frame";
    // Taken right after the frame that brought the first deer, so the difference below is the
    // pause between the two spawns.
    const double first = Time::time();
    ASSERT_TRUE(WaitForDeer(2, 6));
    const double pause = Time::time() - first;
    EXPECT_GE(pause, 2 - 1e-3);
    // A spawn can only land on a frame, so a pause of up to 5 s may be seen one frame late. The
    // small extra term absorbs rounding.
    EXPECT_LE(pause, 5 + kFrame + 1e-3);
    // Far longer than the longest pause, so a third deer would have had time to appear.
    Seconds(30);
    EXPECT_EQ(Deer().size(), 2u) << "no deer beyond the target";
    EXPECT_EQ(engine::FindGameObjectsWithTag("Enemy").size(), 2u);
    EXPECT_EQ(manager->activeSpawners.size(), 1u);
}

// Fifteen deer are separated by 14 pauses of 2 to 5 s each, which puts the whole span between 28
// and 70 s. The wait of 80 s leaves room above that.
TEST_F(MissionManagerTest, FifteenDeerComeWithinTheirPauses) {
    progress::Prefs::SetInt(keys::kNextMissionNum, 10);
    Load();
    Frames(1);
    const double first = Time::time();
    ASSERT_TRUE(WaitForDeer(15, 80));
    const double span = Time::time() - first;
    EXPECT_GE(span, 28 - 1e-3);
    EXPECT_LE(span, 70 + kFrame + 1e-3);
    Seconds(10);
    EXPECT_EQ(Deer().size(), 15u);
}

// Three ways to get no deer: the controller starts with its game-over setting on, the scene has no
// spawn point, or the spawn point is switched off. Only the missing spawn point is logged as an
// error, and the clock runs in all three.
TEST_F(MissionManagerTest, SpawningIsSkippedOrRefusedWithoutHarm) {
    struct Case {
        const char* name;
        bool gameOverSetting;
        bool withSpawnPoint;
        bool switchedOn;
        int errorLines;  // lines naming the missing spawn point
    };
    const std::vector<Case> cases = {
        {"scene starts over", true, true, true, 0},
        {"no spawn point", false, false, true, 1},
        {"switched off", false, true, false, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        SceneOptions o;
        o.gameOverSetting = c.gameOverSetting;
        o.withSpawnPoint = c.withSpawnPoint;
        Load(o);
        // This has to come between Load() and the first step, because the first deer would
        // otherwise spawn on the first frame. The handle is empty in the case that builds no spawn
        // point.
        if (spawnPoint) spawnPoint->switchedOn = c.switchedOn;
        Seconds(12);
        EXPECT_TRUE(Deer().empty()) << c.name;
        EXPECT_FALSE(manager->gameOver) << c.name << ": cleared at the end of the first frame";
        // Mission 1 starts with 200 s, and 12 s of play leave about 188.
        EXPECT_LT(manager->missionTime, 190) << c.name << ": the clock runs";
        EXPECT_EQ(CountLines(LogStream::Error, "no active spawn point"), c.errorLines) << c.name;
    }
}

// The scene name picks the pair of counters, and a win raises both by one while they are below the
// mission number. With mission 11, 10 becomes 11 but 11 stays. With mission 4 in the first world,
// 3 becomes 4 and a replay at 4 changes nothing.
TEST_F(MissionManagerTest, AWinWritesTheResultsAndTheWorldCounters) {
    struct Case {
        const char* name;
        const char* scene;
        int next;
        std::string_view counter, total;
        int before;  // counter and total before the win
        int after;
    };
    const std::vector<Case> cases = {
        {"world 1, a new mission", "Big Buck 1", 4, keys::kOpenWorldCompleted,
         keys::kOpenWorldCompletedTotal, 3, 4},
        {"world 1, a replay", "Big Buck 1", 4, keys::kOpenWorldCompleted,
         keys::kOpenWorldCompletedTotal, 4, 4},
        {"world 2, a first win", "red stag", 11, keys::kRedStagWorldCompleted,
         keys::kRedStagWorldCompletedTotal, 0, 1},
        {"world 2 counts replays too", "red stag", 11, keys::kRedStagWorldCompleted,
         keys::kRedStagWorldCompletedTotal, 10, 11},
        {"world 2 stops at the mission number", "red stag", 11, keys::kRedStagWorldCompleted,
         keys::kRedStagWorldCompletedTotal, 11, 11},
        {"world 3", "Mission1", 21, keys::kBigBuckWorldCompleted, keys::kBigBuckWorldCompletedTotal,
         0, 1},
        {"another scene", "Practice", 2, keys::kOpenWorldCompleted, keys::kOpenWorldCompletedTotal,
         0, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        progress::Prefs::SetInt(keys::kNextMissionNum, c.next);
        progress::Prefs::SetInt(c.counter, c.before);
        progress::Prefs::SetInt(c.total, c.before);
        SceneOptions o;
        o.sceneName = c.scene;
        Load(o);
        // Missions are numbered from one and the table from zero, so mission 4 is found at index
        // 3.
        const int target = data->targetHunts[static_cast<std::size_t>(c.next - 1)];
        ASSERT_TRUE(TakeAllTargets()) << c.name;
        // Written at once, on the last kill.
        EXPECT_EQ(Int(keys::kDidUserWin), 1) << c.name;
        EXPECT_EQ(Int(keys::kTotalTargetHunt), target) << c.name;
        // The stored value is the targets still open minus the mission's target. After a win none
        // are open, which leaves the negative of the target.
        EXPECT_EQ(Int(keys::kMissionTargetHunt), -target) << c.name;
        EXPECT_EQ(Int(c.counter), c.after) << c.name;
        EXPECT_EQ(Int(c.total), c.after) << c.name;
        EXPECT_EQ(targetsText->text, std::to_string(target) + "/" + std::to_string(target))
            << c.name;
        EXPECT_TRUE(data->isMissionCompleted) << c.name;
        // The table records the completed mission on the next frame.
        Frames(1);
        EXPECT_EQ(Int(keys::kLastMissionCompleted), c.next) << c.name;
        EXPECT_EQ(Int(keys::kNextMissionNum), c.next + 1) << c.name;
        // Expecting exactly one line in each round works only because Fresh() starts the log over
        // together with the world.
        EXPECT_EQ(CountLines(LogStream::Debug, "Called!!!!!!!!!!!!!!!!!"), 1) << c.name;
        EXPECT_EQ(CountLines(LogStream::Error, "++++++++kahan se gameover hoa hai ?"), 1) << c.name;
        // The view makes this a comparison of the text; two plain character pointers would be
        // compared by address.
        if (std::string_view(c.scene) == "Practice") {
            for (auto key : {keys::kRedStagWorldCompleted, keys::kBigBuckWorldCompleted,
                             keys::kRedStagWorldCompletedTotal, keys::kBigBuckWorldCompletedTotal})
                EXPECT_EQ(Int(key), -999) << c.name << ": " << key;
        }
    }
}

TEST_F(MissionManagerTest, TheResultsSceneFollowsThreeSecondsAfterGameOver) {
    Load();
    ASSERT_TRUE(TakeAllTargets());
    // TakeAllTargets() returns right after the last shot without another step, so the three
    // seconds are counted from here. This stops two frames short of them.
    Seconds(3 - 2 * kFrame);
    EXPECT_EQ(ActiveSceneIndex(), kMissionIndex);
    Frames(3);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
    EXPECT_NE(engine::FindObjectNamed("ResultsRoot"), nullptr);
    // A Ref turns empty when its object is destroyed, so this shows that the old scene was really
    // torn down.
    EXPECT_FALSE(manager) << "the mission scene is gone";
}

TEST_F(MissionManagerTest, TheClockEndsTheMissionAsALoss) {
    progress::Prefs::SetInt(keys::kNextMissionNum, 11);  // 80 s, 2 deer
    SceneOptions o;
    o.sceneName = "red stag";
    Load(o);
    ASSERT_TRUE(WaitForDeer(1));
    Shoot(Deer().front(), "hit_head", 100);
    // One of two deer is taken, so the mission is still open and only the clock can end it.
    EXPECT_FALSE(manager->isGameOver);
    while (!manager->isGameOver && Time::time() < 100) Frames(1);
    ASSERT_TRUE(manager->isGameOver);
    // Scene time starts near zero here, so the mission's 80 s can be read directly from the
    // engine's time.
    EXPECT_NEAR(Time::time(), 80, 2 * kFrame);
    EXPECT_EQ(Int(keys::kDidUserWin), 0);
    EXPECT_EQ(Int(keys::kTotalTargetHunt), 1);
    // One target is open out of two: 1 - 2 = -1.
    EXPECT_EQ(Int(keys::kMissionTargetHunt), -1);
    EXPECT_EQ(Int(keys::kRedStagWorldCompleted), -999);
    EXPECT_EQ(Int(keys::kRedStagWorldCompletedTotal), -999);
    EXPECT_FALSE(data->isMissionCompleted);
    const double over = Time::time();

    // The clock keeps running below zero until the scene goes.
    while (manager->missionTime > -1.5f) Frames(1);
    // At about -1.5 s the fraction is dropped towards zero, which leaves -1 behind the leading
    // zero. The hand-off is 3 s after the loss, so the controller still exists at this point.
    EXPECT_EQ(timeText->text, "00:0-1");
    while (ActiveSceneIndex() == kMissionIndex && Time::time() < over + 5) Frames(1);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
    EXPECT_NEAR(Time::time() - over, 3, 2 * kFrame);
    // The time stays at or below zero for many frames before the scene goes, yet the game-over
    // step must run once.
    EXPECT_EQ(CountLines(LogStream::Error, "++++++++kahan se gameover hoa hai ?"), 1);
    EXPECT_EQ(Int(keys::kLastMissionCompleted), -999);
}

TEST_F(MissionManagerTest, APauseHoldsTheHandOff) {
    Load();
    Frames(1);
    manager->Gameover();  // the pause control's give-up
    EXPECT_EQ(Int(keys::kDidUserWin), 0);
    EXPECT_EQ(Int(keys::kTotalTargetHunt), 0);
    // No deer was taken, so open targets minus the mission's target is 2 - 2.
    EXPECT_EQ(Int(keys::kMissionTargetHunt), 0);
    Seconds(1);
    Time::SetTimeScale(0);
    // These steps run at time scale zero and must not count towards the three seconds, of which
    // one has passed.
    Seconds(30);
    EXPECT_EQ(ActiveSceneIndex(), kMissionIndex);
    Time::SetTimeScale(1);
    // With the second before the pause this makes 3 s less two frames, so the scene must still be
    // there.
    Seconds(2 - 2 * kFrame);
    EXPECT_EQ(ActiveSceneIndex(), kMissionIndex);
    Frames(4);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
}

TEST_F(MissionManagerTest, AGiveUpAfterGameOverRunsEveryStepAgain) {
    // Mission 2 leaves room for both raises: the win takes the counter from unset to 1, and once
    // the next mission is 3 the counter is still below it and goes to 2.
    progress::Prefs::SetInt(keys::kNextMissionNum, 2);
    Load();
    ASSERT_TRUE(TakeAllTargets());
    EXPECT_EQ(Int(keys::kOpenWorldCompleted), 1);
    Frames(1);  // the completion step moves "NextMissionNum" to 3
    manager->Gameover();
    EXPECT_EQ(CountLines(LogStream::Error, "++++++++kahan se gameover hoa hai ?"), 2);
    EXPECT_EQ(Int(keys::kDidUserWin), 1);
    EXPECT_EQ(Int(keys::kOpenWorldCompleted), 2) << "the guard allowed a second raise";
    EXPECT_EQ(Int(keys::kOpenWorldCompletedTotal), 2);
    Seconds(3.1f);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
}

TEST_F(MissionManagerTest, GameOverWithoutAnAdControllerSaysSoAndGoesOn) {
    Load();
    Frames(1);
    manager->Gameover();
    EXPECT_EQ(CountLines(LogStream::Error, "no ad controller"), 1);
    EXPECT_TRUE(manager->isGameOver);
    Seconds(3.1f);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
}

TEST_F(MissionManagerTest, GameOverAsksTheKeptAdController) {
    Load();
    // Added after the load and before the game over, which is when the controller looks for it.
    GameObject::Create("Ads")->AddComponent<AdManager>();
    Frames(1);
    manager->Gameover();
    EXPECT_EQ(CountLines(LogStream::Error, "no ad controller"), 0);
    Seconds(3.1f);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
    EXPECT_NE(engine::FindObjectOfType<AdManager>(), nullptr) << "it lives on";
}

// Without the table there is no target and no time, so neither spawning nor the clock starts. The
// coin label is still filled, and a game over called from outside still leads to the results
// screen.
TEST_F(MissionManagerTest, ASceneWithoutItsTableDoesNotStartTheMission) {
    SceneOptions o;
    o.withMissionData = false;
    Load(o);
    Seconds(10);
    EXPECT_EQ(CountLines(LogStream::Error, "no MissionData"), 1);
    EXPECT_TRUE(Deer().empty());
    EXPECT_FALSE(manager->isGameOver) << "no clock, so no game over";
    EXPECT_EQ(coinText->text, "0");
    manager->Gameover();  // a give-up still hands over
    EXPECT_EQ(Int(keys::kDidUserWin), 1) << "no targets open";
    EXPECT_EQ(Int(keys::kTotalTargetHunt), 0);
    Seconds(3.1f);
    EXPECT_EQ(ActiveSceneIndex(), kResultsIndex);
}

TEST_F(MissionManagerTest, MissingLabelsAreReportedOnceAndSkipped) {
    SceneOptions o;
    o.withLabels = false;
    Load(o);
    ASSERT_TRUE(TakeAllTargets());
    Seconds(1);
    for (const char* label : {"Cointext", "slomotext", "showheadshottext", "missionTimeText",
                              "missionTargetsText", "missionNoText"})
        EXPECT_EQ(CountLines(LogStream::Error, std::string("label ") + label + " "), 1) << label;
    EXPECT_EQ(Int(keys::kDidUserWin), 1);
}

TEST_F(MissionManagerTest, TheLookupFindsTheControllerOfTheLoadedScene) {
    Load();
    EXPECT_EQ(MissionManager::Instance(), manager.get());
    // Load() replaces the fixture's handle with the new controller, so the old one has to be kept
    // apart to see it go.
    Ref<MissionManager> old = manager;
    Load();
    EXPECT_FALSE(old);
    EXPECT_EQ(MissionManager::Instance(), manager.get());
}

TEST_F(MissionManagerTest, TheAchievementCountAddsOne) {
    Load();
    // Seven would not show whether the method adds to the stored number or writes a fixed one, if
    // the count did not start from a known value.
    progress::Prefs::SetInt(keys::kDeerTotalHunt, 6);
    manager->counttotaluserachivement();
    EXPECT_EQ(Int(keys::kDeerTotalHunt), 7);
    EXPECT_EQ(Int(keys::kCheckHeadShot), -999);
}

}  // namespace
}  // namespace mission_test
