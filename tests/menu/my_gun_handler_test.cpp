// The armoury: gun selection, the purchase popups and hunt buttons, its coin label and the world
// panels; and the special offer that opens worlds 2 and 3.
#include "menu/my_gun_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menu/menu_fixture.h"
#include "menu/special_offer.h"
#include "platform/engine/ui.h"

namespace {

using engine::GameObject;
using menu_test::MenuTest;
using progress::Prefs;

// These tests call the handler's methods directly, then compare the string flags in the store, the
// popups shown and the hunt buttons enabled. A gun is named by its slot, the index into this
// array, with slot 0 for the default gun; a flag is set only when it reads exactly "true".
// CheckIFGunPurchased takes the same number, while popups and hunt buttons sit one index lower.
// Tests with several cases call SetUp again for each, which replaces both the world and the
// armoury.
const std::array<const char*, 6> kSelectKeys = {"GunSelectOne",  "GunSelectTwo",  "GunSelectThree",
                                                "GunSelectFour", "GunSelectFive", "GunSelectSix"};
// Slot 0 has no entry here, so the list is shifted by one: slot s is owned through entry s - 1.
// Slot 4, for example, is selected by "GunSelectFive" and owned by "GunFourBuyed".
const std::array<const char*, 5> kOwnedKeys = {"GunOneBuyed", "GunTwoBuyed", "GunThreeBuyed",
                                               "GunFourBuyed", "GunFiveBuyed"};

class MyGunHandlerTest : public MenuTest {
protected:
    // The base call comes first because the objects below need the world it creates. Each call
    // points armoury at a new handler, so a pointer kept from before a repeated SetUp must not be
    // used.
    void SetUp() override {
        MenuTest::SetUp();
        armoury = Make<MyGunHandler>("Armoury");
        // Popups start hidden and hunt buttons disabled, so a shown popup or an enabled button
        // afterwards is the handler's work.
        for (int i = 0; i < 6; ++i)
            armoury->gunsPopups.push_back(Hidden(("Popup" + std::to_string(i)).c_str()));
        // Left shown, unlike the six above, so that the owned rifle has something to hide.
        armoury->Gunbuypopup1 = engine::GameObject::Create("Gunbuypopup1");
        for (int i = 0; i < 5; ++i) {
            auto* hunt = engine::GameObject::Create("Hunt" + std::to_string(i))
                             ->AddComponent<engine::Button>();
            hunt->interactable = false;
            armoury->HuntBtns.push_back(hunt);
        }
    }
    // The slot whose select flag reads "true", -1 for none; -2 when several do.
    static int Selected() {
        // A second match turns the result into -2 and further ones keep it there: flags on slots 1
        // and 4 take it from -1 to 1 to -2. An absent key counts as unselected, just like "false".
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (Prefs::GetString(kSelectKeys[i], "") == "true") found = found == -1 ? i : -2;
        return found;
    }
    std::vector<bool> PopupsShown() const {
        std::vector<bool> out;
        for (auto& p : armoury->gunsPopups) out.push_back(p->activeSelf());
        return out;
    }
    std::vector<bool> HuntsEnabled() const {
        std::vector<bool> out;
        for (auto& b : armoury->HuntBtns) out.push_back(b->interactable);
        return out;
    }
    MyGunHandler* armoury = nullptr;
};

TEST_F(MyGunHandlerTest, DirectSelectionsChooseOnlyOwnedGuns) {
    struct Case {
        void (MyGunHandler::*select)();
        int slot;
        const char* log;
    };
    const std::vector<Case> cases = {{&MyGunHandler::SelectRifle, 1, "rifle vich aya  "},
                                     {&MyGunHandler::SelectDragnov, 2, "dragnov"},
                                     {&MyGunHandler::SelectHawk, 3, "haawk"},
                                     {&MyGunHandler::SelectMK14, 4, "mk14"},
                                     {&MyGunHandler::SelectMiniGun, 5, "mini gun"}};
    for (const Case& c : cases) {
        // The empty text leaves the key absent; the other two words check that nothing but an
        // exact "true" grants a gun.
        for (const char* owned : {"true", "", "fasle", "TRUE"}) {
            SetUp();
            Prefs::SetString("GunSelectOne", "true");  // an earlier choice is lost either way
            if (*owned) Prefs::SetString(kOwnedKeys[c.slot - 1], owned);
            Call(armoury, c.select);
            const bool isOwned = std::string(owned) == "true";
            EXPECT_EQ(Selected(), isOwned ? c.slot : -1) << c.log << " owned=" << owned;
            // Selected treats an absent key and "false" alike, so this checks separately that all
            // six keys were written, for an unowned gun too.
            for (const char* key : kSelectKeys) EXPECT_NE(Str(key), "<none>") << key << c.log;
            EXPECT_TRUE(engine::Log::Contains(c.log)) << c.log;
            if (c.slot == 1) {
                // Compares the whole line, because "rifle vich aya  " already contains "rifle" and
                // a search for a part would succeed for an unowned gun as well.
                EXPECT_EQ(LoggedLine("rifle"), isOwned) << owned;
            }
        }
    }
}

TEST_F(MyGunHandlerTest, TheDefaultGunClearsEveryOtherChoice) {
    Prefs::SetString("GunSelectFour", "true");
    armoury->defaultGun();
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(engine::Log::Contains("default gun "));
}

TEST_F(MyGunHandlerTest, PickingACardSelectsAnOwnedGunOrShowsItsPopup) {
    for (int n = 1; n <= 5; ++n) {
        for (bool owned : {true, false}) {
            SetUp();
            if (owned) Prefs::SetString(kOwnedKeys[n - 1], "true");
            armoury->CheckIFGunPurchased(n);
            // Gun n sits at index n - 1 in both lists: gun 4 enables hunt button 3 when owned and
            // shows popup 3 when not.
            std::vector<bool> popups(6, false), hunts(5, false);
            if (owned)
                hunts[n - 1] = true;
            else
                popups[n - 1] = true;
            const std::string what = "gun " + std::to_string(n) + (owned ? " owned" : " unowned");
            EXPECT_EQ(Selected(), owned ? n : -1) << what;
            EXPECT_EQ(PopupsShown(), popups) << what;
            EXPECT_EQ(HuntsEnabled(), hunts) << what;
            if (n == 1) {
                EXPECT_EQ(armoury->Gunbuypopup1->activeSelf(), !owned) << what;
                EXPECT_EQ(engine::Log::Contains("interet HowTo gya"), !owned) << what;
            }
        }
    }
}

TEST_F(MyGunHandlerTest, AnOwnedGunHidesItsShownPopup) {
    armoury->gunsPopups[3]->SetActive(true);
    Prefs::SetString("GunFourBuyed", "true");
    armoury->CheckIFGunPurchased(4);
    EXPECT_FALSE(armoury->gunsPopups[3]->activeSelf());
    // The rifle hides its own popup and leaves popup 0 as it was.
    armoury->gunsPopups[0]->SetActive(true);
    Prefs::SetString("GunOneBuyed", "true");
    armoury->CheckIFGunPurchased(1);
    EXPECT_FALSE(armoury->Gunbuypopup1->activeSelf());
    EXPECT_TRUE(armoury->gunsPopups[0]->activeSelf());
}

TEST_F(MyGunHandlerTest, TheAllGunsCardAndOtherNumbersOnlyClear) {
    for (int n : {6, 0, 7, -1}) {
        SetUp();
        Prefs::SetString("GunSelectSix", "true");
        // Popup 5 starts shown so that card 6 can be seen hiding it; 0, 7 and -1 match no card and
        // must leave it alone.
        armoury->gunsPopups[5]->SetActive(true);
        armoury->CheckIFGunPurchased(n);
        EXPECT_EQ(Selected(), -1) << n;
        for (const char* key : kSelectKeys) EXPECT_EQ(Str(key), "false") << key << " n=" << n;
        EXPECT_EQ(armoury->gunsPopups[5]->activeSelf(), n != 6) << n;
        EXPECT_EQ(HuntsEnabled(), std::vector<bool>(5, false)) << n;
    }
}

TEST_F(MyGunHandlerTest, ClosingThePopupsEnablesTheSelectedHuntOrAll) {
    struct Case {
        const char* name;
        int selected;  // -1: none, 0: the default gun
    };
    for (auto [name, selected] : {Case{"mk14", 4}, Case{"rifle", 1}, Case{"default", 0},
                                  Case{"after an unowned pick", -1}}) {
        SetUp();
        for (auto& p : armoury->gunsPopups) p->SetActive(true);
        if (selected == 0) armoury->defaultGun();
        if (selected > 0) Prefs::SetString(kSelectKeys[selected], "true");
        if (selected < 0) armoury->CheckIFGunPurchased(3);
        armoury->CloseAllPopUps();
        // All six popups were shown and just one gets hidden. Choice 4 hides popup 3 and enables
        // hunt button 3 alone; the default gun or no choice hides popup 5 and enables all five
        // buttons.
        std::vector<bool> popups(6, true), hunts(5, selected <= 0);
        if (selected > 0) {
            popups[selected - 1] = false;
            hunts[selected - 1] = true;
        } else {
            popups[5] = false;
        }
        EXPECT_EQ(PopupsShown(), popups) << name;
        EXPECT_EQ(HuntsEnabled(), hunts) << name;
    }
}

TEST_F(MyGunHandlerTest, TheArmouryLabelShowsTheBareBalance) {
    auto* label = engine::GameObject::Create("Cointext")->AddComponent<engine::Text>();
    armoury->Cointext = label;
    for (auto [balance, text] : {std::pair{0, "0"}, {1250, "1250"}, {-100, "-100"}}) {
        Prefs::SetInt("DeerTotalcoin", balance);
        armoury->usercoin();
        EXPECT_EQ(label->text, text) << balance;
    }
}

TEST_F(MyGunHandlerTest, TheWorldHandlersShowTheirPanelsOnAFirstRun) {
    armoury->redDeerLevelPanel = Hidden("Red");
    armoury->reinDeerLevelPanel = Hidden("Rein");
    armoury->UnlockSecondWorld();
    EXPECT_TRUE(armoury->redDeerLevelPanel->activeSelf());
    EXPECT_FALSE(armoury->reinDeerLevelPanel->activeSelf());
    armoury->UnlockThirdWorld();
    EXPECT_TRUE(armoury->reinDeerLevelPanel->activeSelf());
    EXPECT_TRUE(engine::Log::Contains("third world di value______"));
}

TEST_F(MyGunHandlerTest, MissingSceneSettingsAreLoggedNotFollowed) {
    // Nothing is assigned on this handler, so each call must log the field it lacks and carry on.
    // Picking the unowned gun 2 looks for popup entry 1, and closing the popups with no gun chosen
    // goes through the hunt buttons, entry 0 among them.
    MyGunHandler* bare = Make<MyGunHandler>("Bare");
    bare->CheckIFGunPurchased(2);
    bare->CloseAllPopUps();
    bare->usercoin();
    bare->UnlockSecondWorld();
    EXPECT_TRUE(engine::Log::Contains("MyGunHandler: gunsPopups entry 1 is not set"));
    EXPECT_TRUE(engine::Log::Contains("MyGunHandler: HuntBtns entry 0 is not set"));
    EXPECT_TRUE(engine::Log::Contains("MyGunHandler: Cointext is not set"));
    EXPECT_TRUE(engine::Log::Contains("MyGunHandler: redDeerLevelPanel is not set"));
}

TEST_F(MyGunHandlerTest, TheSpecialOfferHidesBothLocksOnItsFirstFrame) {
    auto* offer = Make<SpecialOffer>("Offer");
    // The locks are assigned after Make has run the creation step and stay shown until a frame is
    // stepped, so the hiding has to happen in that frame.
    offer->RedStagLock = engine::GameObject::Create("RedStagLock");
    offer->ReinDeerLock = engine::GameObject::Create("ReinDeerLock");
    EXPECT_TRUE(offer->RedStagLock->activeSelf());
    Frames(1);
    EXPECT_FALSE(offer->RedStagLock->activeSelf());
    EXPECT_FALSE(offer->ReinDeerLock->activeSelf());
}

}  // namespace
