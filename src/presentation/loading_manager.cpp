/*
 * Runs two shared routines side by side: the fill decides when the scene changes, the dots only
 * animate. The bar is emptied first, since the fill starts from the amount shown.
 */
#include "presentation/loading_manager.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"LoadingManager", "rifleImage", "loading_txt", "build index"};
}  // namespace

void LoadingManager::Start() {
    loading::ResetBar(rifleImage);
    StartCoroutine(startFill());
    StartCoroutine(startDots());
}

engine::Routine LoadingManager::startFill() {
    return loading::FillThenSwitch(rifleImage, kTargetScene, kPanel, &gameObject());
}

engine::Routine LoadingManager::startDots() {
    return loading::CycleDots(loading_txt, loading::kDotsPeriod, kPanel);
}
