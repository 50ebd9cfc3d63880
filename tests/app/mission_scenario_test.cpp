// Mission scenarios in process, against the game's build list and a memory store: the missions
// played in tests/scenarios, and the failures of the mission commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_reset.h"
#include "app/mission_commands.h"
#include "app/scenario.h"
#include "mission/damage_manager.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/build_list.h"

namespace {

using app::ScenarioRunner;

using MissionScenarioTest = app_test::GameTest;

// The checks of the way from the won mission to the next one are all lines of the scenario file,
// so its status is the whole result here.
TEST_F(MissionScenarioTest, AWonMissionLeadsThroughTheResultsToTheNextMission) {
    EXPECT_EQ(RunFile("mission1_to_next_mission.scenario"), app::kScenarioPassed) << err.str();
}

TEST_F(MissionScenarioTest, MissionOneIsWonWithTwoHeadShots) {
    EXPECT_EQ(RunFile("mission1_win.scenario"), app::kScenarioPassed) << err.str();
    EXPECT_EQ(err.str(), "");
    // Two deer were shot, and the running total in the store counts both. It starts from nothing
    // in the fresh store, so the 2 belongs to this run.
    EXPECT_EQ(progress::Prefs::GetInt("alltotalhunt"), 2);
    // The log is the trace left by the bullet camera: the line shows that a bullet was followed in
    // slow motion during the run.
    EXPECT_TRUE(engine::Log::Contains("bullet time: following bullet"));
}

TEST_F(MissionScenarioTest, MissionElevenIsLostOnTheClock) {
    EXPECT_EQ(RunFile("mission11_loss.scenario"), app::kScenarioPassed) << err.str();
    EXPECT_EQ(err.str(), "");
    // The mission was lost with no deer shot, so the total stays at 0, which is also what a
    // missing key reads as.
    EXPECT_EQ(progress::Prefs::GetInt("alltotalhunt"), 0);
}

// Faults a player met in the missions, each played out in its own file.
TEST_F(MissionScenarioTest, MissionFaultScenariosPass) {
    // The files share no state: SetUp comes before each of them, and a failure names its file, so
    // one broken scenario does not hide the result of the next.
    for (const char* file :
         {"mission_give_up.scenario", "mission_covered_buttons.scenario",
          "mission_running_deer.scenario", "mission10_one_bullet_one_deer.scenario",
          "mission_slow_motion_count.scenario", "mission_pause_over_hint.scenario"}) {
        SetUp();
        EXPECT_EQ(RunFile(file), app::kScenarioPassed) << file << ": " << err.str();
        EXPECT_EQ(err.str(), "") << file;
    }
}

TEST_F(MissionScenarioTest, AFullScreenAdvertHoldsTheMissionClockAndTheDeer) {
    EXPECT_EQ(RunFile("advert_holds_the_mission_clock.scenario"), app::kScenarioPassed)
        << err.str();
    // The same again by hand: behind the advert the deer stand where they were and the time
    // scale the game set is the one it finds afterwards.
    SetUp();
    // Adverts are kept from closing by themselves before the mission is loaded, so the one that
    // comes up after the pause and the resume is still there when the script ends. The ASSERT
    // matters: without an advert up, the checks below would test an ordinary running mission.
    ASSERT_EQ(Run("load 0\nwait 1\nadvert-autoclose off\nset-int NextMissionNum 11\n"
                  "load \"red stag\"\nwait 3\npress HUD/PauseButton\n"
                  "press HUD/PausePanel/Resume\nframes 2\nexpect-advert shown"),
              0)
        << err.str();
    // Fetched after the run, because the mission belongs to the scene that the script loaded.
    MissionManager* mission = MissionManager::Instance();
    ASSERT_NE(mission, nullptr);
    // The positions are copied out now, to be compared index by index with the same list after the
    // frames have passed.
    std::vector<engine::Vec3> where;
    for (const auto& deer : mission->enemies) where.push_back(deer->transform().position());
    // With no deer on the list the loop at the end would compare nothing and pass.
    ASSERT_FALSE(where.empty());
    const float clock = mission->missionTime;
    engine::Time::SetTimeScale(0.5f);  // as bullet time would leave it
    // 600 frames of 1/60 second make ten seconds, long enough for a clock or a deer that still
    // moved to show it.
    for (int i = 0; i < 600; ++i) engine::Engine::Step(1.0f / 60);
    // Compared exactly, without a tolerance: a clock that is held adds nothing at all, however
    // small.
    EXPECT_EQ(mission->missionTime, clock);
    for (std::size_t i = 0; i < where.size(); ++i)
        EXPECT_EQ(mission->enemies[i]->transform().position(), where[i]) << "deer " << i;
    // The advert must neither reset the scale to 1 nor leave it at 0, so 0.5 has to come back as
    // it was set.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

// The order of the shots and the advert is checked by lines in the scenario file, so here the
// status is enough.
TEST_F(MissionScenarioTest, EveryShotIsHeardAndTheGameOverAdvertWaitsForTheLastShot) {
    EXPECT_EQ(RunFile("game_over_advert_after_the_last_shot.scenario"), app::kScenarioPassed)
        << err.str();
}

TEST_F(MissionScenarioTest, TheAdvertCommandsFailClearly) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string error;
    };
    // The status tells two kinds of failure apart: 1 is an expectation that did not hold while the
    // script ran, 2 is a word the command does not know. So "expect-advert shown" with no advert
    // up gives 1, and "expect-advert up" gives 2.
    const std::vector<Case> cases = {
        {"nothing to close", "advert-close", 1,
         "line 1: expected a full-screen advert up, got none\n"},
        {"nothing shown", "expect-advert shown", 1,
         "line 1: expected a full-screen advert up, got none\n"},
        {"a bad word", "advert-autoclose maybe", 2,
         "line 1: advert-autoclose needs on or off, got \"maybe\"\n"},
        {"another bad word", "expect-advert up", 2,
         "line 1: expect-advert needs shown or none, got \"up\"\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.text), c.status) << c.name;
        EXPECT_EQ(err.str(), c.error) << c.name;
    }
    // The accepted words pass with no advert up: "none" holds, and both settings of the switch are
    // taken. It ends with automatic closing on.
    EXPECT_EQ(Run("expect-advert none\nadvert-autoclose off\nadvert-autoclose on"), 0) << err.str();
}

TEST_F(MissionScenarioTest, ScopeAndZoomWorkTheCarriedGun) {
    ASSERT_EQ(Run("load \"Big Buck 1\"\nscope on\nzoom 2"), 0) << err.str();
    // The gun is looked up in the loaded scene, as the scope and zoom commands must have worked on
    // the gun the player carries there.
    sniper::Gun* gun = engine::FindObjectOfType<sniper::GunHandler>()->CurrentGun();
    EXPECT_TRUE(gun->isScoped);
    EXPECT_EQ(gun->zoomStep, 2);
    ASSERT_EQ(Run("load \"red stag\"\nscope on\nscope off\nzoom 0"), 0) << err.str();
    // Looked up again, because the second load put another scene in place and the pointer from the
    // first one must not be used any more.
    gun = engine::FindObjectOfType<sniper::GunHandler>()->CurrentGun();
    EXPECT_FALSE(gun->isScoped);
    EXPECT_EQ(gun->zoomStep, 0);
}

TEST_F(MissionScenarioTest, ABodyShotWoundsTheDeerItAimsAt) {
    // The single frame lets the deer get onto the mission's list; a shot straight after the load
    // finds none, as a row of TheMissionCommandsFailClearly shows.
    ASSERT_EQ(Run("load Mission1\nframes 1\nshoot nearest body"), 0) << err.str();
    MissionManager* mission = MissionManager::Instance();
    ASSERT_EQ(mission->enemies.size(), 1u);
    // One body shot leaves the deer on the list with 50 hit points, so it is wounded and not dead.
    EXPECT_EQ(mission->enemies[0]->GetComponent<DamageManager>()->hp, 50);
    EXPECT_EQ(engine::FindObjectOfType<sniper::GunHandler>()->bulletsFired, 1);
}

TEST_F(MissionScenarioTest, TheMissionCommandsFailClearly) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string error;
    };
    const std::string mission = "load \"Big Buck 1\"\nframes 1\n";
    // Status 1 rows fail while they run, status 2 rows when the lines are checked beforehand. In
    // "a dead deer" the first head shot takes the only deer off the list, so index 0 is then out
    // of range. In the fire interval row the deer survives the body shot, and it is the gun that
    // refuses the second one. "zoom 4" is well formed and fails against the gun's own steps, while
    // "zoom wide" is refused as a word.
    const std::vector<Case> cases = {
        {"bad zone", mission + "shoot 0 leg", 1,
         "line 3: expected zone head or body, got \"leg\"\n"},
        {"deer index out of range", mission + "shoot 3 head", 1,
         "line 3: expected a deer at index 3, got 1 deer on the list\n"},
        {"no deer yet", "load \"Big Buck 1\"\nshoot nearest head", 1,
         "line 2: expected a live deer to shoot, got none\n"},
        {"a dead deer", mission + "shoot 0 head\nshoot 0 head", 1,
         "line 4: expected a deer at index 0, got 0 deer on the list\n"},
        {"shot refused by the fire interval", mission + "shoot 0 body\nshoot 0 body", 1,
         "line 4: expected the starting gun to fire, got a refused shot (it fires once every 1 "
         "s)\n"},
        {"no mission loaded", "load MainMenu\nshoot 0 head", 1,
         "line 2: expected a mission controller in the scene, got none\n"},
        {"no gun to raise", "load MainMenu\nscope on", 1,
         "line 2: expected a gun handler in the scene, got none\n"},
        {"zoom step the gun lacks", mission + "zoom 4", 1,
         "line 3: expected a zoom step from 0 to 3, got 4\n"},
        {"shoot with one word", "shoot 0", 2, "line 1: shoot takes 2 arguments, got 1\n"},
        {"shoot with three words", "shoot 0 head now", 2,
         "line 1: shoot takes 2 arguments, got 3\n"},
        {"scope without a word", "scope", 2, "line 1: scope takes 1 argument, got 0\n"},
        {"zoom with two words", "zoom 1 2", 2, "line 1: zoom takes 1 argument, got 2\n"},
        {"deer that is no index", "load MainMenu\nshoot first head", 2,
         "line 2: shoot needs a deer index from 0 up or nearest, got \"first\"\n"},
        {"negative deer index", "shoot -1 head", 2,
         "line 1: shoot needs a deer index from 0 up or nearest, got \"-1\"\n"},
        {"scope word", "scope up", 2, "line 1: scope needs on or off, got \"up\"\n"},
        {"zoom word", "zoom wide", 2,
         "line 1: zoom needs a whole number from 0 up, got \"wide\"\n"},
    };
    for (const Case& c : cases) {
        // Rows load scenes and shoot deer, so each one needs a world that the row before has not
        // touched.
        SetUp();
        EXPECT_EQ(Run(c.text), c.status) << c.name;
        EXPECT_EQ(err.str(), c.error) << c.name;
    }
}

