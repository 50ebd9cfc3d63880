// The built-in player: from the opening through the menu into missions and on through the
// results screen, in process against the game's build list and a memory store; its command-line
// options; and the built program playing two missions into a save folder.
#include "app/autoplay.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "app/game_reset.h"
#include "app/headless.h"
#include "app/scenario.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/build_list.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using progress::Prefs;

constexpr int kFps = 60;
// Far more game time than the road of the missions a test plays, so that a player who gets
// stuck ends the run at the limit instead of hanging the test.
constexpr double kLimitSeconds = 1200;

// The one object at `path`, or nullptr.
GameObject* At(const std::string& path) {
    const auto found = app::ScenarioContext::FindAll(path);
    return found.size() == 1 ? found.front() : nullptr;
}

std::string TextAt(const std::string& path) {
    GameObject* g = At(path);
    auto* text = g ? g->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
}

bool ActiveAt(const std::string& path) {
    GameObject* g = At(path);
    return g && g->activeInHierarchy();
}

// A player of `skill` that stops after `missions` missions (none: plays on).
app::AutoplayOptions Player(std::optional<int> missions,
                            app::AutoplaySkill skill = app::AutoplaySkill::Expert,
                            std::uint32_t seed = 1) {
    app::AutoplayOptions options;
    options.missions = missions;
    options.skill = skill;
    options.seed = seed;
    return options;
}

// The autoplay's own lines, in order.
std::string AutoplayLines() {
    std::string out;
    for (const engine::LogLine& line : engine::Log::Lines())
        if (line.text.find("autoplay: ") != std::string::npos) out += line.text + "\n";
    return out;
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(1); }

    // A game as it starts, in a world of its own: nothing loaded, an empty store, the build list
    // and the seed.
    void Fresh(std::uint32_t seed) {
        world_.emplace();
        app_test::FreshGame();
        engine::Random::InitState(seed);
    }

    // The game run as main() runs it headless: from build index 0, the player acting before
    // every frame; `watch` sees the game before every frame too and may end the run.
    int RunFromTheOpening(app::Autoplay& player, const std::function<bool()>& watch = {}) {
        return app::RunHeadless({kFps, kLimitSeconds, [&] {
                                     if (watch && watch()) return true;
                                     return player.BeforeFrame();
                                 }});
    }

    // Loads `scene` at once and steps frames, the player acting before each, until `until`
    // holds (true) or `limitSeconds` have passed (false). `setUp` runs after the first frame.
    bool PlayFrom(const std::string& scene, app::Autoplay& player,
                  const std::function<void()>& setUp, const std::function<bool()>& until,
                  double limitSeconds = kLimitSeconds) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::ApplySceneLoadNow();
        engine::Engine::Step(1.0f / kFps);
        if (setUp) setUp();
        const std::int64_t limit = app::FramesFor(limitSeconds, kFps);
        for (std::int64_t i = 0; i < limit; ++i) {
            if (until()) return true;
            player.BeforeFrame();
            engine::Engine::Step(1.0f / kFps);
        }
        return false;
    }

    std::optional<engine::World> world_;
};

