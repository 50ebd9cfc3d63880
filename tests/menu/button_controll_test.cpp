// The menu controller: coin purchases and their prices, slow motion, the hunt action, rating,
// the rate-us prompt and the volume slider.
#include "menu/button_controll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"

namespace {

using engine::GameObject;
using menu_test::MenuTest;
using progress::Prefs;

// Counts how often its object was hidden.
class HideProbe : public engine::Component {
public:
    // Stays at 0 for an object that was hidden before the probe was added and is only shown
    // afterwards.
    int hidden = 0;
    void OnDisable() override { ++hidden; }
};

// Fixture that gives each test a fresh controller on top of the menu fixture. The tests put the
// starting state into Prefs, call a handler as a button would, and read back keys, panels, log
// lines and opened links.
class ButtonControllTest : public MenuTest {
protected:
    // The base comes first because the controller is made in the scene it prepares. Table tests
    // call this again for each case, so the controller must be configured after SetUp(), not
    // before the loop.
    void SetUp() override {
        MenuTest::SetUp();
        controller = Make<ButtonControll>("Controller");
    }
    // Replaced by each SetUp(). A pointer kept from an earlier case must not be used.
    ButtonControll* controller = nullptr;
};

TEST_F(ButtonControllTest, CoinPurchasesTakeTheirPriceAtOrAboveItAndNothingBelow) {
    using Purchase = void (ButtonControll::*)();
    // Ties each handler to the key it sets and to its price. The member function pointer lets one
    // loop drive them all.
    struct Item {
        const char* name;
        Purchase buy;
        const char* key;
        int price;
    };
    const std::vector<Item> items = {
        {"rifle", &ButtonControll::PurchaseGun1ByCoinsPackOne, "GunOneBuyed", 300},
        {"dragnov", &ButtonControll::PurchaseGun2ByCoinsPackTwo, "GunTwoBuyed", 600},
        {"hawk", &ButtonControll::PurchaseGun3ByCoinsPackThree, "GunThreeBuyed", 1000},
        {"mk14", &ButtonControll::PurchaseGun4ByCoinsPackFour, "GunFourBuyed", 1400},
        {"mini gun", &ButtonControll::PurchaseGun5ByCoinsPackFive, "GunFiveBuyed", 1800},
        {"all guns", &ButtonControll::PurchaseAllGunsByCoins, "allgun", 6000},
        {"no ads", &ButtonControll::RemoveadsByCoins, "noads", 700},
    };
    for (const Item& item : items) {
        // The offsets are one coin short, the exact price, one over and well over. For the rifle
        // at 300 that means balances of 299, 300, 301 and 550: the first is kept, the others leave
        // 0, 1 and 250.
        for (int offset : {-1, 0, 1, 250}) {
            SetUp();
            const int balance = item.price + offset;
            Prefs::SetInt("DeerTotalcoin", balance);
            Call(controller, item.buy);
            // Since the balance is price + offset, the offset is also the change left after a
            // purchase.
            const bool bought = offset >= 0;
            const std::string what = std::string(item.name) + " with " + std::to_string(balance);
            EXPECT_EQ(Str(item.key), bought ? "true" : "<none>") << what;
            EXPECT_EQ(Int("DeerTotalcoin"), bought ? offset : balance) << what;
        }
    }
}

TEST_F(ButtonControllTest, BuyingWhatIsOwnedTakesNothingAndOneBalanceBuysOnlyWhatItPays) {
    Prefs::SetInt("DeerTotalcoin", 1800);
    controller->PurchaseGun5ByCoinsPackFive();
    EXPECT_EQ(Int("DeerTotalcoin"), 0);
    Prefs::SetInt("DeerTotalcoin", 500);
    controller->PurchaseGun5ByCoinsPackFive();
    EXPECT_EQ(Int("DeerTotalcoin"), 500) << "owned: nothing taken";
    // The refused 600 purchase must leave the 500 coins whole, as the next one takes its 300 from
    // them and leaves 200.
    controller->PurchaseGun2ByCoinsPackTwo();
    EXPECT_EQ(Str("GunTwoBuyed"), "<none>") << "500 does not pay 600";
    controller->PurchaseGun1ByCoinsPackOne();
    EXPECT_EQ(Str("GunOneBuyed"), "true");
    EXPECT_EQ(Int("DeerTotalcoin"), 200);
    Prefs::SetString("noads", "true");
    controller->RemoveadsByCoins();
    EXPECT_EQ(Int("DeerTotalcoin"), 200) << "an owned flag is not bought again";
}

// The bundle sets the five single gun keys as well as its own, so a check of one gun's key also
// finds it owned after the bundle was bought.
TEST_F(ButtonControllTest, TheAllGunsPurchaseOwnsEveryGun) {
    Prefs::SetInt("DeerTotalcoin", 6000);
    controller->PurchaseAllGunsByCoins();
    for (const char* key :
         {"GunOneBuyed", "GunTwoBuyed", "GunThreeBuyed", "GunFourBuyed", "GunFiveBuyed", "allgun"})
        EXPECT_EQ(Str(key), "true") << key;
    EXPECT_EQ(Int("DeerTotalcoin"), 0);
}

// The 700 belongs to the text and is not the price. With 700 coins the line is written but nothing
// is bought, because the hawk costs 1000. The line therefore says nothing about success.
TEST_F(ButtonControllTest, TheHawkPurchaseLogsItsTextWhateverTheBalance) {
    for (int balance : {0, 700, 1000}) {
        SetUp();
        Prefs::SetInt("DeerTotalcoin", balance);
        controller->PurchaseGun3ByCoinsPackThree();
        EXPECT_TRUE(engine::Log::Contains("Gun 3 Purchased by coins 700")) << balance;
        EXPECT_EQ(Str("GunThreeBuyed"), balance >= 1000 ? "true" : "<none>") << balance;
    }
}

// A purchase adds to the charges already held: 250 coins and 3 charges become 150 coins and 8
// charges. A refusal changes neither number, shows the panel and logs the reason.
TEST_F(ButtonControllTest, SlowMotionSpendsAHundredForFiveChargesOrShowsThePanel) {
    struct Case {
        int balance, charges;
        bool bought;
    };
    // 99 and 100 lie on either side of the price. The negative balance must be refused and stay at
    // -100.
    for (auto [balance, charges, bought] :
         {Case{99, 2, false}, Case{100, 0, true}, Case{250, 3, true}, Case{-100, 0, false}}) {
        SetUp();
        GameObject* panel = Hidden("YouDontHaveCoins");
        controller->YouDontHaveCoins = panel;
        Prefs::SetInt("DeerTotalcoin", balance);
        Prefs::SetInt("slowspeed", charges);
        controller->BuySlowMo();
        EXPECT_EQ(Int("DeerTotalcoin"), bought ? balance - 100 : balance) << balance;
        EXPECT_EQ(Int("slowspeed"), bought ? charges + 5 : charges) << balance;
        EXPECT_EQ(panel->activeSelf(), !bought) << balance;
        EXPECT_EQ(engine::Log::Contains("you dont have enough coins"), !bought) << balance;
        // A successful purchase also logs the balance that is left, for instance 150 after
        // starting with 250.
        if (bought) {
            EXPECT_TRUE(engine::Log::Contains(std::to_string(balance - 100))) << balance;
        }
    }
}

// The first press empties the balance, so the second takes the refusal path. That the charges stay
// at 5 shows it gave nothing away.
TEST_F(ButtonControllTest, AHundredCoinsBuySlowMotionOnce) {
    GameObject* panel = Hidden("YouDontHaveCoins");
    controller->YouDontHaveCoins = panel;
    Prefs::SetInt("DeerTotalcoin", 100);
    controller->BuySlowMo();
    EXPECT_FALSE(panel->activeSelf());
    controller->BuySlowMo();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Int("slowspeed"), 5);
    EXPECT_EQ(Int("DeerTotalcoin"), 0);
}

