// The intro cinematic's waypoint runners: each sends its deer to one waypoint drawn at random
// when its part is shown, plays its own short scene, and ends with the deer running on.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "opening_fixture.h"
#include "platform/engine/ui.h"
#include "presentation/bighorn.h"
#include "presentation/reindeer.h"
#include "presentation/run_stag.h"
#include "presentation/spotdeer.h"

namespace opening_test {
namespace {

// Builds a hidden part holding the deer, with four waypoints and a hidden scope image outside it.
// A test adds the runner it needs to the deer while the part is hidden, then calls ShowPart and
// runs to moments counted from there.
class RunnersTest : public OpeningTest {
public:
    void SetUp() override {
        OpeningTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Waypoint" + std::to_string(i));
            w->tag = "Destinations";
            w->transform().SetPosition({20.0f * static_cast<float>(i + 1), 0, 60});
        }
        part = GameObject::Create("Part");
        deer = GameObject::Create("Deer", part);
        deer->transform().SetPosition({0, 0, 0});
        agent = deer->AddComponent<engine::NavMeshAgent>();
        clips = deer->AddComponent<engine::Animation>();
        for (const char* clip : {"idle", "run", "jump"}) clips->AddClip(clip, 1);
        clips->defaultClip = "idle";
        deer->AddComponent<engine::AudioSource>();
        // The scope is outside the part, so hiding or showing the part does not change it: a
        // runner has to switch it.
        scope = GameObject::Create("Scope")->AddComponent<engine::Image>();
        scope->gameObject().SetActive(false);
        part->SetActive(false);
        Engine::FlushAwake();
    }
    // Shows the part, which starts its runner: that moment is 0 s.
    void ShowPart() {
        Engine::FlushAwake();  // as in a scene: the runner waits, hidden, for its part
        part->SetActive(true);
        // Moves 0 s to this moment. RunTo and Played both count from start, so time spent hidden,
        // such as the 5 s in the first test, is left out.
        start = engine::Time::frameCount();
    }
    engine::Vec3 Waypoint(int i) const {
        return engine::FindObjectNamed("Waypoint" + std::to_string(i))->transform().position();
    }
    // An index of -1, before a waypoint is chosen, gives false here without looking up a name that
    // no object has. The waypoints differ in x (20, 40, 60, 80), which is what tells them apart; y
    // is not compared.
    bool SentTo(int i) const {
        return i >= 0 && i < 4 && agent->destination().x == Waypoint(i).x &&
               agent->destination().z == Waypoint(i).z;
    }

    GameObject* part = nullptr;
    GameObject* deer = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animation* clips = nullptr;
    engine::Image* scope = nullptr;
};

// Describes one runner for the shared test. The runners keep their chosen index in fields of their
// own classes, so index casts the component back to its type; it must be given what add of the
// same entry returned.
struct Runner {
    const char* name;
    std::function<engine::Component*(RunnersTest&)> add;  // adds the runner to the deer
    std::function<int(engine::Component*)> index;         // the waypoint it chose
    double runsAt;                                        // seconds after the part shows
    double endsAt;
};

// The bighorn has to stay last: the loop that reads this table breaks off after it, and entries
// added below it would not be tested.
std::vector<Runner> Runners() {
    return {
        {"RunStag", [](RunnersTest& t) { return t.deer->AddComponent<RunStag>(); },
         [](engine::Component* c) { return static_cast<RunStag*>(c)->currentdestination; }, 0.01,
         0.01},
        {"reindeer", [](RunnersTest& t) { return t.deer->AddComponent<reindeer>(); },
         [](engine::Component* c) { return static_cast<reindeer*>(c)->reindeercurrentpoint; }, 0.01,
         10.01},
        {"spotdeer",
         [](RunnersTest& t) {
             auto* r = t.deer->AddComponent<spotdeer>();
             r->scopesound = engine::MakeClip("scopesound");
             r->activescope = t.scope;
             return r;
         },
         [](engine::Component* c) { return static_cast<spotdeer*>(c)->reindeercurrentpoint; }, 0.01,
         8.01},
        {"bighorn",
         [](RunnersTest& t) {
             // Its clips and the thunder, shot and dying objects are left unset here, yet the test
             // expects its routine to be still running at 25.99 s: the scene has to get past unset
             // fields.
             auto* r = t.deer->AddComponent<bighorn>();
             r->activescope = t.scope;
             return r;
         },
         [](engine::Component* c) { return static_cast<bighorn*>(c)->bighorncurrentpos; }, 6, 26},
    };
}

TEST_F(RunnersTest, EachRunnerSendsItsDeerToOneWaypoint) {
    for (const Runner& r : Runners()) {
        SetUp();
        engine::Component* runner = r.add(*this);
        RunTo(5);
        EXPECT_FALSE(agent->hasPath()) << r.name << ": nothing before its part shows";
        ShowPart();
        // One frame earlier. For runsAt 0.01 that is frame 0, so RunTo takes no step and the index
        // is read just after the part is shown; for the bighorn it is frame 599.
        RunTo(r.runsAt - kFrame);
        EXPECT_EQ(r.index(runner), -1) << r.name << " before " << r.runsAt;
        RunTo(r.runsAt);
        const int chosen = r.index(runner);
        EXPECT_TRUE(SentTo(chosen)) << r.name << " chose " << chosen;
        EXPECT_EQ(clips->current(), "run") << r.name;
        RunTo(r.endsAt - kFrame);
        // RunStag ends on the frame it starts running, so it has nothing left to run here; the
        // others still have one routine a frame before their end.
        EXPECT_EQ(runner->runningRoutines(), r.endsAt > r.runsAt ? 1u : 0u) << r.name;
        RunTo(r.endsAt);
        if (r.endsAt >= 26) break;  // the bighorn's last step loads the splash
        EXPECT_EQ(runner->runningRoutines(), 0u) << r.name << " ends";
        EXPECT_FALSE(agent->isStopped) << r.name << ": the deer runs on";
        RunTo(r.endsAt + 40);
        EXPECT_TRUE(SentTo(chosen)) << r.name << ": never a second waypoint";
        EXPECT_EQ(r.index(runner), chosen) << r.name;
    }
}

// Two runners draw their own indices from the one random sequence: the seed decides both.
TEST_F(RunnersTest, TheDrawFollowsTheSeed) {
    std::vector<int> first, second;
    for (auto* out : {&first, &second}) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            SetUp();
            // The seed is set after SetUp has made the new world and before the part is shown,
            // because the draw happens one frame after that.
            engine::Random::InitState(seed);
            auto* runner = deer->AddComponent<reindeer>();
            ShowPart();
            RunTo(0.01);
            out->push_back(runner->reindeercurrentpoint);
        }
    }
    EXPECT_EQ(first, second);
    // Without this check a runner that chose the same waypoint for every seed would pass the
    // comparison above.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u) << "not one fixed waypoint";
}

