/*
 * Fills the bar and cycles the dots in separate routines, so neither's waits delay the other. The
 * panel's own object is passed along as the parent for a quick-start skip area.
 */
#include "presentation/myloadingscript.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"myloadingscript", "rifleImage", "loading_txt", "build index"};
}  // namespace

void myloadingscript::Start() {
    loading::ResetBar(rifleImage);
    StartCoroutine(startFill());
    StartCoroutine(startDots());
}

engine::Routine myloadingscript::startFill() {
    return loading::FillThenSwitch(rifleImage, kTargetScene, kPanel, &gameObject());
}

engine::Routine myloadingscript::startDots() {
    return loading::CycleDots(loading_txt, loading::kDotsPeriod, kPanel);
}