// Worlds hold ten missions each: up to 10 is world 1, 11 to 20 is world 2 and 21 upward is world
// 3. Numbers off either end fall to the nearest world, so -5 loads world 1 and 31 loads world 3.
TEST_F(ButtonControllTest, HuntShowsTheLoadingPanelOfTheChosenMissionsWorld) {
    struct Case {
        const char* stored;  // "" leaves the key absent
        int world;
    };
    for (auto [stored, world] : {Case{"", 1}, Case{"0", 1}, Case{"10", 1}, Case{"11", 2},
                                 Case{"20", 2}, Case{"21", 3}, Case{"31", 3}, Case{"-5", 1}}) {
        SetUp();
        GameObject* panels[] = {Hidden("P1"), Hidden("P2"), Hidden("P3")};
        controller->Loading_Panel1 = panels[0];
        controller->Loading_Panel2 = panels[1];
        controller->Loading_Panel3 = panels[2];
        if (*stored) Prefs::SetInt("NextMissionNum", std::stoi(stored));
        controller->OnPlay();
        // All three panels are checked, so a second one showing beside the right one fails too.
        for (int w = 1; w <= 3; ++w)
            EXPECT_EQ(panels[w - 1]->activeSelf(), w == world)
                << "mission " << stored << " panel " << w;
    }
}

