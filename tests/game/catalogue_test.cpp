// The catalogue: the lookups the game reads its worlds, missions and guns through, the shop's
// captions built from its prices, and the saved flags it reads ownership from.
#include "game/catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/engine/link_opener.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

namespace {

using progress::Prefs;

// The rows sit on both sides of each change of world: 10 and 11, 20 and 21, 30 and 31. A boundary
// moved by one mission therefore fails here, while -3 and 99 show that the holding works far
// outside the range too.
TEST(CatalogueTest, MissionsMapToTheirWorldsAndFiguresAtTheEdges) {
    struct Case {
        int mission, world;
        float timeLimit;
        int target;
    };
    // Out-of-range missions are held to the first and the last.
    const Case cases[] = {{-3, 1, 200, 2},  {0, 1, 200, 2},   {1, 1, 200, 2},  {10, 1, 300, 15},
                          {11, 2, 80, 2},   {20, 2, 350, 15}, {21, 3, 200, 2}, {30, 3, 500, 15},
                          {31, 3, 500, 15}, {99, 3, 500, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::WorldNumberOfMission(c.mission), c.world) << c.mission;
        // The limits are whole numbers that a float holds exactly, so plain equality is enough.
        // Missions -3 and 0 must give mission 1's 200 and 2, and missions 31 and 99 must give
        // mission 30's 500 and 15.
        EXPECT_EQ(game::MissionAt(c.mission).timeLimit, c.timeLimit) << c.mission;
        EXPECT_EQ(game::MissionAt(c.mission).target, c.target) << c.mission;
    }
    // Ties the literal 30 in the rows above to the constant, so a longer mission list shows up
    // here and the rows get extended with it.
    EXPECT_EQ(game::kLastMission, 30);
    // These two take a world number, not a mission: world 2 covers 11 to 20 and world 3 covers 21
    // to 30.
    EXPECT_EQ(game::MissionRangeText(2), "missions 11-20");
    EXPECT_EQ(game::MissionRangeCaption(3), "MISSIONS 21 TO 30");
    EXPECT_EQ(game::LoadingPanelName(1), "Loading_Panel1");
}

TEST(CatalogueTest, WorldsAreFoundByTheirSceneNamesAndKeepTheirNames) {
    struct Case {
        const char* scene;
        int buildIndex;
        const char* entry;
        const char* panel;
    };
    // The scene names share no pattern that leads to a world, so the lookup has to go by the exact
    // names stored with the worlds.
    const Case cases[] = {{"Big Buck 1", 4, "BigBuckWorld", "BigBuckLevelPanel"},
                          {"red stag", 5, "RedStagWorld", "redDeerLevelPanel"},
                          {"Mission1", 6, "ReinDeerWorld", "reinDeerLevelPanel"}};
    for (const Case& c : cases) {
        const game::World* w = game::WorldOfScene(c.scene);
        // Stops the test on a failed lookup, because the lines below read through the pointer.
        ASSERT_NE(w, nullptr) << c.scene;
        EXPECT_EQ(w->buildIndex, c.buildIndex) << c.scene;
        EXPECT_STREQ(w->menuEntry, c.entry) << c.scene;
        EXPECT_STREQ(w->levelPanel, c.panel) << c.scene;
    }
    // An unknown scene gives null and is not held to a nearest world, unlike WorldAt below.
    // Callers can use this to tell a mission scene from the menu.
    EXPECT_EQ(game::WorldOfScene("MainMenu"), nullptr);
    EXPECT_EQ(game::WorldOfScene(""), nullptr);
    // Out-of-range world numbers are held to the first and the last.
    EXPECT_EQ(&game::WorldAt(0), &game::kWorlds.front());
    EXPECT_EQ(&game::WorldAt(game::kWorldCount + 1), &game::kWorlds.back());
}

TEST(CatalogueTest, EveryGunHasNamesAndFlagsOfItsOwn) {
    // Inserting into a set reports false in `second` when the value is already there, so a name or
    // key shared by two guns fails at the later slot.
    std::set<std::string> cards, objects, selects, owned, logNames;
    for (int slot = 0; slot < game::kGunCount; ++slot) {
        const game::Gun& gun = *game::GunAt(slot);
        EXPECT_TRUE(cards.insert(gun.cardObject).second) << slot;
        EXPECT_TRUE(objects.insert(gun.missionObject).second) << slot;
        EXPECT_TRUE(selects.insert(std::string(gun.selectKey)).second) << slot;
        EXPECT_TRUE(logNames.insert(gun.figures.gunName).second) << slot;
        // Slot 0 is kept apart because it has no owned key and no cheaper gun before it:
        // GunPrice(-1) is 0, and its own price of 0 is not greater than that.
        if (slot == 0) {
            EXPECT_TRUE(gun.ownedKey.empty()) << "the starting gun is always owned";
            EXPECT_EQ(gun.price, 0);
        } else {
            EXPECT_TRUE(owned.insert(std::string(gun.ownedKey)).second) << slot;
            EXPECT_GT(gun.price, game::GunPrice(slot - 1)) << "each gun costs more";
        }
    }
    // Slots outside the range are not held to an end as missions are: they give null, an empty key
    // or price 0. Slot 0 also has an empty owned key, so an empty key alone does not mean that
    // there is no such gun.
    EXPECT_EQ(game::GunAt(-1), nullptr);
    EXPECT_EQ(game::GunAt(game::kGunCount), nullptr);
    EXPECT_EQ(game::GunSelectKey(game::kGunCount), "");
    EXPECT_EQ(game::GunOwnedKey(0), "");
    EXPECT_EQ(game::GunPrice(-1), 0);
}

// The expected captions are literals, so a changed price or gun name has to be changed here as
// well. A slot without a gun gives an empty question.
TEST(CatalogueTest, TheShopsCaptionsComeFromItsPrices) {
    EXPECT_EQ(game::SlowMotionOffer(), "SLOW MO: 5 FOR 100");
    EXPECT_EQ(game::AllGunsOffer(), "ALL GUNS: 6000");
    EXPECT_EQ(game::NoAdsOffer(), "NO ADS: 700");
    EXPECT_EQ(game::GunQuestion(2), "Buy the DRAGNOV for 600 coins?");
    EXPECT_EQ(game::GunQuestion(0), "Buy the HUNTER for 0 coins?");
    EXPECT_EQ(game::GunQuestion(game::kGunCount), "");
    EXPECT_EQ(game::AllGunsQuestion(), "Buy ALL GUNS for 6000 coins?");
}

TEST(CatalogueTest, OwnershipIsReadFromTheSavedFlags) {
    // The store behind Prefs is shared by the whole program, so the test puts in an empty one of
    // its own before it reads any flag.
    Prefs::Use(std::make_unique<progress::MemoryStore>());
    EXPECT_TRUE(game::GunOwned(0)) << "the starting gun, with nothing saved";
    EXPECT_FALSE(game::GunOwned(1));
    EXPECT_FALSE(game::GunOwned(game::kGunCount)) << "no gun in that slot";
    // Has to come before the flag of slot 1 is written below, since the second argument counts
    // only while nothing is stored.
    EXPECT_TRUE(game::GunOwned(1, "true")) << "a missing flag reads as the default";
    Prefs::SetString(game::GunOwnedKey(1), "TRUE");
    EXPECT_FALSE(game::GunOwned(1)) << "only \"true\" is set";

    EXPECT_FALSE(game::AllGunsOwned());
    // Runs from slot 1 to the last but one and overwrites the "TRUE" left in slot 1. Slot 0 needs
    // no flag.
    for (int slot = 1; slot < game::kGunCount - 1; ++slot)
        Prefs::SetString(game::GunOwnedKey(slot), "true");
    EXPECT_FALSE(game::AllGunsOwned()) << "the last gun is still missing";
    Prefs::SetString(game::GunOwnedKey(game::kGunCount - 1), "true");
    EXPECT_TRUE(game::AllGunsOwned()) << "each gun bought on its own";

    // A new store drops the flags of the single guns, so the true answer below can come only from
    // the all-guns flag.
    Prefs::Use(std::make_unique<progress::MemoryStore>());
    Prefs::SetString(keys::kAllGun, "true");
    EXPECT_TRUE(game::AllGunsOwned()) << "the all-guns purchase";
}

TEST(CatalogueTest, TheStoreLinkOpensTheGamesPage) {
    const auto command = engine::LinkOpener::SystemCommand(game::kStoreAppLink);
    // The command is the program and the address. The size is asserted because the next line
    // indexes the second word.
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(command[1], "https://play.google.com/store/apps/details?id=com.deerhunt.sniper");
    // An empty command is how the opener turns a link down, so two words mean that the page was
    // accepted.
    for (const char* page :
         {game::kStoreWebPage, game::kDeveloperPage, game::kOtherGamePage, game::kSocialPage})
        EXPECT_EQ(engine::LinkOpener::SystemCommand(page).size(), 2u) << page;
}

}  // namespace
