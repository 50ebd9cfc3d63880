// The intro cinematic's director: the cards, cameras, parts and sounds on its timetable, and
// the grey deer's run.
#include "presentation/deer_run_ai.h"

#include <gtest/gtest.h>

#include <set>

#include "opening_fixture.h"

namespace opening_test {
namespace {

// Checks the director against a clock: SetUp builds a scene with three waypoints, the deer and
// every object the director switches, and the tests then run to set moments and look at the
// result. ShownNow turns the switched objects into a set of names, so one comparison catches both
// a missing object and one left on. Sounds, clips and the chosen waypoint are read from the deer's
// own components. Time only moves forward within a test, so the rows of each table must stand in
// rising order.
class DeerRunAITest : public OpeningTest {
public:
    void SetUp() override {
        OpeningTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            GameObject* w = GameObject::Create("Waypoint" + std::to_string(i));
            // The director looks waypoints up by this tag, so they are tagged before it starts.
            // Their x differs (10, 20, 30) while z is 40 for all, which leaves x to tell them
            // apart.
            w->tag = "Destinations";
            w->transform().SetPosition({10.0f * static_cast<float>(i + 1), 0, 40});
        }
        GameObject* deer = GameObject::Create("GreyDeer");
        agent = deer->AddComponent<engine::NavMeshAgent>();
        clips = deer->AddComponent<engine::Animation>();
        clips->AddClip("idle", 2);
        clips->AddClip("eat", 2);
        clips->AddClip("run", 1);
        clips->defaultClip = "idle";
        deer->AddComponent<engine::AudioSource>();
        director = deer->AddComponent<DeerRunAI>();
        director->Eat = "eat";
        director->Run = "run";
        director->shoot = engine::MakeClip("shoot");
        director->sniperbackground = engine::MakeClip("sniperbackground", 60);
        director->Loadingflipsound = engine::MakeClip("flip");
        // The names given here are the ones ShownNow searches for, so a rename has to be made in
        // both places.
        auto object = [&](const char* name, bool shown) {
            GameObject* g = GameObject::Create(name);
            g->SetActive(shown);
            return g;
        };
        director->deercam = object("deercam", false)->AddComponent<engine::Camera>();
        director->Snipercam = object("Snipercam", true)->AddComponent<engine::Camera>();
        GameObject* run = object("runsound", false);
        // The object is hidden while its source is set up, so playOnAwake takes effect only when
        // the director shows it.
        runsound = run->AddComponent<engine::AudioSource>();
        runsound->clip = engine::MakeClip("running", 3);
        runsound->loop = true;
        runsound->playOnAwake = true;
        director->runsound = runsound;
        director->SpotDeer = object("SpotDeer", false);
        director->stagdeer = object("stagdeer", false);
        director->reindeer = object("reindeer", false);
        director->bighorn = object("bighorn", false);
        director->loadingreydeer = object("loadingreydeer", false)->AddComponent<engine::Image>();
        director->loadingspot = object("loadingspot", false)->AddComponent<engine::Image>();
        director->loadingstag = object("loadingstag", false)->AddComponent<engine::Image>();
        director->loadingrein = object("loadingrein", false)->AddComponent<engine::Image>();
        director->loadingbighorn = object("loadingbighorn", false)->AddComponent<engine::Image>();
        // This stays last: the director's fields must all be filled before its first step runs.
        Engine::FlushAwake();  // the director starts with its creation
    }

    // The names of the switched objects that are shown now.
    static std::set<std::string> ShownNow() {
        std::set<std::string> out;
        // A hidden object is not found and so drops out of the set. A newly switched object has to
        // be added to this list, or the timetable test will not notice it.
        for (const char* name :
             {"deercam", "Snipercam", "runsound", "SpotDeer", "stagdeer", "reindeer", "bighorn",
              "loadingreydeer", "loadingspot", "loadingstag", "loadingrein", "loadingbighorn"})
            if (engine::FindObjectNamed(name)) out.insert(name);
        return out;
    }

