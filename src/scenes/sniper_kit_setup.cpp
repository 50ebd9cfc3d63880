/*
 * Rewrites the kit's current settings from the game's keys and gun table, one slot for each gun in
 * table order.
 */
#include "scenes/sniper_kit_setup.h"

#include <string>

#include "game/catalogue.h"
#include "platform/sniper_kit/kit_settings.h"

namespace scenes {

void ArmSniperKit() {
    sniper::KitSettings& kit = sniper::KitSettings::Current();
    kit.flagSet = std::string(keys::kTrue);
    kit.coinKey = std::string(keys::kDeerTotalCoin);
    // Without this, a second call would append the guns again.
    kit.slots.clear();
    for (const game::Gun& gun : game::kGuns)
        kit.slots.push_back({std::string(gun.selectKey), gun.firstDeerTemplate, gun.figures});
}

}  // namespace scenes
