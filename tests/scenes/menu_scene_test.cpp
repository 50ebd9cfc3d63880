// The main menu as the game builds it: what each screen shows and where, what covers what, and
// the road from a world entry through the gun panel into the mission's world.
#include "scenes/menu_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/button_controll.h"
#include "menu/switch_server.h"
#include "menu_screen.h"
#include "platform/engine/audio.h"
#include "platform/engine/link_opener.h"

namespace scenes_test {
namespace {

using progress::Prefs;

// Every path here has to lead to a pressable button with a caption. The list is also compared
// pairwise for overlap, so a new entry must fit beside the others where it is drawn.
const std::vector<std::string> kMainScreen = {
    "Menu/BigBuckWorld", "Menu/RedStagWorld", "Menu/ReinDeerWorld", "Menu/Armoury",
    "Menu/SlowMotion",   "Menu/Volume",       "Menu/RateUs",        "Menu/StorePage",
    "Menu/MoreGames",    "Menu/Leaderboard",  "Menu/Share"};

// Joins the panel path with six gun names and then five other buttons, eleven paths in all.
// HuntDragnov is left out on purpose: a hunt button cannot be pressed before its gun is bought, as
// the purchase test below shows, so it would fail the reachability check on a fresh install.
std::vector<std::string> StoreButtons() {
    std::vector<std::string> out;
    for (const char* gun : {"DefaultGun", "Rifle", "Dragnov", "Hawk", "Mk14", "MiniGun"})
        out.push_back(std::string("Menu/Storepanel/") + gun);
    for (const char* b : {"HuntDefaultGun", "AllGuns", "NoAds", "SlowMotion", "Back"})
        out.push_back(std::string("Menu/Storepanel/") + b);
    return out;
}

// Compares the reason text with an empty string rather than testing a bool, so a failure prints
// what is wrong with the path or what covers it. The paths must all name existing buttons, because
// Overlaps reads their rects directly.
void ExpectReachable(const std::vector<std::string>& paths, const char* screen) {
    for (const std::string& p : paths) EXPECT_EQ(MenuSceneTest::Unreachable(p), "") << screen;
    EXPECT_EQ(MenuSceneTest::Overlaps(paths), std::vector<std::string>{}) << screen;
}

TEST_F(MenuSceneTest, TheMainScreenShowsItsCaptionedButtonsWhereTheyAreDrawn) {
    Prefs::SetInt("DeerTotalcoin", 1250);
    // The coins are stored before the load, so the label is already right on the first look at the
    // screen.
    Load(scenes::kMenuIndex);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainMenu");
    ExpectReachable(kMainScreen, "main screen");
    // The caption is read from the Text on the button's own object, not from a child.
    for (const std::string& p : kMainScreen) EXPECT_NE(TextAt(p), "") << p;
    EXPECT_EQ(TextAt("Menu/Coins Label"), "Coins: 1250");
    EXPECT_FALSE(Shown("Menu/RedStagWorld/RedStagLock")) << "worlds 2 and 3 are open";
    EXPECT_FALSE(Shown("Menu/ReinDeerWorld/ReinDeerLock"));
    // Shown is false for a missing object as well as for a hidden one, so a renamed panel needs
    // its path changed here too.
    EXPECT_FALSE(Shown("Menu/Storepanel"));
    EXPECT_FALSE(Shown("Menu/RateUsPanel")) << "a fresh install has the offer off";
}

// Walks down three screens without reloading. At each step it checks that the new screen can be
// used and that nothing of the screen before can still be clicked through it.
TEST_F(MenuSceneTest, EachScreenIsReachableAndCoversTheOneBelow) {
    Load(scenes::kMenuIndex);
    Frames(1);
    // One step of the walk. The row order matters: `open` is clicked on the screen the row before
    // has reached, starting from the main screen.
    struct Screen {
        const char* name;
        std::string open;  // button clicked to reach it
        std::vector<std::string> buttons;
        std::string shown;
    };
    // Mission11 stands here for the panel's missions because the next step clicks it to reach the
    // gun panel.
    std::vector<std::string> world2 = {"Menu/LevelSelect/redDeerLevelPanel/Mission11",
                                       "Menu/LevelSelect/redDeerLevelPanel/Back"};
    const std::vector<Screen> screens = {
        {"world 2", "Menu/RedStagWorld", world2, "Menu/LevelSelect/redDeerLevelPanel"},
        {"gun panel", "Menu/LevelSelect/redDeerLevelPanel/Mission11", StoreButtons(),
         "Menu/Storepanel"},
        {"dragnov popup",
         "Menu/Storepanel/Dragnov",
         {"Menu/Storepanel/DragnovPopup/Buy", "Menu/Storepanel/DragnovPopup/Close"},
         "Menu/Storepanel/DragnovPopup"},
    };
    // Holds the buttons of the screen that was just left, beginning with the main screen.
    std::vector<std::string> below = kMainScreen;
    for (const Screen& s : screens) {
        ASSERT_NE(ClickAt(s.open), nullptr) << s.name;
        Frames(1);
        ASSERT_TRUE(Shown(s.shown)) << s.name;
        ExpectReachable(s.buttons, s.name);
        for (const std::string& p : below) {
            // A button that no longer takes a press needs no cover. One that still does must have
            // something else on top at its centre, or a click meant for the new screen would land
            // on the old one.
            if (ButtonOf(p)->pressable()) {
                EXPECT_NE(Unreachable(p), "") << p << " shows through " << s.name;
            }
        }
        // The list is replaced, not extended, so the next step looks at the screen directly before
        // it and no further down.
        below = s.buttons;
    }
    // Closing the popup and going back shows the screens below again.
    ASSERT_NE(ClickAt("Menu/Storepanel/DragnovPopup/Close"), nullptr);
    ExpectReachable(StoreButtons(), "gun panel again");
    // Back leads to the main screen, not to the world 2 panel from which the gun panel was opened.
    ASSERT_NE(ClickAt("Menu/Storepanel/Back"), nullptr);
    ExpectReachable(kMainScreen, "main screen again");
}

TEST_F(MenuSceneTest, AMissionOfWorldTwoIsHuntedWithABoughtGun) {
    // With 4 stored, Mission15, the fifth counting from Mission11, can be clicked below.
    Prefs::SetInt("redstagworldcompleted", 4);
    Load(scenes::kMenuIndex);
    Frames(1);
    // The balance changes after the menu is loaded, so the purchase has to work from the stored
    // value and not from one read at the start.
    Prefs::SetInt("DeerTotalcoin", 1000);
    ASSERT_NE(ClickAt("Menu/RedStagWorld"), nullptr);
    ASSERT_NE(ClickAt("Menu/LevelSelect/redDeerLevelPanel/Mission15"), nullptr);
    EXPECT_EQ(Prefs::GetInt("NextMissionNum"), 15);
    EXPECT_FALSE(Shown("Menu/LevelSelect"));
    ASSERT_TRUE(Shown("Menu/Storepanel"));
    EXPECT_EQ(TextAt("Menu/Storepanel/Dragnov/Status"), "600 coins");
    EXPECT_EQ(TextAt("Menu/Storepanel/DefaultGun/Status"), "OWNED");
    EXPECT_FALSE(ButtonOf("Menu/Storepanel/HuntDragnov")->pressable());

    ASSERT_NE(ClickAt("Menu/Storepanel/Dragnov"), nullptr);
    ASSERT_TRUE(Shown("Menu/Storepanel/DragnovPopup"));
    ASSERT_NE(ClickAt("Menu/Storepanel/DragnovPopup/Buy"), nullptr);
    // The two keys number the same gun differently. The Dragnov is third in the gun list, index 2:
    // the bought key counts from zero at the default gun and says Two, the select key counts from
    // one and says Three.
    EXPECT_EQ(Prefs::GetString("GunTwoBuyed"), "true");
    // 1000 coins less the price of 600 leave 400.
    EXPECT_EQ(Prefs::GetInt("DeerTotalcoin"), 400);
    EXPECT_EQ(Prefs::GetString("GunSelectThree"), "true");
    EXPECT_FALSE(Shown("Menu/Storepanel/DragnovPopup"));
    EXPECT_EQ(TextAt("Menu/Storepanel/Dragnov/Status"), "OWNED");
    // The balance is drawn in the gun panel and on the main screen, and the purchase has to
    // refresh both.
    EXPECT_EQ(TextAt("Menu/Storepanel/Cointext"), "400");
    EXPECT_EQ(TextAt("Menu/Coins Label"), "Coins: 400");

    // The purchase turned this button on. It must also be clear of the closed popup before it is
    // clicked.
    ASSERT_EQ(Unreachable("Menu/Storepanel/HuntDragnov"), "");
    ASSERT_NE(ClickAt("Menu/Storepanel/HuntDragnov"), nullptr);
    EXPECT_EQ(engine::Audio::CountPlayed("shoot_playSound"), 1);
    ASSERT_TRUE(Shown("Menu/Loading_Panel2"));
    EXPECT_NE(Unreachable("Menu/Storepanel/Back"), "") << "the loading panel covers the menu";
    // The two waits close in on a loading time of ten seconds: after 9.9 s the menu is still
    // active, and after 10.4 s the world is. Changing the delay means changing both.
    Seconds(9.9f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, scenes::kMenuIndex);
    Seconds(0.5f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "red stag");
}

TEST_F(MenuSceneTest, TooFewCoinsForSlowMotionShowThePanelOverEverything) {
    Load(scenes::kMenuIndex);
    Frames(1);
    // One coin short of the price of 100. The later try has exactly 100, which is enough and
    // leaves 0, so the two cases mark both sides of the limit.
    Prefs::SetInt("DeerTotalcoin", 99);
    ASSERT_NE(ClickAt("Menu/Armoury"), nullptr);
    ASSERT_NE(ClickAt("Menu/Storepanel/SlowMotion"), nullptr);
    ASSERT_TRUE(Shown("Menu/YouDontHaveCoins"));
    // The panel has to cover the very button that opened it, so a second click cannot get through
    // before Ok.
    EXPECT_NE(Unreachable("Menu/Storepanel/SlowMotion"), "");
    ASSERT_NE(ClickAt("Menu/YouDontHaveCoins/Ok"), nullptr);
    EXPECT_FALSE(Shown("Menu/YouDontHaveCoins"));
    // No reload follows, so the click must look up the balance at the moment it is made.
    Prefs::SetInt("DeerTotalcoin", 100);
    ASSERT_NE(ClickAt("Menu/Storepanel/SlowMotion"), nullptr);
    EXPECT_EQ(Prefs::GetInt("slowspeed"), 5);
    EXPECT_EQ(TextAt("Menu/Storepanel/Cointext"), "0");
}

TEST_F(MenuSceneTest, TheVolumeButtonOpensTheMasterVolumeSliderAndTheMusicChoice) {
    Load(scenes::kMenuIndex);
    Frames(1);
    ASSERT_NE(ClickAt("Menu/Volume"), nullptr);
    Frames(2);
    ASSERT_TRUE(Shown("Menu/VolumePanel/VolumeSlider"));
    // Volume must stay clear while its panel is open, because the same button closes the panel at
    // the end of this test. Rate us stays usable beside it.
    ExpectReachable(
        {"Menu/VolumePanel/MusicOn", "Menu/VolumePanel/MusicOff", "Menu/Volume", "Menu/RateUs"},
        "volume open");
    // The slider sets the speakers and is kept as the master volume.
    At("Menu/VolumePanel/VolumeSlider")->GetComponent<engine::Slider>()->SetValue(0.3f);
    // The slider value reaches both sources unchanged, so an exact comparison holds. The
    // preference keeps it as a whole percentage, 0.3 as 30.
    EXPECT_EQ(At("Menu/Music")->GetComponent<engine::AudioSource>()->volume, 0.3f);
    EXPECT_EQ(At("Menu/MenuSounds")->GetComponent<engine::AudioSource>()->volume, 0.3f);
    EXPECT_EQ(Prefs::GetInt("SettingsMasterVolume"), 30);

    // The music choice in force is the one shown chosen.
    EXPECT_TRUE(Shown("Menu/VolumePanel/MusicOn/Chosen"));
    EXPECT_FALSE(Shown("Menu/VolumePanel/MusicOff/Chosen"));
    ASSERT_NE(ClickAt("Menu/VolumePanel/MusicOff"), nullptr);
    // A frame runs before the result is read, so the choice may take effect in an update and not
    // only within the click.
    Frames(1);
    EXPECT_TRUE(At("Menu/Music")->GetComponent<engine::AudioSource>()->mute);
    EXPECT_FALSE(Shown("Menu/VolumePanel/MusicOn/Chosen"));
    EXPECT_TRUE(Shown("Menu/VolumePanel/MusicOff/Chosen"));
    ASSERT_NE(ClickAt("Menu/VolumePanel/MusicOn"), nullptr);
    Frames(1);
    EXPECT_FALSE(At("Menu/Music")->GetComponent<engine::AudioSource>()->mute);
    EXPECT_TRUE(Shown("Menu/VolumePanel/MusicOn/Chosen"));
    EXPECT_TRUE(engine::Log::Contains("lets play"));

    ASSERT_NE(ClickAt("Menu/Volume"), nullptr);
    // The panel is given half a second to go, so closing need not be instant.
    Seconds(0.5f);
    EXPECT_FALSE(Shown("Menu/VolumePanel"));
}

TEST_F(MenuSceneTest, TheRewardOfferComesFromTheSwitchDocument) {
    menu_test::SwitchServer server;
    server.SetBody("the rate offer is true today");
    // The address must be in place before the load, since the menu asks for the document as it
    // comes up.
    menu::CurrentSettings().rateDocUrl = server.Url("/switch");
    Load(scenes::kMenuIndex);
    Frames(1);
    // The request has to be over before the next frame, in which the menu takes up the answer.
    menu_test::SwitchServer::FinishRequests();
    Frames(1);
    // The body is a whole sentence and still switches the offer on, so the document need not be
    // the bare word.
    EXPECT_EQ(Prefs::GetString("canShowRateUs"), "true");
    EXPECT_EQ(Unreachable("Menu/RateUsPanel/RateForRifle"), "");
    EXPECT_NE(Unreachable("Menu/Armoury"), "") << "the reward panel covers the main screen";
    ASSERT_NE(ClickAt("Menu/RateUsPanel/RateForRifle"), nullptr);
    EXPECT_EQ(Prefs::GetString("GunOneBuyed"), "true");
    EXPECT_EQ(Prefs::GetString("RateUs"), "true");
    // This offer opens the other game's page, while the prompt on the third visit opens this
    // game's own. The expected address comes from fresh default settings, not from the ones
    // changed above.
    EXPECT_EQ(engine::LinkOpener::Opened().back(), menu::Settings{}.otherGamePageUrl);
    EXPECT_FALSE(Shown("Menu/RateUsPanel"));
    std::vector<std::string> withBadge = kMainScreen;
    // The badge joins the main screen after the fetch, so it has to fit beside the eleven buttons
    // already there.
    withBadge.push_back("Menu/RateUsForGun");
    ExpectReachable(withBadge, "main screen with the badge");

    // The next menu of the run does not ask again; the rated game hides the hawk offer.
    Load(scenes::kMenuIndex);
    Frames(1);
    // The count is still 1 after a second load, which shows that the menu did not ask again.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_FALSE(Shown("Menu/RateUsPanel"));
    ASSERT_NE(ClickAt("Menu/Armoury"), nullptr);
    EXPECT_FALSE(Shown("Menu/Storepanel/FreeHawkOffer"));
}

TEST_F(MenuSceneTest, TheStoredOfferShowsBothRewardPanelsWithoutAskingAgain) {
    Prefs::SetString("canShowRateUs", "true");
    rateUsToGetRidAds::canDownload() = false;  // a fetch finished earlier in this run
    Load(scenes::kMenuIndex);
    Frames(2);
    ASSERT_TRUE(Shown("Menu/RateUsPanel"));
    EXPECT_FALSE(Shown("Menu/RateUsForGun")) << "only a finished fetch shows the badge";
    ASSERT_NE(ClickAt("Menu/RateUsPanel/Close"), nullptr);
    ASSERT_NE(ClickAt("Menu/Armoury"), nullptr);
    ASSERT_TRUE(Shown("Menu/Storepanel/FreeHawkOffer"));
    std::vector<std::string> store = StoreButtons();
    // The offer adds a twelfth button to the panel, which must not cover the other eleven.
    store.push_back("Menu/Storepanel/FreeHawkOffer/RateForHawk");
    ExpectReachable(store, "gun panel with the hawk offer");
    ASSERT_NE(ClickAt("Menu/Storepanel/FreeHawkOffer/RateForHawk"), nullptr);
    EXPECT_EQ(Prefs::GetString("GunThreeBuyed"), "true");
    EXPECT_EQ(TextAt("Menu/Storepanel/Hawk/Status"), "OWNED");
    EXPECT_FALSE(Shown("Menu/Storepanel/FreeHawkOffer"));
}

TEST_F(MenuSceneTest, TheRateUsPromptComesOnTheThirdVisitAndItsRateButtonRates) {
    // The visits are counted across loads. The prompt must stay away on the first two and come on
    // the third, so nothing may reset the preferences inside the loop.
    for (int visit = 1; visit <= 3; ++visit) {
        Load(scenes::kMenuIndex);
        Frames(1);
        EXPECT_EQ(Shown("Menu/MainMenuRateUsPanel"), visit == 3) << visit;
    }
    EXPECT_NE(Unreachable("Menu/RedStagWorld"), "");
    ASSERT_NE(ClickAt("Menu/MainMenuRateUsPanel/RateNow"), nullptr);
    EXPECT_EQ(Prefs::GetString("RateUs"), "true");
    EXPECT_EQ(engine::LinkOpener::Opened().back(), menu::Settings{}.gamePageUrl);
    ExpectReachable(kMainScreen, "after the prompt");
}

}  // namespace
}  // namespace scenes_test

