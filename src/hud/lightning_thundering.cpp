#include "hud/lightning_thundering.h"

#include "platform/engine/log.h"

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
