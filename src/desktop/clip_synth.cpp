/*
 * Maps clip names to kinds of sound and computes the samples of each kind from formulas.
 * KindOfClip lowercases the name and takes the first rule whose word occurs in it, so the order of
 * the table decides. Synthesise runs one loop over the samples: the switch gives a raw value from
 * noise, sine waves and decaying envelopes, then a shared tail fades, clamps and scales it to 16
 * bits. Filter, phase and noise states live for one call and carry over from sample to sample.
 */
#include "desktop/clip_synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace desktop {
namespace {

constexpr float kPi = 3.14159265358979f;

// Words must be lower case, since they are searched for in a lowercased name.
struct Rule {
    std::string_view word;
    SoundKind kind;
};

// Checked in order: the guns' reports before "shot" (the bigger guns first, so "mini gun" is
// not taken for a plain "gun"), "headshot" before "shot", "escape" before the deer's own words.
constexpr std::array kRules{
    Rule{"gunshot mk14", SoundKind::GunshotHeavy},
    Rule{"gunshot mini", SoundKind::GunshotHeavy},
    Rule{"gunshot dragnov", SoundKind::GunshotMedium},
    Rule{"gunshot hawk", SoundKind::GunshotMedium},
    Rule{"gunshot", SoundKind::GunshotLight},
    Rule{"headshot", SoundKind::HeadShotRing},
    Rule{"bodyshot", SoundKind::BodyThud},
    Rule{"thud", SoundKind::BodyThud},
    Rule{"hit", SoundKind::BodyThud},
    Rule{"shot", SoundKind::Shot},
    Rule{"fire", SoundKind::Shot},
    Rule{"gun", SoundKind::Shot},
    Rule{"escape", SoundKind::EscapeCry},
    Rule{"cry", SoundKind::EscapeCry},
    Rule{"death", SoundKind::DeerDeath},
    Rule{"bark", SoundKind::DeerCall},
    Rule{"call", SoundKind::DeerCall},
    Rule{"thunder", SoundKind::Thunder},
    Rule{"rain", SoundKind::Rain},
    Rule{"card", SoundKind::CardFlip},
    Rule{"flip", SoundKind::CardFlip},
    Rule{"slash", SoundKind::CardFlip},
    Rule{"click", SoundKind::Click},
    Rule{"button", SoundKind::Click},
};

// A small deterministic noise source.
struct Noise {
    // Must not be zero: the shifts and xors below would then return zero for ever.
    std::uint32_t state = 0x9e3779b9u;
    // A xorshift step; dividing by 2^31 and taking off 1 spreads the 32-bit state over -1..1.
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz and -12 gives 220 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

}  // namespace

SoundKind KindOfClip(std::string_view name, float length) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Words match inside longer ones too, so a name with "white" in it would hit the rule for
    // "hit". Test a new rule against the existing clip names.
    for (const Rule& r : kRules)
        if (lower.find(r.word) != std::string::npos) return r.kind;
    // Reached only when no rule matched. A "win" clip of 0.5 s becomes a Click, one of 2 s becomes
    // Music.
    if (lower.find("music") != std::string::npos || lower.find("win") != std::string::npos)
        return length >= 1.0f ? SoundKind::Music : SoundKind::Click;
    return SoundKind::Blip;
}

