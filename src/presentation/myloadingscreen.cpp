/*
 * Runs the shared dots routine alone, which uses only the loader and label names of `kPanel`.
 */
#include "presentation/myloadingscreen.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"myloadingscreen", "", "loading_txt", ""};
}  // namespace

void myloadingscreen::Start() { StartCoroutine(startDots()); }

engine::Routine myloadingscreen::startDots() {
    return loading::CycleDots(loading_txt, kDotsPeriod, kPanel);
}