// A second press must not hide the panel whose loader already runs: a hidden loader stops and
// would never start again, leaving the player on a frozen loading screen.
TEST_F(ButtonControllTest, ASecondHuntPressLeavesTheRunningLoadingPanelAlone) {
    GameObject* panels[] = {Hidden("P1"), Hidden("P2"), Hidden("P3")};
    // activeSelf() at the end cannot reveal a panel that was switched off and on again. The probe
    // on the world 2 panel, which mission 15 selects, counts each time it is disabled.
    auto* probe = panels[1]->AddComponent<HideProbe>();
    controller->Loading_Panel1 = panels[0];
    controller->Loading_Panel2 = panels[1];
    controller->Loading_Panel3 = panels[2];
    Prefs::SetInt("NextMissionNum", 15);
    controller->OnPlay();
    controller->OnPlay();
    EXPECT_TRUE(panels[1]->activeSelf());
    EXPECT_EQ(probe->hidden, 0);
}

// Both handlers open the rating page and clear isRateUsShowing. SetRateUs also stores "true" and
// hides the prompt, while RateUs stores "false", even over an earlier "true", and leaves the
// prompt showing.
TEST_F(ButtonControllTest, TheTwoRateHandlersEndDifferently) {
    struct Case {
        const char* name;
        void (ButtonControll::*rate)();
        const char* before;
        const char* after;
        bool promptHidden;
    };
    for (auto [name, rate, before, after, hidden] :
         {Case{"SetRateUs", &ButtonControll::SetRateUs, "false", "true", true},
          Case{"RateUs unrated", &ButtonControll::RateUs, "false", "false", false},
          Case{"RateUs rated", &ButtonControll::RateUs, "true", "false", false}}) {
        SetUp();
        // Created visible, so that hiding it can be seen.
        GameObject* prompt = engine::GameObject::Create("Prompt");
        controller->MainMenuRateUsPanel = prompt;
        controller->RateUSURL = "https://deerhunt.example/rate";
        Prefs::SetString("RateUs", before);
        Call(controller, rate);
        EXPECT_EQ(Str("RateUs"), after) << name;
        EXPECT_EQ(Str("isRateUsShowing"), "false") << name;
        EXPECT_EQ(prompt->activeSelf(), !hidden) << name;
        // Comparing the whole list also proves that the page was opened once and that no other
        // link was.
        EXPECT_EQ(engine::LinkOpener::Opened(),
                  std::vector<std::string>{"https://deerhunt.example/rate"})
            << name;
    }
}

