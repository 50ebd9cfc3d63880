/*
 * Offers two separate ways to hide: a timed one that switches off this component's own object, and
 * a direct call that switches off objectToHide.
 */
#include "hud/object_hider.h"

#include "platform/engine/log.h"

void ObjectHider::Start() {
    if (autoHide) StartCoroutine(HideAfterDelay());
}

void ObjectHider::HideObject() {
    if (objectToHide)
        objectToHide->SetActive(false);
    else
        engine::Log::Error("hider: no object to hide set on " + gameObject().Path());
}

engine::Routine ObjectHider::HideAfterDelay() {
    co_await engine::WaitForSeconds(kAutoHideDelay);
    gameObject().SetActive(false);
}
