// Deer behaviour: wandering, resting and lying down, the walk-speed factors, the escape after a
// wound, the proximity alert, and the escape area and destroyer removals.
#include <algorithm>

#include "mission_scene.h"

namespace mission_test {
namespace {

using engine::Audio;
using engine::LogStream;
using engine::Time;

// Places deer by hand in a loaded scene whose controller spawns none, then steps simulated time
// and reads the deer's state, clips, agent, sounds and log lines. Most timing tests stop just
// short of a delay, check that nothing has happened, and step over it. Deer choose their
// destinations themselves, so the tests accept any valid point and compare it with the index the
// deer stored. Changes made through Destroy or a moved transform are checked only after a further
// frame.
class DeerBehaviourTest : public MissionSceneTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since Load builds the scene on top of it.
        MissionSceneTest::SetUp();
        SceneOptions o;
        o.gameOverSetting = true;  // the controller spawns nothing: the tests place their deer
        o.waypoints = waypoints;
        Load(o);
        Frames(1);
    }
    // Builds a new template for each deer, so options given to one do not carry over to the next.
    // By default the deer stands at the origin.
    GameObject* Place(DeerOptions o = {}, Vec3 at = {}) {
        return engine::Instantiate(DeerTemplate(std::move(o)), at, Vec3{0, 90, 0});
    }
    static EnemyMovementScript* Behaviour(GameObject* deer) {
        return deer->GetComponent<EnemyMovementScript>();
    }
    static engine::Animation* Clips(GameObject* deer) {
        return deer->GetComponent<engine::Animation>();
    }
    static engine::NavMeshAgent* Agent(GameObject* deer) {
        return deer->GetComponent<engine::NavMeshAgent>();
    }
    // An escape may pick any of the scene's end points, so tests ask for membership and not for
    // one fixed point.
    bool IsEndPoint(Vec3 p) const {
        return std::find(options.endPoints.begin(), options.endPoints.end(), p) !=
               options.endPoints.end();
    }

    // Each waypoint lies 10 from the origin, where Place puts a deer by default, so a first walk
    // has real ground to cover whichever one is picked.
    std::vector<Vec3> waypoints = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}};
};

TEST_F(DeerBehaviourTest, ANewDeerRunsTwoWanderRoutinesAndWalksOnce) {
    DeerOptions stag;
    stag.deer1 = "";
    stag.deer2 = "Stag";
    Ref<GameObject> deer = Place(stag);
    auto* ems = Behaviour(deer.get());
    EXPECT_EQ(ems->enemydestination.size(), 3u);
    EXPECT_EQ(ems->player.get(), player.get());
    Frames(1);
    // The agent has no destination yet, so it reads as arrived: the deer idles and rests again.
    EXPECT_TRUE(ems->reachedDestination);
    EXPECT_EQ(ems->enemyState, EnemyState::idle);
    EXPECT_EQ(Clips(deer.get())->current(), "idle");
    // Both routines wait out the same rest and then walk on the same frame. That is why the walk
    // count below is 2 and the speed factor is applied twice.
    EXPECT_EQ(ems->runningRoutines(), 2u);
    EXPECT_EQ(ems->endPoint.size(), 2u);
    // Stops one frame short of the 3 second rest, so the single frame after it must be the one
    // that starts the walk.
    Seconds(3 - kFrame);
    EXPECT_EQ(ems->enemyState, EnemyState::idle);
    Frames(1);
    EXPECT_EQ(ems->enemyState, EnemyState::walk);
    EXPECT_EQ(ems->obstaclesCount, 2);
    // The stag's factor multiplies the clip's current speed instead of replacing it: 1 x 1.5 x 1.5
    // = 2.25.
    EXPECT_FLOAT_EQ((*Clips(deer.get()))["walk"].speed, 2.25f) << "multiplied by 1.5 twice";
    EXPECT_FALSE(ems->reachedDestination);
    EXPECT_EQ(ems->runningRoutines(), 0u);
    // These two bounds are ASSERTs because the index is cast to an unsigned type and used on the
    // waypoints just below; a negative value would become a huge index.
    ASSERT_GE(ems->currentDestination, 0);
    ASSERT_LT(ems->currentDestination, 3);
    EXPECT_EQ(Agent(deer.get())->destination(),
              waypoints[static_cast<std::size_t>(ems->currentDestination)])
        << "the second pick replaced the first";
    EXPECT_FALSE(Agent(deer.get())->isStopped);
    Frames(1);
    EXPECT_FLOAT_EQ(Agent(deer.get())->speed, 4);
}

