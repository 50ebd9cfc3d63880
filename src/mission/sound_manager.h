#pragma once
// The mission scene's shot sounds: a head-shot and a body-shot clip played on the manager's own
// audio source. The hit zones reach it through the class-level `_instance()`.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

class SoundManager : public engine::Component {
public:
    // Scene settings.
    engine::ClipRef headShot;
    engine::ClipRef bodyShot;
    // Looked up on the same object at the first frame.
    engine::Ref<engine::AudioSource> audioSource;

    // Set to the component when it is created (one per world).
    static engine::Ref<SoundManager>& _instance();

    void Awake() override;
    void Start() override;

    void playHeadShot();
    void playBodyShot();

private:
    // Plays `clip` once at full volume; a missing source or clip is logged and skipped.
    void PlayAtFullVolume(const engine::ClipRef& clip, const char* what);
};
