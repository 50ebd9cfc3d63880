/*
 * Panel visibility is settled at start; the reward handler changes only the stored gun flag and
 * leaves the panel alone.
 */
#include "menu/get_free_gun.h"

#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/link_opener.h"
#include "platform/progress_store/prefs.h"

void GetFreeGun::Start() { menu::ShowOfferByStoredFlag(RateUsPanel, "GetFreeGun"); }

void GetFreeGun::GetFreeGunForRateUs() {
    engine::LinkOpener::Open(RateUSURL);
    progress::Prefs::SetString(keys::kGunThreeBuyed, keys::kTrue);
}