// A shot line passes only when its bullet strikes a deer: with a wall put between the hide and
// the deer, the same line fails.
TEST_F(MissionScenarioTest, AShotThatHitsNothingFailsTheLine) {
    // Puts a solid block halfway between the player's camera and the first deer on the list.
    const auto wallBeforeDeer = [](const std::vector<std::string>&, app::ScenarioContext& ctx) {
        MissionManager* mission = MissionManager::Instance();
        engine::Camera* eye = engine::Camera::main();
        // The wall needs both ends of the line of fire. Failing the line here stops the script, so
        // a missing deer is not mistaken for a blocked shot.
        if (!mission || mission->enemies.empty() || !eye)
            return ctx.Fail("expected a deer and a camera, got none");
        const engine::Vec3 from = eye->transform().position();
        const engine::Vec3 to = mission->enemies[0]->transform().position();
        auto* wall = engine::GameObject::Create("Wall");
        // Half the sum of two points is the middle between them: x values of 2 and 10 would put
        // the wall at 6.
        wall->transform().SetPosition((from + to) * 0.5f);
        // The collider is what stops the bullet; four units each way leave room for a line of fire
        // that does not start exactly at the camera.
        wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 4};
    };
    struct Case {
        const char* name;
        bool wall;
        int status;
        std::string error;
    };
    // The expected error is only the beginning of the message, since the words after "stopped
    // after" depend on where the bullet ended.
    const std::vector<Case> cases = {
        {"a clear line of fire", false, app::kScenarioPassed, ""},
        {"a wall in the way", true, app::kScenarioFailed,
         "line 4: expected the shot to hit Deer_World, got a miss (stopped after "},
    };
    for (const Case& c : cases) {
        SetUp();  // a world of its own, where the command is added
        ScenarioRunner::AddCommand("wall-before-deer", 0, 0, wallBeforeDeer);
        const std::string text = std::string("load \"Big Buck 1\"\nframes 1\n") +
                                 (c.wall ? "wall-before-deer\n" : "frames 1\n") +
                                 "shoot 0 head\nexpect-text HUD/Targets 1/2";
        EXPECT_EQ(Run(text), c.status) << c.name << ": " << err.str();
        // Cut to the length of the expected beginning before comparing.
        EXPECT_EQ(err.str().substr(0, c.error.size()), c.error) << c.name;
    }
}

