#pragma once
// Sounds made from clip names, so the game ships no sound files: words in the name choose a kind
// of sound (a shot, the head-shot ring, a body thud, a deer's call or cry, thunder, rain, a
// button click, a card flip, a music loop) and the clip's length its duration. A "gunshot"
// clip names its gun ("gunshot mk14"): the bigger guns sound louder and sharper.
#include <cstdint>
#include <string_view>
#include <vector>

namespace desktop {

enum class SoundKind {
    Shot,
    GunshotLight,   // the starting gun and the rifle
    GunshotMedium,  // the dragnov and the hawk
    GunshotHeavy,   // the mk14 and the mini gun
    HeadShotRing,
    BodyThud,
    DeerCall,
    EscapeCry,
    DeerDeath,
    Thunder,
    Rain,
    Click,
    CardFlip,
    Music,
    Blip
};

// The kind of sound a clip name gets (Blip when no word matches). `length` tells a music loop
// from a short jingle of the same name.
SoundKind KindOfClip(std::string_view name, float length);

inline constexpr int kSynthRate = 44100;

// Mono 16-bit samples at kSynthRate of `kind`, `seconds` long (kept between 0.05 and 8 s;
// loops repeat the sound), the same for the same arguments.
std::vector<std::int16_t> Synthesise(SoundKind kind, float seconds);

}  // namespace desktop