TEST_F(AutoplayTest, FromTheOpeningMissionOneIsWonAndNextLeadsIntoMissionTwo) {
    app::Autoplay player(Player(std::nullopt));
    bool resultsOfAWin = false;
    bool inMissionTwo = false;
    const int status = RunFromTheOpening(player, [&] {
        const engine::Scene scene = engine::SceneManager::GetActiveScene();
        if (scene.buildIndex == 7 && Prefs::GetInt("DidUserWin") == 1 &&
            ActiveAt("Results/WinPanel") && Prefs::GetInt("NextMissionNum") == 2)
            resultsOfAWin = true;
        // Mission 2 is under way once its HUD has been filled on its first frame.
        inMissionTwo = resultsOfAWin && scene.name == "Big Buck 1" && TextAt("HUD/Mission") == "2";
        return inMissionTwo;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(resultsOfAWin) << AutoplayLines();
    ASSERT_TRUE(inMissionTwo) << AutoplayLines();
    EXPECT_EQ(player.missionsEnded(), 1);
    EXPECT_EQ(TextAt("HUD/Targets"), "0/3");
    // The road went through every screen, pressed as a player presses them.
    for (const char* step :
         {"autoplay: pressing Skip on the intro cinematic",
          "autoplay: pressing the splash screen to start", "autoplay: on RateCheck (2)",
          "autoplay: pressing the world Big Buck", "autoplay: pressing Mission 1 in Big Buck",
          "autoplay: pressing Hunt for mission 1", "autoplay: pressing the zoom button",
          "autoplay: head shot at deer 0", "autoplay: the mission is won (1 ended so far)",
          "autoplay: pressing Next for mission 2", "autoplay: playing mission 2"})
        EXPECT_TRUE(engine::Log::Contains(step)) << step << "\n" << AutoplayLines();
    EXPECT_TRUE(engine::Log::Contains("button pressed: Results/Entrance/Next"));
    EXPECT_FALSE(engine::Log::Contains("autoplay: cannot press")) << AutoplayLines();
}

TEST_F(AutoplayTest, StopsOnTheResultsOfTheLastMissionAskedForWithStatusZero) {
    struct C {
        const char* name;
        int missions;
        const char* lastScene;  // the mission scene of the last mission played
    };
    const std::vector<C> cases = {
        {"one mission", 1, "Big Buck 1"},
        {"two missions", 2, "Big Buck 1"},
        // Mission 10 ends world 1: its Next leads into world 2.
        {"into the second world", 11, "red stag"},
    };
    for (const C& c : cases) {
        Fresh(1);
        app::Autoplay player(Player(c.missions));
        std::string lastMissionScene;
        const int status = RunFromTheOpening(player, [&] {
            if (MissionManager::instance())
                lastMissionScene = engine::SceneManager::GetActiveScene().name;
            return false;
        });
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(player.missionsEnded(), c.missions) << c.name;
        EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 7) << c.name;
        EXPECT_EQ(Prefs::GetInt("DidUserWin"), 1) << c.name;
        EXPECT_EQ(Prefs::GetInt("NextMissionNum"), c.missions + 1) << c.name;
        EXPECT_EQ(lastMissionScene, c.lastScene) << c.name;
        const std::string stop = "autoplay: " + std::to_string(c.missions) +
                                 (c.missions == 1 ? " mission" : " missions") + " played, stopping";
        EXPECT_TRUE(engine::Log::Contains(stop)) << c.name << "\n" << AutoplayLines();
        EXPECT_FALSE(engine::Log::Contains("headless: ran")) << c.name << ": ran to the limit";
    }
}

TEST_F(AutoplayTest, AnEndItDidNotSeeCountsOnceTheResultsAreUp) {
    // In the window an advert covers the game over and the results screen's entrance, and the
    // player is not asked meanwhile: it first sees the results with their Next button up.
    Prefs::SetInt("NextMissionNum", 1);
    app::Autoplay player(Player(1));
    engine::SceneManager::LoadScene("Big Buck 1");
    engine::Engine::ApplySceneLoadNow();
    bool stopped = false;
    bool sawTheEnd = false;
    const std::int64_t limit = app::FramesFor(kLimitSeconds, kFps);
    for (std::int64_t i = 0; i < limit && !stopped; ++i) {
        MissionManager* mission = MissionManager::instance().get();
        sawTheEnd |= mission && mission->isGameOver;
        const bool covered = (mission && mission->isGameOver) ||
                             (engine::SceneManager::GetActiveScene().buildIndex == 7 &&
                              !ActiveAt("Results/Entrance/Next"));
        if (!covered) stopped = player.BeforeFrame();
        engine::Engine::Step(1.0f / kFps);
    }
    ASSERT_TRUE(stopped) << AutoplayLines();
    EXPECT_TRUE(sawTheEnd);
    EXPECT_EQ(player.missionsEnded(), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 7);
    EXPECT_TRUE(engine::Log::Contains("autoplay: the mission is won (1 ended so far)"))
        << AutoplayLines();
    EXPECT_TRUE(ActiveAt("Results/Entrance/Next"));
    EXPECT_FALSE(engine::Log::Contains("autoplay: pressing Next")) << AutoplayLines();
}

TEST_F(AutoplayTest, AMissionItCannotFireInIsLostOnTimeAndSaidOnce) {
    Prefs::SetInt("NextMissionNum", 1);
    app::Autoplay player(Player(1));
    const bool ended = PlayFrom(
        "Big Buck 1", player,
        [] {
            // Something over the fire button takes every tap there.
            GameObject* cover = GameObject::Create("Cover");
            cover->AddComponent<engine::Image>()->rect =
                At("HUD/FireButton")->GetComponent<engine::Button>()->rect;
        },
        [&] {
            return engine::SceneManager::GetActiveScene().buildIndex == 7 &&
                   player.missionsEnded() == 1;
        });
    ASSERT_TRUE(ended) << AutoplayLines();
    EXPECT_EQ(Prefs::GetInt("DidUserWin"), 0);
    EXPECT_EQ(player.shotsFired(), 0);
    EXPECT_TRUE(engine::Log::Contains("autoplay: the mission is lost (1 ended so far)"))
        << AutoplayLines();
    int refusals = 0;
    for (const engine::LogLine& line : engine::Log::Lines())
        refusals += line.text ==
                    "autoplay: cannot press HUD/FireButton: a tap at its middle "
                    "reaches Cover";
    EXPECT_EQ(refusals, 1) << AutoplayLines();
}

TEST_F(AutoplayTest, TheSameSeedPlaysTheSameRun) {
    const auto run = [this](std::uint32_t seed) {
        Fresh(seed);
        app::Autoplay player(Player(2, app::AutoplaySkill::Average, seed));
        EXPECT_EQ(RunFromTheOpening(player), 0) << "seed " << seed;
        // The whole log (every decision, scene, shot, sound and bullet number) and the stored
        // keys: each run has a world of its own, so nothing counts on from the first run.
        std::string record;
        for (const engine::LogLine& line : engine::Log::Lines()) record += line.text + "\n";
        return record + app::DescribeStore();
    };
    const std::string first = run(5);
    ASSERT_NE(first.find("autoplay: 2 missions played, stopping"), std::string::npos) << first;
    EXPECT_EQ(run(5), first);
}

TEST_F(AutoplayTest, FromTheMenuPicksTheMissionAndGunAndPutsPopupsAway) {
    struct C {
        const char* name;
        std::function<void()> store;  // the saved progress before the menu comes up
        const char* popup;            // a popup shown over the menu once it is up, or ""
        const char* scene;            // the mission scene the hunt leads into
        const char* mission;          // its HUD's mission number
        const char* gun;              // the gun carried there
        const char* pressed;          // a line the choice logs
    };
    const std::vector<C> cases = {
        {"a fresh game hunts mission 1 with the starting gun", [] {}, "", "Big Buck 1", "1",
         "Player/StartingGun", "autoplay: pressing the DefaultGun gun card"},
        {"the highest open mission of the next mission's world, with the best gun owned",
         [] {
             Prefs::SetInt("NextMissionNum", 13);
             Prefs::SetInt("redstagworldcompleted", 4);  // missions 11 to 15 are open
             Prefs::SetString("GunOneBuyed", "true");
             Prefs::SetString("GunTwoBuyed", "true");
         },
         "", "red stag", "15", "Player/Dragnov", "autoplay: pressing Mission 15 in Red Stag"},
        {"the rate-us question is answered later first", [] {}, "Menu/MainMenuRateUsPanel",
         "Big Buck 1", "1", "Player/StartingGun",
         "autoplay: pressing Later on MainMenuRateUsPanel"},
        {"too few coins is put away first", [] {}, "Menu/YouDontHaveCoins", "Big Buck 1", "1",
         "Player/StartingGun", "autoplay: pressing Ok on YouDontHaveCoins"},
    };
    for (const C& c : cases) {
        Fresh(1);
        c.store();
        app::Autoplay player;
        const bool arrived = PlayFrom(
            "MainMenu", player,
            [&] {
                if (*c.popup) At(c.popup)->SetActive(true);
            },
            [&] {
                return engine::SceneManager::GetActiveScene().name == c.scene &&
                       TextAt("HUD/Mission") == c.mission;
            });
        ASSERT_TRUE(arrived) << c.name << "\n" << AutoplayLines();
        EXPECT_TRUE(ActiveAt(c.gun)) << c.name;
        EXPECT_TRUE(engine::Log::Contains(c.pressed)) << c.name << "\n" << AutoplayLines();
        EXPECT_FALSE(engine::Log::Contains("autoplay: cannot press")) << c.name << "\n"
                                                                      << AutoplayLines();
    }
}

// Plays the mission "NextMissionNum" names from its scene until its results screen is up (or
// the limit), with `player` acting before every frame; `setUp` runs after the first frame.
bool PlayOneMission(app::Autoplay& player, const char* scene,
                    const std::function<void()>& setUp = {}) {
    engine::SceneManager::LoadScene(scene);
    engine::Engine::ApplySceneLoadNow();
    engine::Engine::Step(1.0f / kFps);
    if (setUp) setUp();
    const std::int64_t limit = app::FramesFor(kLimitSeconds, kFps);
    for (std::int64_t i = 0; i < limit; ++i) {
        if (player.BeforeFrame()) return true;
        engine::Engine::Step(1.0f / kFps);
    }
    return false;
}

int Count(const std::string& text) {
    int n = 0;
    for (const engine::LogLine& line : engine::Log::Lines()) n += line.text == text;
    return n;
}

TEST_F(AutoplayTest, EachSkillPlaysAsItsNameSays) {
    // Mission 5 (8 deer) a few times per skill: a better player hits more of its shots, takes
    // more heads and needs less of the clock.
    struct Figures {
        int shots = 0, hits = 0, heads = 0, deer = 0, wins = 0;
        double seconds = 0;
    };
    std::map<app::AutoplaySkill, Figures> by;
    for (app::AutoplaySkill skill :
         {app::AutoplaySkill::Novice, app::AutoplaySkill::Average, app::AutoplaySkill::Expert}) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            Fresh(seed);
            Prefs::SetInt("NextMissionNum", 5);
            app::Autoplay player(Player(1, skill, seed));
            ASSERT_TRUE(PlayOneMission(player, "Big Buck 1")) << app::SkillName(skill) << seed;
            ASSERT_EQ(player.records().size(), 1u);
            const app::MissionRecord& r = player.records().front();
            EXPECT_EQ(r.mission, 5);
            EXPECT_EQ(r.target, 8);
            EXPECT_EQ(r.timeLimit, 300);
            Figures& f = by[skill];
            f.shots += r.shotsFired;
            f.hits += r.hits;
            f.heads += r.headShots;
            f.deer += r.deerTaken;
            f.wins += r.won;
            f.seconds += r.secondsUsed;
        }
    }
    const Figures& n = by[app::AutoplaySkill::Novice];
    const Figures& a = by[app::AutoplaySkill::Average];
    const Figures& e = by[app::AutoplaySkill::Expert];
    const auto hitShare = [](const Figures& f) { return double(f.hits) / f.shots; };
    const auto headShare = [](const Figures& f) { return double(f.heads) / f.hits; };
    EXPECT_LT(hitShare(n), hitShare(a));
    EXPECT_LT(hitShare(a), hitShare(e));
    EXPECT_LT(headShare(n), headShare(a));
    EXPECT_LT(headShare(a), headShare(e));
    EXPECT_LE(n.wins, a.wins);
    EXPECT_LE(a.wins, e.wins);
    EXPECT_GT(n.seconds, e.seconds);
    // A novice misses and wounds as a person does.
    EXPECT_GT(n.shots, n.hits);
    EXPECT_TRUE(engine::Log::Contains("autoplay: noticed deer"));
}

