#include "presentation/snipershootinganimation.h"

#include <algorithm>
#include <string>

#include "presentation/intro_common.h"

using engine::WaitForSeconds;

namespace {
const intro::Owner kOwner{"snipershootinganimation"};
}  // namespace

void snipershootinganimation::Awake() {
    intro::Show(keepbighorncamera, true, kOwner, "keepbighorncamera");
    sourceaudeo = GetComponent<engine::AudioSource>();
    anim = GetComponent<engine::Animation>();
}

void snipershootinganimation::Update() {
    if (!fired_) StartCoroutine(PlaySniperAnim());
}

engine::Routine snipershootinganimation::PlaySniperAnim() {
    co_await WaitForSeconds(1);
    if (fired_) co_return;
    intro::FadeTo(anim, idle, kOwner);
    if (cam) cam->fieldOfView = static_cast<float>(fielvalue);
    fielvalue = std::max(fielvalue - 1, kNarrowestFieldOfView);
    engine::Log::Debug(std::to_string(fielvalue));
    co_await WaitForSeconds(3);
    if (fired_) co_return;

    // The first instance to get here takes the shot; hiding `falseidle` ends the others.
    fired_ = true;
    if (cam)
        cam->fieldOfView = kShotFieldOfView;
    else
        kOwner.Missing("cam");
    fielvalue = kShotFieldOfView;
    engine::Log::Debug(std::to_string(fielvalue));
    intro::Show(takeshot, true, kOwner, "takeshot");
    // The sound source sits on the idle sniper: a hidden source stays silent, so the shot is
    // heard before the idle figure goes.
    intro::PlayOnce(sourceaudeo, playshoot, kOwner, "playshoot");
    intro::Show(falseidle, false, kOwner, "falseidle");
}
