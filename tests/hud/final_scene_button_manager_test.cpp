// The results screen's controller: the figures and outcome panel on entry, the advert, the time
// scale, the five actions and the rate-us reminder.
#include <climits>
#include <utility>

#include "platform/engine/time.h"
#include "results_scene.h"

namespace hud_test {
namespace {

using engine::LinkOpener;
using engine::LogStream;
using progress::Prefs;

// Both the rating and the free gun lead to this page, so the tests below expect the same link from
// two different actions.
constexpr const char* kStorePage = "market://details?id=com.deerhunt.sniper";
constexpr const char* kSocialPage = "https://deerhunt.example/community";

// Adds nothing to the shared fixture; it gives the controller's tests a suite name apart from the
// entrance's tests, which use the same base.
class ResultsControllerTest : public ResultsTest {};

TEST_F(ResultsControllerTest, EntryShowsTheFiguresAndTheOutcomePanel) {
    // The labels are compared as text, since that is what the player sees. A figure left out of
    // `stored` has to show as "0".
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        bool losePanelShownInScene;
        const char *headshots, *hunted, *target, *coins;
        bool winShown, loseShown;
        const char* winLine;  // expected "did you won" line, or nullptr for none
    };
    // An outcome of 1 or more is a win; 0, a negative number and nothing stored are losses. The
    // target is shown with the sign it is stored with, so -5 stays "-5". In the last row both
    // panels are up, because a win switches on its own panel and does not touch the other.
    const std::vector<Case> cases = {
        {"fresh install", {}, false, "0", "0", "0", "0", false, true, nullptr},
        {"won",
         {{"DidUserWin", 1},
          {"CheckHeadShot", 12},
          {"totalTargetHunt", 5},
          {"Missiontargethunt", -5},
          {"DeerTotalcoin", 250}},
         false,
         "12",
         "5",
         "-5",
         "250",
         true,
         false,
         "did you won?------  ==?250"},
        {"any outcome above 1 is a win",
         {{"DidUserWin", 7}},
         false,
         "0",
         "0",
         "0",
         "0",
         true,
         false,
         "did you won?------  ==?0"},
        {"lost",
         {{"DidUserWin", 0}, {"totalTargetHunt", 1}, {"Missiontargethunt", -1}},
         false,
         "0",
         "1",
         "-1",
         "0",
         false,
         true,
         nullptr},
        {"a negative outcome is a loss",
         {{"DidUserWin", -1}},
         false,
         "0",
         "0",
         "0",
         "0",
         false,
         true,
         nullptr},
        {"negative and extreme figures keep their sign",
         {{"CheckHeadShot", INT_MIN}, {"DeerTotalcoin", -40}, {"totalTargetHunt", INT_MAX}},
         false,
         "-2147483648",
         "2147483647",
         "0",
         "-40",
         false,
         true,
         nullptr},
        {"a win leaves the lose panel as the scene has it",
         {{"DidUserWin", 1}},
         true,
         "0",
         "0",
         "0",
         "0",
         true,
         true,
         "did you won?------  ==?0"},
    };
    for (const Case& c : cases) {
        // Starts each case from a new state, so the figures stored for one row cannot reach the
        // next.
        SetUp();
        // The figures have to be saved before the screen is loaded, since they are read on entry.
        for (const auto& [key, value] : c.stored) Prefs::SetInt(key, value);
        LoadResults({.losePanelShownInScene = c.losePanelShownInScene});
        Frames(1);
        EXPECT_EQ(headshot->text, c.headshots) << c.name;
        EXPECT_EQ(totalhunt->text, c.hunted) << c.name;
        EXPECT_EQ(missiontarget->text, c.target) << c.name;
        EXPECT_EQ(totalcoins->text, c.coins) << c.name;
        EXPECT_EQ(win->activeSelf(), c.winShown) << c.name;
        EXPECT_EQ(lose->activeSelf(), c.loseShown) << c.name;
        // The hunted figure is also logged, right after the fixed text: the "won" case gives a
        // line ending in "______5".
        EXPECT_TRUE(
            HasLine(LogStream::Debug, std::string("totaltargethunt kitny______") + c.hunted))
            << c.name;
        // On a win the line ends with the coin total, as in "==?250". On a loss no line with that
        // beginning may appear at all.
        if (c.winLine)
            EXPECT_TRUE(HasLine(LogStream::Debug, c.winLine)) << c.name;
        else
            EXPECT_EQ(CountLines("did you won?"), 0) << c.name;
        EXPECT_EQ(ShownLoadingPanels(), "") << c.name << ": entry loads nothing";
    }
}

TEST_F(ResultsControllerTest, EntryAsksForOneAdvert) {
    // The controller has to exist before the screen is loaded, because the advert is asked for in
    // the screen's first frame.
    BootAdController();
    LoadResults();
    EXPECT_EQ(AdvertRequests(), 0) << "not before the first frame";
    Frames(1);
    EXPECT_EQ(AdvertRequests(), 1);
    // Eight seconds outlast the whole entrance, whose last step comes at about 6.5 seconds, so a
    // request made by any of its steps would be counted.
    Seconds(8);
    EXPECT_EQ(AdvertRequests(), 1) << "the entrance asks for none";
}

TEST_F(ResultsControllerTest, WithoutAnAdControllerEverythingElseGoesOn) {
    Prefs::SetInt("DidUserWin", 1);
    Prefs::SetInt("DeerTotalcoin", 30);
    LoadResults();
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains("no ad controller"));
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(totalcoins->text, "30");
    // With no mission stored, play on chooses world 1. The menu action then adds its own panel and
    // leaves the world's panel up, which gives "1 menu".
    manager->RestartGame();
    manager->BackToMainMenu();
    EXPECT_EQ(ShownLoadingPanels(), "1 menu");
}

