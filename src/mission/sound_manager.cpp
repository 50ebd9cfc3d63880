/*
 * Plays the shot sounds of the current world's manager. Awake registers the component in a
 * per-world slot that `_instance()` hands out by reference, and Start looks up the audio source.
 * Both play methods end in one helper, which repeats that lookup if a shot comes first.
 */
#include "mission/sound_manager.h"

#include <string>

namespace {

struct SoundManagerStatics {
    engine::Ref<SoundManager> instance;
};

}  // namespace

engine::Ref<SoundManager>& SoundManager::_instance() {
    return engine::World::Current().Get<SoundManagerStatics>().instance;
}

void SoundManager::Awake() { _instance() = this; }

void SoundManager::Start() { audioSource = GetComponent<engine::AudioSource>(); }

void SoundManager::playHeadShot() { PlayAtFullVolume(headShot, "headShot"); }

void SoundManager::playBodyShot() {
    engine::Log::Error("bodyshot+++++++++++aya");
    PlayAtFullVolume(bodyShot, "bodyShot");
}

void SoundManager::PlayAtFullVolume(const engine::ClipRef& clip, const char* what) {
    // A shot can land before the first frame of the manager; look the source up then.
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    // The source is checked before the clip, so when both are missing only the source is logged.
    if (!audioSource) {
        engine::Log::Error(std::string("SoundManager: no audio source, ") + what + " skipped");
        return;
    }
    if (!clip) {
        engine::Log::Error(std::string("SoundManager: clip ") + what + " is not set, skipped");
        return;
    }
    audioSource->volume = 1;
    audioSource->PlayOneShot(clip);
}