TEST_F(AutoplayTest, ALostMissionIsRestartedFromTheResultsScreen) {
    Prefs::SetInt("NextMissionNum", 1);
    app::Autoplay player(Player(2));
    const bool ended = PlayOneMission(player, "Big Buck 1", [] {
        // Something over the fire button takes every tap there in this visit of the mission.
        GameObject* cover = GameObject::Create("Cover");
        cover->AddComponent<engine::Image>()->rect =
            At("HUD/FireButton")->GetComponent<engine::Button>()->rect;
    });
    ASSERT_TRUE(ended) << AutoplayLines();
    ASSERT_EQ(player.records().size(), 2u);
    EXPECT_FALSE(player.records()[0].won);
    EXPECT_EQ(player.records()[0].secondsUsed, 200);
    EXPECT_EQ(player.records()[1].mission, 1);
    EXPECT_TRUE(engine::Log::Contains("autoplay: pressing Restart for mission 1"))
        << AutoplayLines();
    EXPECT_EQ(Count("autoplay: playing mission 1 as an expert player"), 2) << AutoplayLines();
    EXPECT_TRUE(engine::Log::Contains("button pressed: Results/Entrance/Restart"));
}

TEST_F(AutoplayTest, SlowMotionGoesOnARunningDeerWhileChargesLast) {
    // A novice wounds deer, which then run; with charges it slows them.
    bool used = false;
    for (std::uint32_t seed = 1; seed <= 5 && !used; ++seed) {
        Fresh(seed);
        Prefs::SetInt("NextMissionNum", 5);
        Prefs::SetInt("slowspeed", 2);
        app::Autoplay player(Player(1, app::AutoplaySkill::Novice, seed));
        ASSERT_TRUE(PlayOneMission(player, "Big Buck 1"));
        used = engine::Log::Contains("autoplay: pressing slow motion on a running deer");
        if (used) {
            EXPECT_LT(Prefs::GetInt("slowspeed"), 2);
        }
        EXPECT_GE(Prefs::GetInt("slowspeed"), 0);
    }
    EXPECT_TRUE(used) << AutoplayLines();
    // Without charges it never presses the button.
    Fresh(1);
    Prefs::SetInt("NextMissionNum", 5);
    app::Autoplay player(Player(1, app::AutoplaySkill::Novice, 1));
    ASSERT_TRUE(PlayOneMission(player, "Big Buck 1"));
    EXPECT_FALSE(engine::Log::Contains("autoplay: pressing slow motion")) << AutoplayLines();
}

