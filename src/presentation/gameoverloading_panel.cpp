/*
 * Start empties the bar, then sets two independent routines going: one fills the bar and switches
 * the scene, the other animates the label. Both are built by shared loading helpers, which receive
 * this panel's settings and its kPanel names.
 */
#include "presentation/gameoverloading_panel.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"Gameoverloading_panel", "rifleImage", "loading_txt", "loadvel"};
}  // namespace

void Gameoverloading_panel::Start() {
    // Emptied before the fill starts, so the reset cannot wipe out progress already shown.
    loading::ResetBar(rifleImage);
    StartCoroutine(Barfilling());
    StartCoroutine(MovingDots());
    loading::AskForInterstitial(kPanel);
}

engine::Routine Gameoverloading_panel::Barfilling() {
    // Not a coroutine itself: it hands on the helper's routine, which StartCoroutine then runs.
    return loading::FillThenSwitch(rifleImage, loadvel, kPanel, &gameObject());
}

engine::Routine Gameoverloading_panel::MovingDots() {
    return loading::CycleDots(loading_txt, loading::kDotsPeriod, kPanel);
}
