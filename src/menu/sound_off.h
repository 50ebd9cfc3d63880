#pragma once
// Keeps one audio source muted for as long as "MusicOff" reads "true", checked every frame.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `SoundOFf`.
class SoundOFf : public engine::Component {
public:
    // Scene setting: the source that is muted.
    engine::Ref<engine::AudioSource> Clip;

    void Update() override;
};