TEST_F(AutoplayTest, AfterAWinItGoesToTheMenuToBuyTheBestGunItCanAffordAndHuntsWithIt) {
    Prefs::SetInt("NextMissionNum", 1);
    Prefs::SetInt("DeerTotalcoin", 290);  // mission 1 brings 20 more: enough for the rifle
    std::ostringstream lines;
    app::AutoplayOptions options = Player(2);
    options.lines = &lines;
    app::Autoplay player(options);
    ASSERT_TRUE(PlayOneMission(player, "Big Buck 1")) << AutoplayLines();
    ASSERT_EQ(player.records().size(), 2u) << AutoplayLines();
    for (const char* step :
         {"autoplay: pressing Menu to buy the Rifle", "autoplay: pressing the world Big Buck",
          "autoplay: pressing Mission 2 in Big Buck",
          "autoplay: pressing the Rifle gun card to buy it",
          "autoplay: pressing Buy on the Rifle offer for 300 coins",
          "autoplay: pressing Hunt for mission 2 with the Rifle"})
        EXPECT_TRUE(engine::Log::Contains(step)) << step << "\n" << AutoplayLines();
    EXPECT_EQ(Prefs::GetString("GunOneBuyed"), "true");
    EXPECT_EQ(Prefs::GetString("GunSelectTwo"), "true");
    EXPECT_EQ(player.records()[1].mission, 2);
    // The coins after mission 1 (310), then after the rifle (10) and mission 2's three deer.
    EXPECT_EQ(player.records()[0].coins, 310);
    EXPECT_EQ(player.records()[1].coins, 10 + 10 * player.records()[1].deerTaken);
    EXPECT_EQ(lines.str(), app::MissionLine(player.records()[0]) + "\n" +
                               app::MissionLine(player.records()[1]) + "\n");
}

