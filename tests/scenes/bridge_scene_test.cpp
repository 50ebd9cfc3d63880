// The rating-check bridge as the game builds it, against a local switch server: what each answer
// stores, and that the menu follows 10 s of game time after the answer, whatever it was.
#include "scenes/bridge_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/switch_server.h"
#include "menu_screen.h"
#include "platform/engine/time.h"

namespace scenes_test {
namespace {

using menu_test::SwitchServer;
using progress::Prefs;

class BridgeSceneTest : public MenuSceneTest {
protected:
    void TearDown() override { SwitchServer::FinishRequests(); }
    static int Active() { return engine::SceneManager::GetActiveScene().buildIndex; }
    SwitchServer server;
};

TEST_F(BridgeSceneTest, EachAnswerStoresItsFlagAndTheMenuFollowsTenSecondsLater) {
    ASSERT_TRUE(server.listening());
    struct Case {
        const char* name;
        std::string path;  // "" for no address, "refused" for a port nobody listens on
        std::string body;
        const char* flag;  // "keep": the stored flag is left as it was
    };
    const std::vector<Case> cases = {
        {"true", "/switch", "true", "true"},
        {"false", "/switch", "false", "false"},
        {"empty body", "/switch", "", "false"},
        {"true and a line break", "/switch", "true\n", "keep"},
        {"capitals", "/switch", "TRUE", "keep"},
        {"a longer text holding true", "/switch", "it is true", "keep"},
        {"refused connection", "refused", "", "false"},
        // An error status's page is read as the answer (a 500 page that says true, a 404 page).
        {"a 500 page saying true", "/broken", "", "true"},
        {"a 404 page", "/missing", "", "keep"},
        {"never answers", "/hang", "", "false"},
        {"no address", "", "", "false"},
    };
    for (const Case& c : cases) {
        SetUp();
        server.SetBody(c.body);
        Prefs::SetString("canShowRateUs", "keep");
        menu::CurrentSettings().rateSwitchUrl = c.path.empty()        ? ""
                                                : c.path == "refused" ? SwitchServer::ClosedUrl()
                                                                      : server.Url(c.path);
        menu::CurrentSettings().requestTimeoutSeconds = SwitchServer::kShortTimeLimit;
        engine::Time::SetTimeScale(0);  // the title sequence may leave the game frozen
        Load(scenes::kBridgeIndex);
        Frames(1);
        EXPECT_EQ(engine::Time::timeScale(), 1) << c.name;
        EXPECT_TRUE(Shown("RateCheck/LoadingScreen")) << c.name;
        SwitchServer::FinishRequests();
        Frames(1);
        EXPECT_EQ(Prefs::GetString("canShowRateUs"), c.flag) << c.name;
        Seconds(9.9f);
        EXPECT_EQ(Active(), scenes::kBridgeIndex) << c.name;
        Seconds(0.2f);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainMenu") << c.name;
    }
}

TEST_F(BridgeSceneTest, TheBridgeWaitsForTheAnswerBeforeItsTenSeconds) {
    menu::CurrentSettings().rateSwitchUrl = server.Url("/hang");
    menu::CurrentSettings().requestTimeoutSeconds = SwitchServer::kShortTimeLimit;
    Load(scenes::kBridgeIndex);
    Seconds(12);  // game time runs far ahead of the request's real-time limit
    EXPECT_EQ(Active(), scenes::kBridgeIndex);
    SwitchServer::FinishRequests();
    EXPECT_TRUE(engine::Log::Contains("timed out after 0.3 s"));
    Seconds(10.1f);
    EXPECT_EQ(Active(), 3);
    EXPECT_EQ(Prefs::GetString("canShowRateUs"), "false");
}

TEST_F(BridgeSceneTest, TheLoadingLabelCyclesAndTheRateButtonGrantsTheDragnov) {
    Load(scenes::kBridgeIndex);
    Frames(1);
    EXPECT_EQ(TextAt("RateCheck/LoadingScreen/Loading"), "LOADING");
    Seconds(0.15f);  // the label starts on the frame after the bridge shows it
    EXPECT_EQ(TextAt("RateCheck/LoadingScreen/Loading"), "LOADING.");
    Seconds(0.1f);
    EXPECT_EQ(TextAt("RateCheck/LoadingScreen/Loading"), "LOADING..");
    // The bar's block runs to and fro while the bridge waits.
    auto* bar = At("RateCheck/LoadingScreen/Rifle")->GetComponent<engine::Image>();
    const float place = bar->fillAmount();
    Seconds(0.2f);
    EXPECT_NE(bar->fillAmount(), place);
    EXPECT_EQ(Unreachable("RateCheck/RateForDragnov"), "");
    EXPECT_NE(TextAt("RateCheck/RateForDragnov"), "");
    ASSERT_NE(ClickAt("RateCheck/RateForDragnov"), nullptr);
    EXPECT_EQ(Prefs::GetString("GunTwoBuyed"), "true");
    EXPECT_EQ(engine::LinkOpener::Opened().back(), menu::Settings{}.gamePageUrl);
}

}  // namespace
}  // namespace scenes_test