// Mission 10 (fifteen deer) is won with head shots alone, one every five seconds, whatever the
// seed: each bullet takes the deer it is aimed at and no other, running or not.
TEST_F(MissionScenarioTest, MissionTenIsWonWithOneHeadShotEveryFiveSeconds) {
    // The seed decides the random numbers of a run, so eight seeds play eight different runs of
    // the same script.
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SetUp();
        // The first shot comes right after the first frame and the other fourteen wait five
        // seconds each, so the fifteen shots are spread over at least 70 seconds.
        std::string text = "set-int NextMissionNum 10\nload \"Big Buck 1\"\nframes 1\n";
        for (int shot = 0; shot < 15; ++shot)
            text += shot == 0 ? "shoot nearest head\n" : "wait 5\nshoot nearest head\n";
        // Won on the last shot, and no deer was ever only wounded (a wounded deer flees).
        text +=
            "expect-int DidUserWin 1\nexpect-int totalTargetHunt 15\n"
            "expect-no-log \"Now should Esapaed \"\n";
        // The runner is called directly here in order to pass the seed, so the streams are emptied
        // by hand; otherwise text from the seed before would show up in the messages.
        out.str("");
        err.str("");
        app::RunnerOptions options;
        options.seed = seed;
        EXPECT_EQ(ScenarioRunner::Run(text, options, out, err), app::kScenarioPassed)
            << "seed " << seed << ": " << err.str();
        // One kill for each of the fifteen bullets, counted afresh for each seed.
        EXPECT_EQ(progress::Prefs::GetInt("alltotalhunt"), 15) << "seed " << seed;
    }
}

// A malformed mission line anywhere stops the whole file before anything runs.
TEST_F(MissionScenarioTest, AMalformedMissionLineRunsNothing) {
    // The first two lines are fine and the third is not. Status 2 says that the script was refused
    // as a whole, and the next two checks show that neither the store nor the scene was touched.
    EXPECT_EQ(Run("set-int NextMissionNum 11\nload \"red stag\"\nscope sideways"), 2);
    EXPECT_EQ(progress::Prefs::GetInt("NextMissionNum"), 0);
    EXPECT_FALSE(engine::SceneManager::GetActiveScene().IsValid());
}

}  // namespace