TEST_F(ResultsControllerTest, MissingLabelsAreReportedAndTheRestGoesOn) {
    Prefs::SetInt("DidUserWin", 1);
    // Each missing label is logged by its name, and the outcome panel still has to be chosen
    // afterwards.
    LoadResults({.withLabels = false});
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains("results: label headshot_text is not set"));
    EXPECT_TRUE(engine::Log::Contains("results: label totalcoins_text is not set"));
    EXPECT_TRUE(win->activeSelf());
}

TEST_F(ResultsControllerTest, TheScreenIsCreatedAtNormalSpeed) {
    for (float scale : {0.0f, 0.2f, 1.0f}) {
        SetUp();
        engine::Time::SetTimeScale(scale);  // the mission ended paused or in bullet time
        LoadResults();
        // Checked before any frame has run: the scale is put right during the load itself, so the
        // first frame is already a normal one.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "scale " << scale;
        Frames(1);
        // With a scale of 0.2 left over, this would be a fifth of the frame time, and with 0 the
        // scaled clock would stand still.
        EXPECT_FLOAT_EQ(engine::Time::deltaTime(), kFrame) << "scale " << scale;
    }
}

TEST_F(ResultsControllerTest, PlayOnShowsTheLoadingPanelOfTheNextMissionsWorld) {
    struct Case {
        const char* name;
        int stored;  // "NextMissionNum"; INT_MIN = not stored
        const char* panel;
    };
    // The worlds change between 10 and 11 and between 20 and 21. Absent, 0 and negative numbers
    // fall to world 1, and 31 is held to world 3.
    const std::vector<Case> cases = {
        {"absent", INT_MIN, "1"},   {"0", 0, "1"},           {"negative", -5, "1"},
        {"mission 1", 1, "1"},      {"mission 10", 10, "1"}, {"mission 11", 11, "2"},
        {"mission 20", 20, "2"},    {"mission 21", 21, "3"}, {"mission 30", 30, "3"},
        {"past the last", 31, "3"},
    };
    for (const Case& c : cases) {
        SetUp();
        // INT_MIN stands for "not stored" here and is the default of the read at the end as well,
        // so one comparison covers both an unchanged and a still absent value.
        if (c.stored != INT_MIN) Prefs::SetInt("NextMissionNum", c.stored);
        BootAdController();
        LoadResults();
        Frames(1);
        // Every world panel up beforehand: play on leaves only the chosen one.
        for (auto& p : loading) p->SetActive(true);
        // Counted after the entry's own request, so that the one more below belongs to the press.
        const int before = AdvertRequests();
        manager->RestartGame();
        EXPECT_EQ(AdvertRequests(), before + 1) << c.name;
        EXPECT_EQ(ShownLoadingPanels(), c.panel) << c.name;
        EXPECT_EQ(Prefs::GetInt("NextMissionNum", INT_MIN), c.stored) << c.name;
    }
}