TEST_F(AutoplayTest, ACoveredButtonIsNotPressedAndSaysWhy) {
    app::Autoplay player;
    // The splash waits for its touch; a full-screen panel over it takes every tap.
    const bool touched = PlayFrom(
        "Splash", player,
        [] {
            auto* cover = GameObject::Create("Cover")->AddComponent<engine::Image>();
            cover->rect = {0, 0, 1280, 720};
        },
        [] { return ActiveAt("Splash/gameLogo"); }, 30);
    EXPECT_FALSE(touched);
    EXPECT_TRUE(engine::Log::Contains(
        "autoplay: cannot press Splash/TouchScreenbtn: a tap at its middle reaches Cover"))
        << AutoplayLines();
    EXPECT_FALSE(engine::Log::Contains("button pressed: Splash/TouchScreenbtn"));
}

// ---- the command line ----

TEST(AutoplayCommandLine, OptionsAndTheirComplaints) {
    struct C {
        const char* name;
        std::vector<std::string> args;
        std::string error;  // "" when the line is good
        bool autoplay = false;
        std::optional<int> missions;
    };
    const std::vector<C> cases = {
        {"autoplay alone", {"--autoplay"}, "", true, std::nullopt},
        {"with seconds", {"--autoplay", "--seconds", "30"}, "", true, std::nullopt},
        {"missions imply autoplay", {"--autoplay-missions", "2"}, "", true, 2},
        {"missions joined", {"--autoplay", "--autoplay-missions=100000"}, "", true, 100000},
        {"no autoplay by default", {}, "", false, std::nullopt},
        {"missions zero",
         {"--autoplay-missions", "0"},
         "deerhunt: --autoplay-missions needs a whole number from 1 to 100000, got '0'",
         false,
         std::nullopt},
        {"missions negative",
         {"--autoplay-missions=-1"},
         "deerhunt: --autoplay-missions needs a whole number from 1 to 100000, got '-1'",
         false,
         std::nullopt},
        {"missions not a number",
         {"--autoplay-missions", "two"},
         "deerhunt: --autoplay-missions needs a whole number from 1 to 100000, got 'two'",
         false,
         std::nullopt},
        {"missions real",
         {"--autoplay-missions", "1.5"},
         "deerhunt: --autoplay-missions needs a whole number from 1 to 100000, got '1.5'",
         false,
         std::nullopt},
        {"missions too many",
         {"--autoplay-missions", "100001"},
         "deerhunt: --autoplay-missions needs a whole number from 1 to 100000, got '100001'",
         false,
         std::nullopt},
        {"missions missing",
         {"--autoplay-missions"},
         "deerhunt: --autoplay-missions needs a value",
         false,
         std::nullopt},
        {"autoplay takes no value",
         {"--autoplay=3"},
         "deerhunt: --autoplay takes no value",
         false,
         std::nullopt},
        {"not with a scenario",
         {"--autoplay", "--script", "a.scenario"},
         "deerhunt: --autoplay and --script cannot be used together (a scenario plays on its "
         "own)",
         false,
         std::nullopt},
    };
    for (const C& c : cases) {
        const auto parsed = app::ParseCommandLine(c.args);
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<app::CliError>(parsed)) << c.name;
            EXPECT_EQ(std::get<app::CliError>(parsed).message, c.error) << c.name;
            EXPECT_EQ(std::get<app::CliError>(parsed).exitCode, 2) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<app::Options>(parsed))
            << c.name << ": " << std::get<app::CliError>(parsed).message;
        EXPECT_EQ(std::get<app::Options>(parsed).autoplay, c.autoplay) << c.name;
        EXPECT_EQ(std::get<app::Options>(parsed).autoplayMissions, c.missions) << c.name;
    }
    EXPECT_NE(app::Usage().find("--autoplay-missions N"), std::string::npos);
}

