#pragma once
// Sounds made from clip names, so the game ships no sound files: words in the name choose a kind
// of sound (a shot, the head-shot ring, a body thud, a deer's call or cry, thunder, rain, a
// button click, a card flip, a music loop) and the clip's length its duration.
#include <cstdint>
#include <string_view>
#include <vector>

namespace desktop {

enum class SoundKind {
    Shot,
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
