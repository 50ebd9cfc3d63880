/*
 * Copies a stored flag into an audio source's mute state, so clearing the flag unmutes it.
 */
#include "menu/sound_off.h"

#include "game/progress_keys.h"

void SoundOFf::Update() {
    if (Clip) Clip->mute = keys::IsFlagSet(keys::kMusicOff);
}