TEST_F(ButtonControllTest, StoreAndMoreGamesOpenTheirPagesAndChangeNoKey) {
    controller->storePageURL = "https://deerhunt.example/store";
    controller->moreGamesURL = "https://deerhunt.example/games";
    controller->MenuRateUs();
    controller->OnMoreGames();
    // Adds no link to the list checked below; its trace is the log line.
    controller->OnLeaderBoard();
    EXPECT_EQ(engine::LinkOpener::Opened(),
              (std::vector<std::string>{"https://deerhunt.example/store",
                                        "https://deerhunt.example/games"}));
    EXPECT_TRUE(progress::Prefs::Store().Entries().empty());
    EXPECT_TRUE(engine::Log::Contains("OnLeaderBoard"));
}

// The visits count 0, 1, 2, and the prompt comes on the third, which sets the count back to 0. A
// rated player's count stands still at 2. A count of -40 is treated as a first visit and becomes
// 1, while 900 is past the limit, so it shows the prompt and restarts.
TEST_F(ButtonControllTest, TheFirstFrameLogsTheBalanceAndShowsThePromptOnEveryThirdVisit) {
    struct Case {
        const char* name;
        const char* rated;
        int count;
        bool shown;
        int countAfter;
    };
    for (auto [name, rated, count, shown, after] :
         {Case{"first visit", "", 0, false, 1}, Case{"second visit", "", 1, false, 2},
          Case{"third visit", "", 2, true, 0}, Case{"rated", "true", 2, false, 2},
          Case{"damaged count", "", -40, false, 1}, Case{"huge count", "", 900, true, 0}}) {
        SetUp();
        Prefs::SetInt("DeerTotalcoin", 1250);
        if (*rated) Prefs::SetString("RateUs", rated);
        Prefs::SetInt("MainMenuCount", count);
        controller->MainMenuRateUsPanel = Hidden("Prompt");
        // The controller does this work in its first frame, so the keys and the panel must be in
        // place before it.
        Frames(1);
        EXPECT_TRUE(engine::Log::Contains("1250")) << name;
        EXPECT_EQ(controller->MainMenuRateUsPanel->activeSelf(), shown) << name;
        EXPECT_EQ(Int("MainMenuCount"), after) << name;
        // The key is written only when the prompt appears; on other visits it stays absent.
        EXPECT_EQ(Str("isRateUsShowing"), shown ? "true" : "<none>") << name;
    }
}

TEST_F(ButtonControllTest, TheVolumeButtonOpensClosesAndOpensTheSlider) {
    auto* animation = Make<engine::Animation>("Animator");
    // The clip names must match the strings the controller plays, spelling included.
    animation->AddClip("openslider", 0.3f, false);
    animation->AddClip("closedlider", 0.3f, false);
    controller->playbtnanimation = animation;
    const std::vector<std::string> expected = {"openslider", "closedlider", "openslider"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        controller->playvolumeanimation();
        EXPECT_EQ(animation->current(), expected[i]) << "press " << i + 1;
        // openanimation is true after presses 1 and 3 and false after press 2, so it tells which
        // clip ran last and with that which one comes next.
        EXPECT_EQ(controller->openanimation, i % 2 == 0) << "press " << i + 1;
    }
}

TEST_F(ButtonControllTest, TheSliderSetsEverySpeakersVolume) {
    auto* a = Make<engine::AudioSource>("A");
    auto* b = Make<engine::AudioSource>("B");
    controller->OnVolumeChnage(0.5f);  // no speakers: nothing happens
    EXPECT_EQ(a->volume, 1);
    controller->speakers = {a, b};
    controller->OnVolumeChnage(0.25f);
    // Exact comparison is fine here, as 0.25 and 0.75 have exact float values.
    EXPECT_EQ(a->volume, 0.25f);
    EXPECT_EQ(b->volume, 0.25f);
    // A frame passes after the destroy request so that the speaker is really gone when the slider
    // moves. The list still holds its entry, which the loop over the speakers has to step over.
    engine::Destroy(&b->gameObject());
    Frames(1);
    controller->OnVolumeChnage(0.75f);  // a speaker gone with its object is skipped
    EXPECT_EQ(a->volume, 0.75f);
}

}  // namespace