    DeerRunAI* director = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animation* clips = nullptr;
    engine::AudioSource* runsound = nullptr;
};

TEST_F(DeerRunAITest, TimetableOfCardsCamerasAndParts) {
    using Set = std::set<std::string>;
    struct Case {
        double at;
        Set shown;  // from this moment on
    };
    // Each row is the full set, not a change to the one before. Cards and parts do not always
    // swap: at 25.1 the spot card and SpotDeer appear together and the card goes at 28.1, while at
    // 36.1 the stag card replaces SpotDeer and stagdeer follows at 39.1.
    const std::vector<Case> cases = {
        {0.1, {"loadingreydeer", "Snipercam"}},
        {4.1, {"deercam", "Snipercam"}},
        {17.1, {"deercam", "runsound"}},
        {25.1, {"deercam", "runsound", "loadingspot", "SpotDeer"}},
        {28.1, {"deercam", "runsound", "SpotDeer"}},
        {36.1, {"deercam", "runsound", "loadingstag"}},
        {39.1, {"deercam", "runsound", "stagdeer"}},
        {47.1, {"deercam", "runsound", "loadingrein"}},
        {50.1, {"deercam", "runsound", "reindeer"}},
        {58.1, {"deercam", "loadingbighorn"}},
        {60.1, {"deercam", "bighorn"}},
    };
    EXPECT_EQ(ShownNow(), Set{"Snipercam"}) << "at the start";
    Set before = ShownNow();
    for (const Case& c : cases) {
        // Looking one frame early and then on time pins each change to a single frame. A change
        // undone between two rows would pass unseen.
        RunTo(c.at - kFrame);
        EXPECT_EQ(ShownNow(), before) << "just before " << c.at;
        RunTo(c.at);
        EXPECT_EQ(ShownNow(), c.shown) << "at " << c.at;
        before = c.shown;
    }
    RunTo(90);
    EXPECT_EQ(ShownNow(), before) << "the bighorn's part stays to the end";
}

TEST_F(DeerRunAITest, SoundsOnTheTimetable) {
    RunTo(90);
    using Play = std::pair<std::string, std::int64_t>;
    // The list is compared whole, so order and number count too: twelve plays in 90 seconds. The
    // running sound is missing because it plays from an object of its own.
    std::vector<Play> expected = {{"flip", FrameAt(0.1)},
                                  {"flip", FrameAt(4.1)},
                                  {"sniperbackground", FrameAt(11.1)},
                                  {"shoot", FrameAt(16.1)}};
    for (double t : {25.1, 28.1, 36.1, 39.1, 47.1, 50.1, 58.1, 60.1})
        expected.emplace_back("flip", FrameAt(t));
    EXPECT_EQ(Played("GreyDeer"), expected);
    // The shot and the later flips play on the same source without replacing its main clip.
    EXPECT_EQ(director->Speaker->clip->name, "sniperbackground") << "the main clip";
}

TEST_F(DeerRunAITest, TheRunningSoundPlaysFromSeventeenToFiftyEight) {
    struct Case {
        double at;
        bool playing;
    };
    // The clip lasts 3 seconds, so the rows at 40 and 58.09 pass only because it loops. The row at
    // 70 shows that it does not start again.
    for (const Case c : {Case{17.09, false}, Case{17.1, true}, Case{40, true}, Case{58.09, true},
                         Case{58.1, false}, Case{70, false}}) {
        RunTo(c.at);
        EXPECT_EQ(runsound->isPlaying(), c.playing) << "at " << c.at;
    }
}

TEST_F(DeerRunAITest, TheGreyDeerGrazesThenRunsToOneWaypoint) {
    RunTo(4.09);
    EXPECT_EQ(clips->current(), "idle");
    RunTo(4.1);
    EXPECT_EQ(clips->current(), "eat");
    RunTo(17.09);
    // -1 stands for no waypoint chosen yet.
    EXPECT_EQ(director->currentdestination, -1);
    RunTo(17.1);
    EXPECT_EQ(clips->current(), "run");
    // Which of the three waypoints is taken is left open; only the range is fixed. These are
    // ASSERTs because the value is used as an index next.
    ASSERT_GE(director->currentdestination, 0);
    ASSERT_LT(director->currentdestination, 3);
    // Copied now, so that the last check can tell whether the agent was given another destination
    // in the 58 seconds that follow.
    const engine::Vec3 target =
        director->Destinations[static_cast<std::size_t>(director->currentdestination)]
            ->transform()
            .position();
    EXPECT_EQ(agent->destination().x, target.x);
    EXPECT_EQ(agent->destination().z, target.z);
    RunTo(75.09);
    EXPECT_TRUE(clips->isPlaying());
    EXPECT_EQ(director->runningRoutines(), 1u);
    RunTo(75.1);
    EXPECT_FALSE(clips->isPlaying()) << "its clips stop";
    // Only the clips are halted at the end; the agent itself is not told to stop.
    EXPECT_FALSE(agent->isStopped);
    EXPECT_EQ(director->runningRoutines(), 0u) << "the director ends";
    EXPECT_EQ(agent->destination().x, target.x) << "never sent on to a second waypoint";
}

TEST_F(DeerRunAITest, WithoutWaypointsTheDeerStaysAndTheTimetableGoesOn) {
    // SetUp's director has already started, so hiding the waypoints now affects only the second
    // one, created below.
    for (GameObject* w : engine::FindGameObjectsWithTag("Destinations")) w->SetActive(false);
    GameObject* lone = GameObject::Create("Director2");
    lone->AddComponent<engine::NavMeshAgent>();
    auto* second = lone->AddComponent<DeerRunAI>();
    Engine::FlushAwake();
    EXPECT_TRUE(engine::Log::Contains(
        "DeerRunAI: no shown waypoint tagged \"Destinations\"; the deer will not run"));
    // Runs past 17.1, when the deer would otherwise have been given a waypoint.
    RunTo(20);
    EXPECT_EQ(second->currentdestination, -1);
    // SetUp gave the first director this card, so the line can only come from the second.
    EXPECT_TRUE(engine::Log::Contains("DeerRunAI: loadingreydeer is not set"));
}

}  // namespace
}  // namespace opening_test