#include "ads/banner_strip.h"

namespace scenes_test {
namespace {

// Every button of a scene, shown now or not (popups and panels included), by its path.
std::vector<std::string> ButtonsInBannerStrip() {
    std::vector<std::string> out;
    const engine::Rect strip = ads::kBannerStrip;
    // The walk covers the whole widget list and not just what is drawn, so a closed popup is held
    // to the same rule before anyone opens it.
    for (engine::Widget* w : engine::Widget::all()) {
        auto* button = dynamic_cast<engine::Button*>(w);
        if (!button || !button->alive()) continue;
        const engine::Rect& r = button->rect;
        // The comparisons are strict, so a button may touch the strip: one that ends at y 50 does
        // not meet a strip that begins at 50.
        if (r.x < strip.x + strip.width && strip.x < r.x + r.width &&
            r.y < strip.y + strip.height && strip.y < r.y + r.height)
            out.push_back(button->gameObject().Path());
    }
    return out;
}

// Comparing with an empty list, not a count, makes a failure print the paths of the buttons in the
// way.
TEST_F(MenuSceneTest, TheMenuKeepsTheBannerStripFree) {
    Load(scenes::kMenuIndex);
    Frames(1);
    EXPECT_EQ(ButtonsInBannerStrip(), std::vector<std::string>{});
}

}  // namespace
}  // namespace scenes_test