TEST_F(DeerBehaviourTest, ACalmDeerWalksRestsAndLiesDown) {
    DeerOptions stag;
    stag.deer1 = "";
    stag.deer2 = "Stag";
    Ref<GameObject> deer = Place(stag);
    auto* anim = Clips(deer.get());
    struct Change {
        std::string clip;
        double at;
        float walkSpeed;
        float agentSpeed;
    };
    std::vector<Change> changes;
    std::size_t seen = 0;
    // Ends after 11 clip changes or 80 seconds of game time, whichever comes first, so a deer that
    // gets stuck fails the list comparison instead of looping for ever.
    while (Time::time() < 80 && changes.size() < 11) {
        Frames(1);
        const auto& history = anim->History();
        // The index keeps its place in the history from frame to frame, so each entry is looked at
        // once. Repeats of the same clip are folded into one change, as when two routines both
        // start "walk".
        for (; seen < history.size(); ++seen)
            if (changes.empty() || changes.back().clip != history[seen])
                changes.push_back({history[seen], Time::time(), (*anim)["walk"].speed, 0});
    }
    std::vector<std::string> clips;
    for (const auto& c : changes) clips.push_back(c.clip);
    const std::vector<std::string> expected = {"idle", "walk", "idle", "lay", "up", "walk",
                                               "idle", "walk", "idle", "lay", "up"};
    ASSERT_EQ(clips, expected);
    // Rests are 3 s; lying down takes the lay clip plus 2 s, getting up the up clip plus 1 s.
    EXPECT_NEAR(changes[1].at - changes[0].at, 3, 1.5 * kFrame);
    EXPECT_NEAR(changes[3].at - changes[2].at, 3, 1.5 * kFrame);
    EXPECT_NEAR(changes[4].at - changes[3].at, kLayLength + 2, 1.5 * kFrame);
    EXPECT_NEAR(changes[5].at - changes[4].at, kUpLength + 1, 1.5 * kFrame);
    EXPECT_NEAR(changes[7].at - changes[6].at, 3, 1.5 * kFrame);
    // The stag's factor compounds over its factored walks; getting up does not apply it.
    EXPECT_FLOAT_EQ(changes[1].walkSpeed, 2.25f);
    EXPECT_FLOAT_EQ(changes[5].walkSpeed, 2.25f);
    // One more factored walk by a single routine gives 2.25 x 1.5 = 3.375.
    EXPECT_FLOAT_EQ(changes[7].walkSpeed, 3.375f);
}

TEST_F(DeerBehaviourTest, TheKindDecidesTheWalkSpeedFactor) {
    struct Case {
        const char* name;
        DeerOptions kind;
        float factor;  // 0: the deer never walks
    };
    auto kind = [](const char* d1, const char* d2, const char* d3, const char* d4) {
        DeerOptions o;
        o.deer1 = d1;
        o.deer2 = d2;
        o.deer3 = d3;
        o.deer4 = d4;
        return o;
    };
    // The mixed rows fix the precedence when several names match: stag first, then world deer,
    // then male deer. The "names are exact" row fails on letter case and on a trailing space, so
    // that deer stays idle.
    const std::vector<Case> cases = {
        {"stag", kind("", "Stag", "", ""), 1.5f},
        {"world deer", kind("Deer_World", "", "", ""), 1},
        {"male deer", kind("", "", "Deer_male_prefab", ""), 1.1f},
        {"bare horn", kind("", "", "", "Deer_BareHorn"), 2},
        {"stag wins over the rest", kind("Deer_World", "Stag", "Deer_male_prefab", ""), 1.5f},
        {"world deer before male", kind("Deer_World", "", "Deer_male_prefab", "Deer_BareHorn"), 1},
        {"names are exact", kind("deer_world", "stag", "", "Deer_BareHorn "), 0},
        {"no kind", kind("", "", "", ""), 0},
    };
    for (const Case& c : cases) {
        Ref<GameObject> deer = Place(c.kind);
        auto* ems = Behaviour(deer.get());
        ems->enabled = false;  // only the routines this test starts run
        float expected = 1;
        for (int walkNo = 1; walkNo <= 3; ++walkNo) {
            // The count starts from 0 for each walk, so a value of 1 afterwards means that this
            // one routine walked exactly once.
            ems->obstaclesCount = 0;
            ems->StartCoroutine(ems->Wander());
            // Just past the 3 second rest, so the walk has started but the deer is still on its
            // way.
            Seconds(3.05f);
            if (c.factor == 0) {
                EXPECT_EQ(ems->enemyState, EnemyState::idle) << c.name;
                EXPECT_EQ(ems->obstaclesCount, 0) << c.name;
            } else {
                // The factor compounds over the three walks; for the male deer that is 1.1, 1.21
                // and 1.331. For a deer that never walks it stays 1, which checks that the clip
                // speed was left alone.
                expected *= c.factor;
                EXPECT_EQ(ems->enemyState, EnemyState::walk) << c.name;
                EXPECT_EQ(ems->obstaclesCount, 1) << c.name;
            }
            EXPECT_NEAR((*Clips(deer.get()))["walk"].speed, expected, 1e-5)
                << c.name << ", walk " << walkNo;
        }
        // The deer is removed and a frame run before the next kind is placed, so only one deer
        // exists at a time.
        engine::Destroy(deer.get());
        Frames(1);
    }
}

