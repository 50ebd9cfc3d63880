/*
 * Awake fetches the player before the fade, which reads `anim`; without one, an error is logged
 * and nothing plays.
 */
#include "presentation/gunplayanim.h"

#include "presentation/intro_common.h"

namespace {
const intro::Owner kOwner{"gunplayanim"};
}  // namespace

void gunplayanim::Awake() {
    anim = GetComponent<engine::Animation>();
    ShootDeerPromo();
}

void gunplayanim::ShootDeerPromo() { intro::FadeTo(anim, shoot, kOwner); }
