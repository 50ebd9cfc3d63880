/*
 * Hides the lock icons of the later worlds at start, without consulting any stored progress.
 */
#include "menu/special_offer.h"

#include "menu/menu_common.h"

void SpecialOffer::Start() {
    menu::SetShown(ReinDeerLock, "SpecialOffer", "ReinDeerLock", false);
    menu::SetShown(RedStagLock, "SpecialOffer", "RedStagLock", false);
    for (const engine::Ref<engine::GameObject>& lock : moreLocks)
        menu::SetShown(lock, "SpecialOffer", "moreLocks", false);
}