TEST_F(DeerBehaviourTest, AWoundedDeerRunsForAnEscapePoint) {
    Ref<GameObject> deer = Place();
    Frames(1);
    // A little more than the 3 second rest, so the deer is already walking when it is hit.
    Seconds(3.1f);  // walking
    auto* ems = Behaviour(deer.get());
    ASSERT_EQ(ems->enemyState, EnemyState::walk);
    ems->StartCoroutine(ems->Wander());  // a rest in progress, ended by the escape
    // A deer has 100 health, as the two-hit test shows with 100 - 30 - 30 = 40, so 60 wounds it
    // without killing it.
    Shoot(deer.get(), "hit_body", 60);
    EXPECT_TRUE(ems->isAlerted);
    EXPECT_EQ(Audio::CountPlayed("hit_thud"), 1);
    EXPECT_EQ(Audio::CountPlayed("bark"), 1);
    // The escape comes 2 seconds after the hit. Stopping two frames early and then running three
    // brackets that moment without depending on which exact frame it falls.
    Seconds(2 - 2 * kFrame);
    EXPECT_EQ(CountLines(LogStream::Debug, "Now should Esapaed"), 0);
    Frames(3);
    ASSERT_EQ(CountLines(LogStream::Debug, "Now should Esapaed"), 1);
    const auto& lines = engine::Log::Lines();
    // Compares the whole line, including its trailing space, and also requires the debug stream.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.stream == LogStream::Debug && l.text == "Now should Esapaed ";
    }));
    EXPECT_EQ(ems->enemyState, EnemyState::running);
    EXPECT_EQ(Clips(deer.get())->current(), "run");
    EXPECT_FALSE(ems->reachedDestination);
    EXPECT_EQ(ems->runningRoutines(), 0u) << "the wander routines were stopped";
    EXPECT_TRUE(IsEndPoint(Agent(deer.get())->destination()));
    // While escaping, currentDestination indexes the end points and no longer the waypoints, so
    // the same field has to be read according to the deer's state.
    EXPECT_EQ(Agent(deer.get())->destination(),
              options.endPoints[static_cast<std::size_t>(ems->currentDestination)]);
    EXPECT_FALSE(Agent(deer.get())->isStopped);
    // Twice the walking speed of 4 that the calm deer's agent has.
    EXPECT_FLOAT_EQ(Agent(deer.get())->speed, 8);
    EXPECT_EQ(Audio::CountPlayed("deer_escape"), 0);
    // The escape sound has its own delay of 2 seconds, counted from the start of the escape and
    // not from the hit, so it is bracketed in the same way.
    Seconds(2 - 2 * kFrame);
    EXPECT_EQ(Audio::CountPlayed("deer_escape"), 0);
    Frames(3);
    EXPECT_EQ(Audio::CountPlayed("deer_escape"), 1);
    // Alerted, it stops within its arrival radius of the escape point and stays running there.
    Seconds(20);
    EXPECT_TRUE(ems->reachedDestination);
    EXPECT_TRUE(Agent(deer.get())->isStopped);
    EXPECT_EQ(ems->enemyState, EnemyState::running);
    EXPECT_LE(Vec3::Distance(deer->transform().position(), Agent(deer.get())->destination()),
              ems->distance);
}