TEST_F(ResultsControllerTest, PressingPlayOnAgainAsksAgainAndKeepsTheStartedLoaderRunning) {
    // Mission 14 is in world 2, whose panel is at index 1 of `loading`.
    Prefs::SetInt("NextMissionNum", 14);
    BootAdController();
    LoadResults();
    Frames(1);
    const int before = AdvertRequests();
    manager->RestartGame();
    Frames(5);
    auto* loader = loading[1]->GetComponent<FakeLoader>();
    // The five frames have let the loader start. Its frame count is taken now so that the second
    // press can be shown not to stop it.
    ASSERT_EQ(loader->starts, 1);
    const int ran = loader->framesRun;
    manager->RestartGame();
    Frames(5);
    EXPECT_EQ(AdvertRequests(), before + 2);
    EXPECT_EQ(ShownLoadingPanels(), "2");
    // Hiding the other panels must skip the chosen one. Switching it off and on again would look
    // the same on the screen, but would disable the loader that is already running on it.
    EXPECT_EQ(loader->disabled, 0) << "the chosen panel is not hidden under its loader";
    EXPECT_GT(loader->framesRun, ran) << "the loader goes on";
}

TEST_F(ResultsControllerTest, MainMenuAsksForAnAdvertEachTimeAndShowsTheMenuPanel) {
    BootAdController();
    LoadResults();
    Frames(1);
    const int before = AdvertRequests();
    manager->BackToMainMenu();
    EXPECT_EQ(AdvertRequests(), before + 1);
    EXPECT_EQ(ShownLoadingPanels(), "menu");
    // The menu panel is already up at the second press, which still has to ask for an advert of
    // its own.
    Frames(3);
    manager->BackToMainMenu();
    EXPECT_EQ(AdvertRequests(), before + 2);
    EXPECT_EQ(ShownLoadingPanels(), "menu");
}

TEST_F(ResultsControllerTest, RateRecordsTheRatingOpensTheStorePageAndHidesThePanel) {
    LoadResults({.rateUsShownInScene = true});
    Frames(1);
    ASSERT_TRUE(rateUs->activeSelf());
    manager->RateUs();
    EXPECT_EQ(Prefs::GetString("RateUs", ""), "true");
    EXPECT_EQ(Prefs::GetString("isRateUsShowing", ""), "false");
    // Compares the whole list, so a page opened twice fails too.
    EXPECT_EQ(LinkOpener::Opened(), std::vector<std::string>{kStorePage});
    EXPECT_FALSE(rateUs->activeSelf());
}

TEST_F(ResultsControllerTest, TheLinkActionsOpenTheirPagesAndChangeNoProgress) {
    struct Case {
        const char* name;
        // A pointer to the member function lets one loop run both actions under the same checks.
        void (FinalSceneButtonManager::*action)();
        const char* page;
    };
    const std::vector<Case> cases = {
        {"free gun", &FinalSceneButtonManager::UnlockFreeGun, kStorePage},
        {"social page", &FinalSceneButtonManager::facebookLink, kSocialPage},
    };
    for (const Case& c : cases) {
        SetUp();
        Prefs::SetInt("DeerTotalcoin", 40);
        LoadResults({.rateUsShownInScene = true});
        Frames(1);
        // Taken after the first frame, because the entry itself writes progress, such as the count
        // of results screens. It is a copy, so the action cannot change it along with the store.
        const auto before = Prefs::Store().Entries();
        (manager.get()->*c.action)();
        EXPECT_EQ(Prefs::Store().Entries(), before) << c.name;
        EXPECT_EQ(LinkOpener::Opened(), std::vector<std::string>{c.page}) << c.name;
        EXPECT_TRUE(rateUs->activeSelf()) << c.name;
        EXPECT_EQ(ShownLoadingPanels(), "") << c.name;
    }
}

