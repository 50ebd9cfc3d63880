// The gun panel's cards laid out for any number of guns, and the sniper kit armed with the
// catalogue's guns by the scene builders.
#include <gtest/gtest.h>

#include <string>

#include "game/catalogue.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/kit_settings.h"
#include "scenes/menu_scene.h"
#include "scenes/sniper_kit_setup.h"

namespace {

using engine::Rect;

constexpr float kScreenWidth = 1280;
constexpr float kOffersTop = 500;  // the row of offers under the hunt buttons

// The comparisons are strict, so rectangles that only share an edge do not overlap: a card ending
// at x 225 and another starting at 225 would pass.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

std::string Where(const Rect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           ", " + std::to_string(r.height) + "}";
}

// Pins the six-gun layout to fixed numbers, because clicks recorded at these places would
// otherwise miss their buttons.
TEST(GunCardLayoutTest, SixCardsStandWhereTheyAlwaysStood) {
    // The places scenario clicks use: 195 wide, 205 apart from x 30.
    for (int slot = 0; slot < 6; ++slot) {
        // Slot 0 starts at 30 and slot 5 at 30 + 5 * 205 = 1055. With a width of 195 the last card
        // ends at 1250, inside the 1280 wide screen.
        const float x = 30.0f + 205.0f * static_cast<float>(slot);
        const Rect card = scenes::GunCardRect(slot, 6);
        const Rect hunt = scenes::HuntButtonRect(slot, 6);
        EXPECT_FLOAT_EQ(card.x, x) << slot;
        EXPECT_FLOAT_EQ(card.y, 110) << slot;
        EXPECT_FLOAT_EQ(card.width, 195) << slot;
        EXPECT_FLOAT_EQ(card.height, 285) << slot;
        EXPECT_FLOAT_EQ(hunt.x, x) << slot;
        EXPECT_FLOAT_EQ(hunt.y, 405) << slot;
        EXPECT_FLOAT_EQ(hunt.width, 195) << slot;
        EXPECT_FLOAT_EQ(hunt.height, 70) << slot;
    }
    // A seventh gun fails here on purpose of the fixed places above: the one-argument form follows
    // the catalogue's count, so its cards would no longer be the six-card layout.
    EXPECT_EQ(game::kGunCount, 6);
    EXPECT_FLOAT_EQ(scenes::GunCardRect(5).x, scenes::GunCardRect(5, 6).x)
        << "without a count, the catalogue's guns";
}

// Checks rules instead of exact places, for fewer and for more guns than the catalogue holds. In a
// single row, twelve cards can be at most 1280 / 12, about 106, wide, which still has to exceed
// 80.
TEST(GunCardLayoutTest, AnyNumberOfCardsFitsThePanelWithoutOverlapping) {
    for (int count : {1, 6, 7, 9, 12}) {
        for (int slot = 0; slot < count; ++slot) {
            const Rect card = scenes::GunCardRect(slot, count);
            const Rect hunt = scenes::HuntButtonRect(slot, count);
            const std::string what = std::to_string(slot) + " of " + std::to_string(count);
            for (const Rect& r : {card, hunt}) {
                EXPECT_GE(r.x, 0) << what << " " << Where(r);
                EXPECT_LE(r.x + r.width, kScreenWidth) << what << " " << Where(r);
                // Wide enough for the card's inner labels (40 each side of its CARRIED mark).
                EXPECT_GT(r.width, 80) << what;
            }
            EXPECT_LE(card.y + card.height, hunt.y) << what << ": the hunt button is below";
            EXPECT_FLOAT_EQ(hunt.x, card.x) << what;
            EXPECT_LE(hunt.y + hunt.height, kOffersTop) << what;
            // Starting after slot compares each pair once, which makes 66 pairs for 12 cards.
            // Cards are compared with cards and hunt buttons with hunt buttons.
            for (int other = slot + 1; other < count; ++other) {
                EXPECT_FALSE(Overlap(card, scenes::GunCardRect(other, count)))
                    << what << " and " << other;
                EXPECT_FALSE(Overlap(hunt, scenes::HuntButtonRect(other, count)))
                    << what << " and " << other;
            }
        }
    }
}

TEST(SniperKitSetupTest, TheKitIsHandedTheCataloguesGuns) {
    // The reference is taken once and read after each arming, so ArmSniperKit has to fill these
    // same settings in place.
    sniper::KitSettings& kit = sniper::KitSettings::Current();
    EXPECT_TRUE(kit.slots.empty()) << "a world starts with the kit knowing no guns";
    EXPECT_FALSE(kit.IsSet("GunSelectOne"));
    EXPECT_TRUE(kit.coinKey.empty());

    scenes::ArmSniperKit();
    EXPECT_EQ(kit.coinKey, "DeerTotalcoin");
    // Must be an ASSERT: the loop below indexes the catalogue by the kit's slot number and would
    // run past its end if the kit held more slots.
    ASSERT_EQ(kit.slots.size(), game::kGuns.size());
    for (std::size_t slot = 0; slot < kit.slots.size(); ++slot) {
        EXPECT_EQ(kit.slots[slot].selectKey, game::kGuns[slot].selectKey) << slot;
        EXPECT_EQ(kit.slots[slot].firstTemplate, game::kGuns[slot].firstDeerTemplate) << slot;
        // Compares the text of the names; a plain EXPECT_EQ on C strings would compare their
        // addresses.
        EXPECT_STREQ(kit.slots[slot].preset.gunName, game::kGuns[slot].figures.gunName) << slot;
    }
    // Stored after arming, so IsSet has to look the key up when asked and not rely on values read
    // while arming.
    progress::Prefs::SetString("GunSelectThree", "true");
    progress::Prefs::SetString("GunSelectFour", "yes");
    EXPECT_TRUE(kit.IsSet("GunSelectThree"));
    EXPECT_FALSE(kit.IsSet("GunSelectFour")) << "only the store's \"true\" is set";
    EXPECT_FALSE(kit.IsSet("")) << "no key";

    // Slots have to be replaced, not appended: with six guns a second arming that appended would
    // leave 12.
    scenes::ArmSniperKit();
    EXPECT_EQ(kit.slots.size(), game::kGuns.size()) << "arming twice does not add slots";
}

}  // namespace