TEST_F(DeerBehaviourTest, TwoHitsASecondApartScheduleTwoEscapes) {
    Ref<GameObject> deer = Place();
    Frames(1);
    Shoot(deer.get(), "hit_body", 30);
    // No frame has run since the shot, so this is the moment of the first hit, and all later times
    // are measured from it.
    const double first = Time::time();
    Seconds(1);
    Shoot(deer.get(), "hit_body", 30);
    EXPECT_EQ(deer->GetComponent<DamageManager>()->hp, 40);
    std::vector<double> escapes, sounds;
    int lines = 0;
    // Seven seconds leave room after the last expected event, the second sound at 5, so an extra
    // escape or sound in that time would be caught by the size checks.
    while (Time::time() < first + 7) {
        Frames(1);
        const int now = CountLines(LogStream::Debug, "Now should Esapaed ");
        // A rise in the line count since the last frame marks a new escape, stamped with the time
        // since the first hit.
        if (now > lines) escapes.push_back(Time::time() - first);
        lines = now;
        if (Audio::CountPlayed("deer_escape") > static_cast<int>(sounds.size()))
            sounds.push_back(Time::time() - first);
    }
    ASSERT_EQ(escapes.size(), 2u);
    // Each hit runs its own chain: hits at 0 and 1 give escapes at 2 and 3, and the sounds follow
    // 2 seconds later at 4 and 5. The second hit neither cancels nor delays the first.
    EXPECT_NEAR(escapes[0], 2, 1.5 * kFrame);
    EXPECT_NEAR(escapes[1], 3, 1.5 * kFrame);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0], 4, 1.5 * kFrame);
    EXPECT_NEAR(sounds[1], 5, 1.5 * kFrame);
    EXPECT_TRUE(IsEndPoint(Agent(deer.get())->destination()));
}

TEST_F(DeerBehaviourTest, ADeerAlertedByThePlayerFinishesItsWalkAndStays) {
    Ref<GameObject> deer = Place();
    auto* ems = Behaviour(deer.get());
    Frames(1);
    Seconds(3.1f);
    ASSERT_EQ(ems->enemyState, EnemyState::walk);
    // Half a unit away is close enough to raise the alert without a shot.
    player->transform().SetPosition(deer->transform().position() + Vec3{0.5f, 0, 0});
    Frames(1);
    EXPECT_TRUE(ems->isAlerted);
    // The player is moved far off again, so the rest of the test shows that the alert lasts after
    // its cause has gone.
    player->transform().SetPosition({0, 0, -200});
    // The count is kept from before the long wait; an unchanged value later proves that arrival
    // started no further walk.
    const int walks = ems->obstaclesCount;
    Seconds(30);
    EXPECT_TRUE(ems->reachedDestination);
    EXPECT_TRUE(Agent(deer.get())->isStopped);
    EXPECT_EQ(ems->enemyState, EnemyState::walk) << "the state stays";
    EXPECT_EQ(Clips(deer.get())->current(), "walk") << "the walk clip plays in place";
    EXPECT_EQ(ems->obstaclesCount, walks) << "no new walk";
    const float left =
        Vec3::Distance(deer->transform().position(), Agent(deer.get())->destination());
    EXPECT_LE(left, ems->distance);
    EXPECT_GT(left, 1) << "it stopped at the alerted radius, not at the calm one";
}

TEST_F(DeerBehaviourTest, MissingWaypointsAndEscapePointsAreReportedNotIndexed) {
    for (auto* g : engine::FindGameObjectsWithTag("Destination")) engine::Destroy(g);
    for (auto* g : engine::FindGameObjectsWithTag("EndPoint")) engine::Destroy(g);
    // The frame lets the removals take effect before the new deer collects its points.
    Frames(1);
    Ref<GameObject> deer = Place();
    Frames(1);
    Seconds(3.1f);
    // At least one and not exactly one, because a new deer runs two wander routines and each can
    // report the lack of waypoints. The single hit below schedules one escape, so that error must
    // appear exactly once.
    EXPECT_GE(CountLines(LogStream::Error, "no waypoint to go to"), 1);
    Shoot(deer.get(), "hit_body", 30);
    Seconds(2.1f);
    EXPECT_EQ(CountLines(LogStream::Error, "no escape point to go to"), 1);
    // Having no point to run to does not hold back the state change; the deer still counts as
    // running.
    EXPECT_EQ(Behaviour(deer.get())->enemyState, EnemyState::running);
}