TEST_F(ResultsControllerTest, TheButtonsRunTheirActionsOnceTheEntranceShowsThem) {
    Prefs::SetInt("DidUserWin", 1);
    Prefs::SetInt("NextMissionNum", 11);  // mission 10 was just won
    LoadResults();
    Frames(1);
    EXPECT_FALSE(ButtonOf("Next")->Press()) << "not shown yet";
    // The last of the buttons, "Fb", is up by 1.55 seconds, so at 1.6 all of those pressed below
    // can be.
    RunTo(1.6);
    ASSERT_TRUE(ButtonOf("Next")->Press());
    EXPECT_EQ(ShownLoadingPanels(), "2");
    ASSERT_TRUE(ButtonOf("Fb")->Press());
    ASSERT_TRUE(ButtonOf("Freecoin")->Press());
    ASSERT_TRUE(ButtonOf("Rate")->Press());
    // The order is that of the presses: the social page first, then the store page twice, for the
    // free gun and for the rating.
    EXPECT_EQ(LinkOpener::Opened(),
              (std::vector<std::string>{kSocialPage, kStorePage, kStorePage}));
    ASSERT_TRUE(ButtonOf("Menu")->Press());
    // The menu action does not hide the panel of world 2 that play on has put up.
    EXPECT_EQ(ShownLoadingPanels(), "2 menu");
}

// The stored count goes up by one on entry, and at five or more it returns to 0 and the reminder
// shows: 4 becomes 5, which is stored as 0. Once "RateUs" is exactly "true" the count is left as
// it is, even at 7.
TEST_F(ResultsControllerTest, EveryFifthUnratedResultsScreenShowsTheRateUsReminder) {
    struct Case {
        const char* name;
        const char* rated;  // "RateUs"; nullptr = not stored
        int storedCount;    // "GameOverCounter"; INT_MIN = not stored
        int countAfter;
        const char* showingAfter;  // "isRateUsShowing"; "" = not written
        bool panelShown;
    };
    // INT_MAX has to give 0 like any other large count, although adding one to it would overflow
    // an int. A negative count is taken as none, so -3 ends at 1 and not at -2.
    const std::vector<Case> cases = {
        {"first screen", nullptr, INT_MIN, 1, "", false},
        {"third screen", nullptr, 2, 3, "", false},
        {"fifth screen", nullptr, 4, 0, "true", true},
        {"a count already past five", nullptr, 9, 0, "true", true},
        {"a huge count", nullptr, INT_MAX, 0, "true", true},
        {"a negative count starts again", nullptr, -3, 1, "", false},
        {"a rating other than true is not a rating", "TRUE", 4, 0, "true", true},
        {"rated", "true", 4, 4, "", false},
        {"rated, count past five", "true", 7, 7, "", false},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.rated) Prefs::SetString("RateUs", c.rated);
        if (c.storedCount != INT_MIN) Prefs::SetInt("GameOverCounter", c.storedCount);
        LoadResults();
        Frames(1);
        EXPECT_EQ(Prefs::GetInt("GameOverCounter", INT_MIN), c.countAfter) << c.name;
        // The flag is written only when the reminder comes up; the empty default shows that it was
        // left alone otherwise.
        EXPECT_EQ(Prefs::GetString("isRateUsShowing", ""), c.showingAfter) << c.name;
        EXPECT_EQ(rateUs->activeSelf(), c.panelShown) << c.name;
    }

    // Five screens in a row on a fresh install: only the fifth reminds.
    SetUp();
    // There is no SetUp inside the loop, so the count carries over from screen to screen: 1, 2, 3,
    // 4, then 0 with the reminder, then 1 without it.
    for (int screen = 1; screen <= 6; ++screen) {
        LoadResults();
        Frames(1);
        EXPECT_EQ(rateUs->activeSelf(), screen == 5) << "screen " << screen;
    }
}

}  // namespace
}  // namespace hud_test