std::vector<std::int16_t> Synthesise(SoundKind kind, float seconds) {
    if (!std::isfinite(seconds)) seconds = 1;
    seconds = std::clamp(seconds, 0.05f, 8.0f);
    const int count = static_cast<int>(seconds * kSynthRate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    // Seeded afresh on each call, which makes the result repeatable.
    Noise noise;
    float low = 0, low2 = 0;  // one-pole filter states
    float phase = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSynthRate;
        const float u = t / seconds;  // 0..1 through the sound
        float v = 0;
        switch (kind) {
            case SoundKind::Shot: {  // a crack and a short boom
                const float n = noise.Next();
                // A one-pole low-pass filter: `low` moves 15% of the way to each new noise value,
                // so fast changes are smoothed out and a dull boom remains. The other kinds use
                // the same step, and a smaller factor sounds deeper.
                low += (n - low) * 0.15f;
                // The crack falls to about 5% after 0.05 s, while the boom is still at about 64%.
                v = n * std::exp(-t * 60) * 0.8f + low * std::exp(-t * 9) * 2.5f;
                break;
            }
            case SoundKind::GunshotLight:
            case SoundKind::GunshotMedium:
            case SoundKind::GunshotHeavy: {
                // A rifle's report: the crack of the muzzle, the boom behind it and its echo off
                // the hills. The bigger the gun, the harder and brighter the crack and the
                // longer the boom.
                const float power = kind == SoundKind::GunshotHeavy    ? 1.0f
                                    : kind == SoundKind::GunshotMedium ? 0.75f
                                                                       : 0.5f;
                const float n = noise.Next();
                low += (n - low) * (0.10f + 0.08f * power);
                low2 += (low - low2) * 0.04f;
                // With power 1 the crack decays at rate 70 and the boom at 8; with power 0.5 the
                // rates are 82.5 and 10.5, so both die away sooner.
                const float crack = n * std::exp(-t * (95 - 25 * power)) * (0.45f + 0.55f * power);
                const float boom = low * std::exp(-t * (13 - 5 * power)) * (1.6f + 1.4f * power);
                // The echo sets in after 0.28 s and decays from that moment. It reuses the
                // twice-filtered noise, so it is duller than the boom; a sound shorter than 0.28 s
                // has none.
                const float echoT = t - 0.28f;
                const float echo =
                    echoT > 0 ? low2 * std::exp(-echoT * 5) * (1.5f + 1.5f * power) : 0;
                v = (crack + boom + echo) * (0.6f + 0.4f * power);
                break;
            }
            case SoundKind::HeadShotRing: {  // the shot, then a bright ringing bell
                const float n = noise.Next();
                v = n * std::exp(-t * 50) * 0.6f +
                    (std::sin(2 * kPi * 1320 * t) + 0.5f * std::sin(2 * kPi * 1980 * t)) *
                        std::exp(-t * 3) * 0.35f;
                break;
            }
            case SoundKind::BodyThud: {
                const float n = noise.Next();
                low += (n - low) * 0.05f;
                v = std::sin(2 * kPi * 70 * t) * std::exp(-t * 14) * 0.8f +
                    low * std::exp(-t * 20) * 2;
                break;
            }
            case SoundKind::DeerCall:     // a falling bleat with a wobble
            case SoundKind::EscapeCry:    // a rising cry
            case SoundKind::DeerDeath: {  // a long, low, falling groan
                float from = 620, to = 300, wobble = 7;
                if (kind == SoundKind::EscapeCry) from = 380, to = 820, wobble = 11;
                if (kind == SoundKind::DeerDeath) from = 300, to = 120, wobble = 4;
                const float f = from + (to - from) * u;
                // The frequency changes all the time, so the phase is summed up sample by sample;
                // sin(2 * kPi * f * t) with a moving f would sweep at the wrong rate. Halfway
                // through a DeerCall f is 460 Hz, and the wobble moves it by up to 3% either way.
                phase += 2 * kPi * f * (1 + 0.03f * std::sin(2 * kPi * wobble * t)) / kSynthRate;
                // Depends on u and not t, so the cry swells and dies away over its whole length,
                // however long that is.
                const float env = std::sin(kPi * u);
                v = (std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase)) *
                    env * 0.45f;
                break;
            }
            case SoundKind::Thunder: {  // a crack, then a long, rolling rumble
                const float n = noise.Next();
                low += (n - low) * 0.02f;
                low2 += (low - low2) * 0.02f;
                // Swings between 0.2 and 1, at two rates that do not line up, so the rumble comes
                // and goes unevenly.
                const float roll =
                    0.6f + 0.4f * std::sin(2 * kPi * 1.3f * t) * std::sin(2 * kPi * 0.7f * t);
                // Two filters in a row leave very little of the noise, hence the large factor of
                // 18.
                v = n * std::exp(-t * 25) * 0.5f + low2 * 18 * roll * std::exp(-t * 0.9f);
                break;
            }
            case SoundKind::Rain: {  // soft, even hiss with a few drops
                const float n = noise.Next();
                low += (n - low) * 0.3f;
                // Noise minus its low-passed part keeps the high frequencies, which is the hiss.
                v = (n - low) * 0.25f;
                // A drop is a burst of 30 samples, about 0.7 ms, every 1723 samples, about 39 ms.
                if ((i % 1723) < 30) v += noise.Next() * 0.3f;
                break;
            }
            case SoundKind::Click:
                v = std::sin(2 * kPi * 1800 * t) * std::exp(-t * 90) * 0.6f;
                break;
            case SoundKind::CardFlip: {  // a swish that rises and falls
                const float n = noise.Next();
                // The filter opens from 0.05 to 0.45 at the middle and closes again, so the swish
                // grows brighter and then duller.
                low += (n - low) * (0.05f + 0.4f * std::sin(kPi * u));
                v = low * std::sin(kPi * u) * 1.2f;
                break;
            }
            case SoundKind::Music: {  // a calm arpeggio in A minor that loops cleanly
                // Semitones above the A at 220 Hz, because 12 is taken off below. Eight notes of
                // 0.25 s make 2 s, so a loop ends on a whole tune when its length is a multiple of
                // 2 s.
                static constexpr std::array<int, 8> kTune{0, 3, 7, 12, 7, 3, -2, 2};
                const float step = 0.25f;
                const int index = static_cast<int>(t / step) % static_cast<int>(kTune.size());
                // Time since the current note began; it restarts the decay, so each note is
                // plucked anew.
                const float in = std::fmod(t, step);
                const float f = Note(kTune[static_cast<std::size_t>(index)] - 12);
                v = (std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t)) *
                    std::exp(-in * 6) * 0.3f;
                break;
            }
            case SoundKind::Blip:
                v = std::sin(2 * kPi * 660 * t) * std::exp(-t * 25) * 0.4f;
                break;
        }
        // Short fades at both ends so nothing clicks.
        const float edge = std::min({1.0f, t / 0.002f, (seconds - t) / 0.005f});
        // The layers above can add up to more than 1, so the clamp is needed before the
        // conversion.
        v = std::clamp(v * std::max(edge, 0.0f), -1.0f, 1.0f);
        // A full-scale value gives 32000, which stays inside the 16-bit limit of 32767.
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 32000);
    }
    return out;
}

}  // namespace desktop
