#pragma once
// Starts the menu's background track on request.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `playbackground`.
class playbackground : public engine::Component {
public:
    // Scene settings: the track and the source that plays it.
    engine::ClipRef myaudio;
    engine::Ref<engine::AudioSource> mysource;

    // Button handler: logs "lets play", plays the track and sets the volume to 1.
    void Letsplay();
};