TEST_F(RunnersTest, TheSpottedDeersScene) {
    auto* runner = deer->AddComponent<spotdeer>();
    runner->scopesound = engine::MakeClip("scopesound");
    runner->activescope = scope;
    ShowPart();
    struct Case {
        double at;
        bool scopeShown;
        const char* clip;
    };
    // The cases stand on both sides of each change. The scene begins one frame after the part
    // shows, so its 2 s, 5 s and 7 s marks fall on 2.01, 5.01 and 7.01.
    for (const Case c : {Case{0.01, false, "run"}, Case{2.0, false, "run"}, Case{2.01, true, "run"},
                         Case{5.0, true, "run"}, Case{5.01, true, "jump"}, Case{7.0, true, "jump"},
                         Case{7.01, false, "run"}, Case{9, false, "run"}}) {
        RunTo(c.at);
        EXPECT_EQ(Shown(&scope->gameObject()), c.scopeShown) << "scope at " << c.at;
        EXPECT_EQ(clips->current(), c.clip) << "clip at " << c.at;
    }
    using Play = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(Played("Part/Deer"), (std::vector<Play>{{"scopesound", FrameAt(2.01)}}));
}

TEST_F(RunnersTest, TheBighornsSceneEndsTheCinematic) {
    auto* runner = deer->AddComponent<bighorn>();
    runner->scopesound = engine::MakeClip("scopesound");
    runner->sniperzoom = engine::MakeClip("sniperzoom");
    runner->thundersound = engine::MakeClip("thundersound");
    runner->activescope = scope;
    auto hidden = [](const char* name) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        return g;
    };
    GameObject* thunder1 = hidden("skythunder1");
    runner->skythunder1 = thunder1;
    GameObject* thunder2 = hidden("skythunder2");
    runner->skythunder2 = thunder2;
    GameObject* shot = hidden("takeshotbysniper");
    runner->takeshotbysniper = shot;
    GameObject* dies = hidden("deerdies");
    runner->deerdies = dies;
    ShowPart();
    struct Case {
        double at;
        std::set<std::string> shown;
        const char* clip;
    };
    // Each row lists everything shown at that moment, so a piece that appears early or fails to
    // hide breaks the comparison: at 13 s the scope must be gone again.
    const std::vector<Case> cases = {
        {0.99, {}, "idle"},
        {1, {"skythunder1"}, "idle"},
        {6, {"skythunder1"}, "run"},
        {8, {"skythunder1", "Scope"}, "run"},
        {13, {"skythunder1"}, "jump"},
        {16, {"skythunder1", "skythunder2"}, "run"},
        {19, {"skythunder1", "skythunder2", "takeshotbysniper"}, "run"},
        {25, {"skythunder1", "skythunder2", "takeshotbysniper", "deerdies"}, "run"},
    };
    for (const Case& c : cases) {
        RunTo(c.at);
        std::set<std::string> shown;
        for (GameObject* g : {thunder1, thunder2, shot, dies, &scope->gameObject()})
            if (Shown(g)) shown.insert(g->name);
        EXPECT_EQ(shown, c.shown) << "at " << c.at;
        EXPECT_EQ(clips->current(), c.clip) << "at " << c.at;
        // 3.5 is the speed the agent has without the test setting it; the change comes at 16 s,
        // together with the second thunder.
        EXPECT_EQ(agent->speed, c.at >= 16 ? bighorn::kSprintSpeed : 3.5f) << "at " << c.at;
    }
    using Play = std::pair<std::string, std::int64_t>;
    // The scope sounds twice, on showing at 8 s and on hiding at 13 s, unlike the spotted deer's
    // single sound. The zoom sounds at 20 s, a second after the shot object appears.
    EXPECT_EQ(Played("Part/Deer"), (std::vector<Play>{{"thundersound", FrameAt(1)},
                                                      {"scopesound", FrameAt(8)},
                                                      {"scopesound", FrameAt(13)},
                                                      {"thundersound", FrameAt(16)},
                                                      {"sniperzoom", FrameAt(20)}}));
    // The host scene, index 9, must still be active on frame 2599, and the next scene on frame
    // 2600.
    RunTo(26 - kFrame);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 9);
    RunTo(26);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, bighorn::kNextScene);
}

}  // namespace
}  // namespace opening_test
