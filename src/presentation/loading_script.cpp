/*
 * Runs a single routine over an emptied bar; the reset comes first because the loop ends at once
 * on a full bar.
 */
#include "presentation/loading_script.h"

#include "presentation/loading_common.h"

namespace {
const loading::Panel kPanel{"LoadingScript", "loadingbar", "", "scene"};
}  // namespace

void LoadingScript::Start() {
    loading::ResetBar(loadingbar);
    StartCoroutine(Loading());
}

engine::Routine LoadingScript::Loading() {
    return loading::StepAndRequest(loadingbar, kStepPeriod, kTargetScene, kPanel);
}
