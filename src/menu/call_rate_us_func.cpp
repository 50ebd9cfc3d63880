/*
 * One press writes two stored flags, the gun's before the link is opened and the ad removal's
 * after it.
 */
#include "menu/call_rate_us_func.h"

#include "game/progress_keys.h"
#include "platform/engine/link_opener.h"
#include "platform/progress_store/prefs.h"

void CallRateUsFunc::GetFreeGunForRateUs() {
    progress::Prefs::SetString(keys::kGunOneBuyed, keys::kTrue);
    engine::LinkOpener::Open(RateUSURL);
    progress::Prefs::SetString(keys::kRateUsRemoveAds, keys::kTrue);
}