TEST(AutoplayCommandLine, SkillAndReport) {
    struct C {
        const char* name;
        std::vector<std::string> args;
        std::string error;  // "" when the line is good
        std::string skill, report;
    };
    const std::vector<C> cases = {
        {"the default skill", {"--autoplay"}, "", "average", ""},
        {"a novice, implying autoplay", {"--autoplay-skill", "novice"}, "", "novice", ""},
        {"an expert, joined", {"--autoplay-skill=expert"}, "", "expert", ""},
        {"a report", {"--autoplay-report", "r.csv"}, "", "average", "r.csv"},
        {"an unknown skill",
         {"--autoplay-skill", "Expert"},
         "deerhunt: --autoplay-skill needs novice, average or expert, got 'Expert'",
         "",
         ""},
        {"a skill missing",
         {"--autoplay-skill"},
         "deerhunt: --autoplay-skill needs a value",
         "",
         ""},
        {"an empty report",
         {"--autoplay-report="},
         "deerhunt: --autoplay-report needs a file, got ''",
         "",
         ""},
        {"not with a scenario",
         {"--autoplay-skill", "novice", "--script", "a.scenario"},
         "deerhunt: --autoplay and --script cannot be used together (a scenario plays on its "
         "own)",
         "",
         ""},
    };
    for (const C& c : cases) {
        const auto parsed = app::ParseCommandLine(c.args);
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<app::CliError>(parsed)) << c.name;
            EXPECT_EQ(std::get<app::CliError>(parsed).message, c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<app::Options>(parsed)) << c.name;
        const app::Options& o = std::get<app::Options>(parsed);
        EXPECT_TRUE(o.autoplay) << c.name;
        EXPECT_EQ(o.autoplaySkill, c.skill) << c.name;
        EXPECT_EQ(o.autoplayReport, c.report) << c.name;
        EXPECT_EQ(app::AutoplayOptionsFor(o).skill, *app::ParseSkill(c.skill)) << c.name;
    }
    for (const char* word : {"--autoplay-skill SKILL", "--autoplay-report FILE.csv"})
        EXPECT_NE(app::Usage().find(word), std::string::npos) << word;
}

