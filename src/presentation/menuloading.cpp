/*
 * Asks for an advert, then runs the fill and the dots as separate routines. `loadvel` is read when
 * Start creates the fill routine, so a later change does not alter the target.
 */
#include "presentation/menuloading.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"Menuloading", "rifleImage", "loading_txt", "loadvel"};
}  // namespace

void Menuloading::Start() {
    loading::AskForInterstitial(kPanel);
    loading::ResetBar(rifleImage);
    StartCoroutine(gunfilling());
    StartCoroutine(MovingDots());
}

engine::Routine Menuloading::gunfilling() {
    return loading::FillThenSwitch(rifleImage, loadvel, kPanel, &gameObject());
}

engine::Routine Menuloading::MovingDots() {
    return loading::CycleDots(loading_txt, loading::kDotsPeriod, kPanel);
}
