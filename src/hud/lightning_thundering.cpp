/*
 * Two things run side by side: the Storm coroutine switches objects and plays sounds on a
 * timeline, while Update turns their state into flash and rain strengths on the scene's look. They
 * meet in flashAge_, which SetShown sets back to 0 at a strike and Update moves on, and in the
 * rain objects' active state, which Update reads each frame. With no look set, the objects and
 * sounds still play.
 */
#include "hud/lightning_thundering.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

using engine::WaitForSeconds;

void LightningThundering::Start() {
    sourceobject = GetComponent<engine::AudioSource>();
    if (!sourceobject) engine::Log::Error("storm: no audio source on " + gameObject().Path());
    StartCoroutine(Storm());
}

// An empty setting is skipped at its step; the rest of the storm goes on.
void LightningThundering::Play(const engine::ClipRef& clip) {
    if (clip && sourceobject) sourceobject->PlayOneShot(clip);
}

void LightningThundering::SetShown(engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
    // The object is recognised by the address of the member passed in, so callers must pass the
    // member itself; a copy of the reference would show the object without a flash.
    const bool lightning = &object == &Lightthunder1 || &object == &Lightthunder2 ||
                           &object == &Lightthunder3 || &object == &Lightthunder4;
    if (shown && lightning) flashAge_ = 0;
}

void LightningThundering::Update() {
    engine::SceneLook* l = look.get();
    if (!l) return;
    // The age stops at kFlashTime, which is also its starting value, so the flash is 0 before the
    // first strike and after each one fades.
    flashAge_ = std::min(flashAge_ + engine::Time::deltaTime(), kFlashTime);
    // A strike: a bright first flicker, a short dip, a weaker second one, then dark.
    const float t = flashAge_ / kFlashTime;
    // At t = 0 the flash is 1. By t = 0.25, 0.15 seconds in, it has dropped to about 0.29; the
    // second flicker then lifts it to about 0.89, and by t = 0.5 it is down to about 0.15.
    const float first = std::exp(-t * 5);
    const float second = t > 0.25f ? 0.6f * std::exp(-(t - 0.25f) * 9) : 0.0f;
    l->flash = t < 1 ? std::clamp(first + second, 0.0f, 1.0f) : 0.0f;
    const bool raining = (Playerrain1 && Playerrain1->activeInHierarchy()) ||
                         (Playerrain2 && Playerrain2->activeInHierarchy());
    // A frame of 0.02 seconds moves the rain by 0.01, so going from 0 to 1 takes 200 such frames,
    // or 2 seconds.
    const float step = engine::Time::deltaTime() / kRainFade;
    l->rain = std::clamp(l->rain + (raining ? step : -step), 0.0f, 1.0f);
}

engine::Routine LightningThundering::Storm() {
    co_await WaitForSeconds(3);
    SetShown(Lightthunder1, true);
    Play(Thundersound);
    co_await WaitForSeconds(5);
    SetShown(Lightthunder2, true);
    Play(Thundersound1);
    co_await WaitForSeconds(3);
    SetShown(Playerrain1, true);
    SetShown(Playerrain2, true);
    co_await WaitForSeconds(3);
    Play(Thundersound2);
    SetShown(Lightthunder3, true);
    co_await WaitForSeconds(3);
    Play(Thundersound3);
    SetShown(Lightthunder4, true);
    co_await WaitForSeconds(2);
    // Every flash at once, with all four claps together.
    SetShown(Lightthunder1, true);
    Play(Thundersound);
    Play(Thundersound1);
    Play(Thundersound2);
    Play(Thundersound3);
    // No wait separates these calls, so the four restarts of the flash are seen as one.
    SetShown(Lightthunder2, true);
    SetShown(Lightthunder3, true);
    SetShown(Lightthunder4, true);
    co_await WaitForSeconds(4);
    SetShown(Lightthunder1, false);
    SetShown(Lightthunder2, false);
    SetShown(Lightthunder3, false);
    SetShown(Lightthunder4, false);
    Play(Raining);
    StartCoroutine(Rain());
}

engine::Routine LightningThundering::Rain() {
    co_await WaitForSeconds(0.01f);
    Play(Raining);
}