TEST_F(DeerBehaviourTest, TheAnimationPlayerComesFromTheFirstChildWhenAsked) {
    DeerOptions o;
    o.allosaurus = true;
    Ref<GameObject> deer = Place(o);
    // With this option the animation player sits on the first child and the root has none, so the
    // behaviour must have taken it from there.
    auto* model = deer->GetChild(0)->GetComponent<engine::Animation>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Clips(deer.get()), nullptr);
    EXPECT_EQ(Behaviour(deer.get())->animationComponent.get(), model);
    Frames(1);
    EXPECT_EQ(model->current(), "idle");
    EXPECT_EQ(CountLines(LogStream::Error, "no animation player"), 0);
}

TEST_F(DeerBehaviourTest, TheDeathSoundPlaysOnce) {
    Ref<GameObject> deer = Place();
    Frames(1);
    Behaviour(deer.get())->DeerDeathSound();
    EXPECT_EQ(Audio::CountPlayed("deer_death"), 1);
}

TEST_F(DeerBehaviourTest, TheEscapeAreaRemovesOnlyDeerThatLeaveIt) {
    auto* area = GameObject::Create("EscapeArea");
    auto* volume = area->AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    // The deer start 5 from the area's object on each axis and so begin inside a box 100 wide,
    // while a move to 300 puts them well outside.
    volume->size = {100, 20, 100};
    area->AddComponent<EscapeAreaDetector>();
    // These handles turn false once their object is destroyed, which is how the test tells who was
    // removed without touching a dead object.
    Ref<GameObject> runner = Place({}, {5, 0, 5});
    Ref<GameObject> killed = Place({}, {-5, 0, -5});
    Ref<GameObject> crate = GameObject::Create("Crate");
    crate->AddComponent<engine::BoxCollider>();
    crate->AddComponent<engine::Rigidbody>();
    // The objects need to have been inside before they can leave, so frames run before anything is
    // moved.
    Frames(2);

    runner->transform().SetPosition({300, 0, 0});
    crate->transform().SetPosition({300, 0, 300});
    Shoot(killed.get(), "hit_head", 100);  // hidden inside the area: not an escape
    Frames(1);
    EXPECT_EQ(CountLines(LogStream::Debug, "Escaped"), 1);
    // One frame has passed since the exit, so this stops just short of the one second delay, and
    // the three frames below step over it.
    Seconds(1 - 2 * kFrame);
    EXPECT_TRUE(runner);
    Frames(3);
    EXPECT_FALSE(runner) << "destroyed a second after it left";
    EXPECT_TRUE(crate) << "only colliders tagged Enemy count";
    EXPECT_EQ(CountLines(LogStream::Debug, "Escaped"), 1);
}

TEST_F(DeerBehaviourTest, ADestroyerRemovesTheDeerAtOnce) {
    struct Case {
        const char* name;
        const char* tag;
        bool trigger;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"destroyer", "destroyer", false, true},
        {"another solid", "Untagged", false, false},
        {"a destroyer trigger is no contact", "destroyer", true, false},
    };
    for (const Case& c : cases) {
        auto* wall = GameObject::Create("Wall");
        wall->tag = c.tag;
        wall->transform().SetPosition({200, 0, 0});
        auto* box = wall->AddComponent<engine::BoxCollider>();
        box->size = {4, 4, 4};
        box->isTrigger = c.trigger;
        // The deer starts 400 away from the wall and is then put right on it, so the contact
        // begins in the one frame that follows.
        Ref<GameObject> deer = Place({}, {-200, 0, 0});
        Frames(2);
        deer->transform().SetPosition({200, 0, 0});
        Frames(1);
        EXPECT_EQ(!deer, c.removed) << c.name;
        // Only a deer that survived still needs removing; in the destroyer case the handle is
        // already empty.
        if (deer) engine::Destroy(deer.get());
        engine::Destroy(wall);
        Frames(1);
    }
}

}  // namespace
}  // namespace mission_test