// ---- the built program ----

class AutoplayBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "deerhunt-autoplay-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game with `args` (no display, output to a file) and returns its exit status.
    // `environment` adds NAME=VALUE words to the game's environment.
    int Game(const std::string& args, const std::string& environment = "") {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " +
                                    environment + " '" + std::string(DEERHUNT_BINARY) + "' " +
                                    args + " >'" + (dir / "out.txt").string() + "' 2>&1 </dev/null";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path dir;
};

TEST_F(AutoplayBinaryTest, TwoMissionsPlayedIntoTheSaveFolderAndABadCountExitsTwo) {
    const std::string save = (dir / "save").string();
    // The time limit only ends a player who got stuck; then the check below fails.
    EXPECT_EQ(Game("--autoplay-missions 2 --seconds 1200 --save-dir '" + save + "'"), 0);
    const fs::path check = dir / "check.scenario";
    {
        std::ofstream out(check);
        out << "expect-int NextMissionNum 3\nexpect-int DidUserWin 1\n";
    }
    EXPECT_EQ(Game("--script '" + check.string() + "' --save-dir '" + save + "'"), 0);

    EXPECT_EQ(Game("--autoplay-missions 0 --save-dir '" + (dir / "other").string() + "'"), 2);
    EXPECT_FALSE(fs::exists(dir / "other"));  // a wrong command line touches no save folder
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(AutoplayBinaryTest, PrintsALinePerMissionAndASummaryAndWritesTheReport) {
    const std::string save = (dir / "save").string();
    const fs::path report = dir / "report.csv";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" +
                                std::string(DEERHUNT_BINARY) +
                                "' --autoplay-missions 3 --autoplay-skill novice --seed 4 "
                                "--autoplay-report '" +
                                report.string() + "' --save-dir '" + save + "' >'" +
                                (dir / "stdout.txt").string() + "' 2>/dev/null </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> out = Lines(ReadAll(dir / "stdout.txt"));
    const std::vector<std::string> rows = Lines(ReadAll(report));
    ASSERT_EQ(out.size(), 4u) << ReadAll(dir / "stdout.txt");
    ASSERT_EQ(rows.size(), 4u) << ReadAll(report);
    EXPECT_EQ(rows[0], app::ReportHeader());
    int won = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // "mission M: won|lost, T/N deer, ..." and "M,1|0,T,N,...".
        const std::string& line = out[i];
        ASSERT_TRUE(line.starts_with("mission ")) << line;
        const std::string mission = line.substr(8, line.find(':') - 8);
        const bool lineWon = line.find(": won, ") != std::string::npos;
        won += lineWon;
        EXPECT_TRUE(rows[i + 1].starts_with(mission + (lineWon ? ",1," : ",0,")))
            << line << " / " << rows[i + 1];
        EXPECT_NE(line.find(" of 200 s, "), std::string::npos) << line;
    }
    EXPECT_EQ(out[3], "autoplay: 3 missions played, " + std::to_string(won) + " won, " +
                          std::to_string(3 - won) + " lost" +
                          out[3].substr(out[3].find(';'), out[3].find(" in ") - out[3].find(';')) +
                          out[3].substr(out[3].find(" in ")))
        << out[3];
    EXPECT_TRUE(out[3].ends_with("; progress saved in " + save + "/progress.db")) << out[3];
}

