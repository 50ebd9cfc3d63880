/*
 * Starts one music track on a source set by the scene; without a source it only logs.
 */
#include "menu/playbackground.h"

#include "platform/engine/log.h"

void playbackground::Letsplay() {
    engine::Log::Debug("lets play");
    if (!mysource) {
        engine::Log::Error("playbackground: mysource is not set, no music");
        return;
    }
    mysource->clip = myaudio;
    mysource->Play();
    mysource->volume = 1;
}
