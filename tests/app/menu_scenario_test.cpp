// The menu side through the scenario runner and the command line: the two menu scenarios of
// tests/scenarios, the rating switch options and how start-up hands them to the scenes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "app/game_reset.h"
#include "app/headless.h"
#include "app/mission_commands.h"
#include "app/scenario.h"
#include "menu/menu_settings.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "menu/switch_server.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/engine.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/spawn_point.h"
#include "platform/web/web_request.h"
#include "scenes/build_list.h"

namespace {

using MenuScenarioTest = app_test::GameTest;

// The status covers the file's own expect lines; the checks after it read what the run left in the
// store and the scene manager. Afterwards mission 15 is the next one, 400 coins remain and "red
// stag" is the active scene.
TEST_F(MenuScenarioTest, TheBridgeLeadsIntoTheMenuAndABoughtGunIntoMissionFifteen) {
    EXPECT_EQ(RunFile("bridge_to_mission15.scenario"), app::kScenarioPassed) << err.str();
    EXPECT_EQ(progress::Prefs::GetInt("NextMissionNum"), 15);
    EXPECT_EQ(progress::Prefs::GetInt("DeerTotalcoin"), 400);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "red stag");
}

TEST_F(MenuScenarioTest, AWonFirstMissionOpensTheSecondInTheMenu) {
    EXPECT_EQ(RunFile("mission1_win_opens_mission2.scenario"), app::kScenarioPassed) << err.str();
    // The flag is read as an int, 0 when the key is missing, so 1 shows that the run stored it.
    EXPECT_EQ(progress::Prefs::GetInt("openworldcompleted"), 1);
}

// Faults a player met in the menu, each played out in its own file.
TEST_F(MenuScenarioTest, MenuFaultScenariosPass) {
    // Each file gets a SetUp of its own, since progress saved by one file would otherwise be there
    // when the next one starts.
    for (const char* file :
         {"armoury_coins_after_level_select.scenario", "menu_music_choice.scenario",
          "level_select_locked_mission.scenario", "armoury_cards.scenario",
          "settings_panel.scenario", "quick_start.scenario"}) {
        SetUp();
        EXPECT_EQ(RunFile(file), app::kScenarioPassed) << file << ": " << err.str();
        // The status alone is not enough here: the error stream must have stayed empty as well.
        EXPECT_EQ(err.str(), "") << file;
    }
}

TEST_F(MenuScenarioTest, TheRatingCheckReadsTheBodyOfAnErrorStatus) {
    // Both parts of the test ask this one server, so it must be listening before its address goes
    // to the menu; the ASSERT ends the test at once if it is not.
    menu_test::SwitchServer server;
    ASSERT_TRUE(server.listening());
    // Every frame waits for the request, so that the answer is in when the scenario looks.
    engine::Engine::SetFrameEndHook([] { engine::WebRequest::WaitAll(5); });
    menu::CurrentSettings().rateSwitchUrl = server.Url("/missing");
    EXPECT_EQ(RunFile("rate_check_error_page.scenario"), app::kScenarioPassed) << err.str();

    // A 500 page that reads exactly "true" is an answer like any other.
    SetUp();
    // The hook and the address are both set again, because SetUp has just started the second part
    // afresh.
    engine::Engine::SetFrameEndHook([] { engine::WebRequest::WaitAll(5); });
    menu::CurrentSettings().rateSwitchUrl = server.Url("/broken");
    // The key starts as "false", so the "true" at the end must have been written during the run,
    // and the log line shows that it came with status 500.
    EXPECT_EQ(Run("set-string canShowRateUs false\nload RateCheck\nwait 0.5\n"
                  "expect-log \"HTTP 500\"\nexpect-string canShowRateUs true"),
              app::kScenarioPassed)
        << err.str();
}

TEST(RateSwitchOptions, AreParsedInBothFormsAndEmptyByDefault) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string switchUrl, docUrl;
    };
    const std::vector<Case> cases = {
        {"defaults", {}, "", ""},
        {"apart",
         {"--rate-switch-url", "http://127.0.0.1:9/s", "--rate-doc-url", "https://d/x"},
         "http://127.0.0.1:9/s",
         "https://d/x"},
        {"joined",
         {"--rate-switch-url=http://a/b?c=d", "--rate-doc-url=http://e/f"},
         "http://a/b?c=d",
         "http://e/f"},
        {"later wins",
         {"--rate-doc-url=http://one", "--rate-doc-url=http://two"},
         "",
         "http://two"},
        {"explicitly empty", {"--rate-switch-url="}, "", ""},
    };
    for (const Case& c : cases) {
        auto parsed = app::ParseCommandLine(c.args);
        // An ASSERT, because std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<app::Options>(parsed)) << c.name;
        const auto& o = std::get<app::Options>(parsed);
        EXPECT_EQ(o.rateSwitchUrl, c.switchUrl) << c.name;
        EXPECT_EQ(o.rateDocUrl, c.docUrl) << c.name;
    }
    // With no word after it, the option has no value to take, so the parse returns a CliError in
    // place of Options.
    auto missing = app::ParseCommandLine({"--rate-switch-url"});
    ASSERT_TRUE(std::holds_alternative<app::CliError>(missing));
    EXPECT_EQ(std::get<app::CliError>(missing).message,
              "deerhunt: --rate-switch-url needs a value");
    EXPECT_NE(app::Usage().find("--rate-switch-url URL"), std::string::npos);
    EXPECT_NE(app::Usage().find("--rate-doc-url URL"), std::string::npos);
}

TEST(RateSwitchOptions, StartUpHandsThemToTheMenuSettings) {
    namespace fs = std::filesystem;
    // mkdtemp writes the real folder name over the six X's, so it needs this writable string; from
    // then on pattern is the path of the new folder.
    std::string pattern = (fs::temp_directory_path() / "deerhunt-menu-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    app::Options options;
    options.saveDir = pattern;
    options.rateSwitchUrl = "http://127.0.0.1:9/switch";
    options.rateDocUrl = "http://127.0.0.1:9/doc";
    app::StartUp(options);
    engine::Log::SetEcho(false);
    EXPECT_EQ(menu::CurrentSettings().rateSwitchUrl, "http://127.0.0.1:9/switch");
    EXPECT_EQ(menu::CurrentSettings().rateDocUrl, "http://127.0.0.1:9/doc");
    // No option above sets the timeout, so this is the value the menu has without one.
    EXPECT_EQ(menu::CurrentSettings().requestTimeoutSeconds, 10);
    // The game is shut down before its save folder is deleted, not the other way round.
    app::ShutDown();
    fs::remove_all(pattern);
}

}  // namespace