TEST_F(AutoplayBinaryTest, AReportThatCannotBeWrittenOrABadSkillExitsTwoBeforeAnythingRuns) {
    const fs::path save = dir / "save";
    EXPECT_EQ(Game("--autoplay-report '" + (dir / "no" / "such" / "r.csv").string() +
                   "' --save-dir '" + save.string() + "'"),
              2);
    EXPECT_NE(ReadAll(dir / "out.txt").find("deerhunt: cannot write the autoplay report "),
              std::string::npos)
        << ReadAll(dir / "out.txt");
    EXPECT_EQ(Game("--autoplay-skill pro --save-dir '" + save.string() + "'"), 2);
    EXPECT_NE(ReadAll(dir / "out.txt").find("--autoplay-skill needs novice, average or expert"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(save));
}

TEST_F(AutoplayBinaryTest, ATimedRunTakesItsScreenshotWhileThePlayerPlays) {
    const fs::path shot = dir / "menu.png";
    // Mesa's EGL keeps 128 bytes after its offscreen context is torn down, so the sanitizer
    // build's leak check is left out for this run (the in-process tests keep it).
    const int status = Game("--autoplay --seconds 45 --screenshot-at 44 '" + shot.string() +
                                "' --save-dir '" + (dir / "save").string() + "'",
                            "LSAN_OPTIONS=detect_leaks=0");
    std::ifstream in(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.find("no offscreen view") != std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here (offscreen driver)";
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(shot)) << out;
    EXPECT_NE(out.find("autoplay: pressing the world Big Buck"), std::string::npos) << out;
}

}  // namespace
