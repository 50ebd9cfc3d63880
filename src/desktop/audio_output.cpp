/*
 * Turns the engine's play records into sounds on mixer channels. Open sets up the device, fills
 * the sound cache and only then registers Play as the engine's output; Close undoes this in
 * reverse order. Play takes its chunk from ChunkFor, which synthesises and converts a sound on
 * first request and caches it by kind, length and pitch. playing_ remembers which source each
 * channel belongs to, and Update reads it to carry pause, mute, volume and stops over to the
 * mixer.
 */
#include "desktop/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/log.h"

namespace desktop {
namespace {
// The upper limit on sounds at once: a play that finds all 32 channels busy is dropped in Play.
constexpr int kMixChannels = 32;
// Sounds are kept per kind and length in tenths of a second.
int Tenths(float seconds) {
    // Rounding lets nearly equal lengths share one cached sound: 1.24 s and 1.2 s both give 12. A
    // length that is not finite counts as 1 s.
    return static_cast<int>(std::lround((std::isfinite(seconds) ? seconds : 1) * 10));
}
}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Error(std::string("desktop: no audio device (") + SDL_GetError() +
                           "): the game goes on silent");
        return false;
    }
    if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Log::Error(std::string("desktop: no audio device (") + Mix_GetError() +
                           "): the game goes on silent");
        // SDL counts subsystem starts, so the successful init above has to be given back on this
        // path too.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int channels = 2;
    // The device may have been opened with other settings than those asked for; ChunkFor converts
    // to what is read back here.
    Mix_QuerySpec(&rate_, &format_, &channels);
    channels_ = channels;
    Mix_AllocateChannels(kMixChannels);
    open_ = true;
    // Every kind of sound at its usual length up front, so the first shot does not wait for it.
    const std::pair<SoundKind, float> usual[] = {
        {SoundKind::Shot, 1},        {SoundKind::HeadShotRing, 1.2f},
        {SoundKind::BodyThud, 0.9f}, {SoundKind::DeerCall, 0.8f},
        {SoundKind::EscapeCry, 2},   {SoundKind::DeerDeath, 1.5f},
        {SoundKind::Thunder, 3},     {SoundKind::Rain, 8},
        {SoundKind::Click, 0.3f},    {SoundKind::CardFlip, 0.5f},
        {SoundKind::Music, 2},       {SoundKind::Blip, 1}};
    for (const auto& [kind, seconds] : usual) ChunkFor(kind, seconds);
    // The handler holds a bare this, so it must be cleared before the object goes away; Close does
    // that, and the destructor calls Close.
    engine::Audio::SetOutput([this](const engine::PlayRecord& r) { Play(r); });
    engine::Log::Info("desktop: sound on (" + std::to_string(rate_) + " Hz, " +
                      std::to_string(channels_) + " channels)");
    return true;
}

void AudioOutput::Close() {
    if (!open_) return;
    // The order matters: no new plays first, then silence on all channels, and only then the
    // chunks are freed, because a sounding channel still reads its chunk's bytes.
    engine::Audio::SetOutput({});
    Mix_HaltChannel(-1);
    playing_.clear();
    for (auto& [key, sound] : sounds_) Mix_FreeChunk(sound->chunk);
    sounds_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

Mix_Chunk* AudioOutput::ChunkFor(SoundKind kind, float seconds, float pitch) {
    // Pitches are kept in hundredths, between a quarter and four times the normal speed.
    const int hundredths = static_cast<int>(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 100));
    // The key uses the rounded values, and the sound is made from the rounded length as well, so a
    // cached sound does not depend on which request came first.
    const auto key = std::make_tuple(kind, Tenths(seconds), hundredths);
    if (auto it = sounds_.find(key); it != sounds_.end()) return it->second->chunk;
    std::vector<std::int16_t> mono = Synthesise(kind, static_cast<float>(std::get<1>(key)) / 10);
    if (hundredths != 100) {  // resampled: a higher pitch plays faster
        const double step = hundredths / 100.0;
        // Reading in steps of `step` changes the length by the same factor: at pitch 2, 44100
        // samples become 22050; at 0.5 they become 88200.
        std::vector<std::int16_t> resampled(
            static_cast<std::size_t>(static_cast<double>(mono.size()) / step));
        for (std::size_t i = 0; i < resampled.size(); ++i) {
            const double at = static_cast<double>(i) * step;
            const auto j = static_cast<std::size_t>(at);
            const double f = at - static_cast<double>(j);
            // Linear interpolation between neighbouring samples; past the last sample it blends
            // towards silence instead of reading out of bounds.
            const double next = j + 1 < mono.size() ? mono[j + 1] : 0;
            resampled[i] = static_cast<std::int16_t>(mono[j] * (1 - f) + next * f);
        }
        mono = std::move(resampled);
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kSynthRate, format_, static_cast<Uint8>(channels_),
                          rate_) < 0) {
        engine::Log::Error(std::string("desktop: sound cannot be converted: ") + SDL_GetError());
        return nullptr;
    }
    auto sound = std::make_unique<Sound>();
    const int size = static_cast<int>(mono.size() * sizeof(std::int16_t));
    // SDL converts in place, so the buffer must already have room for the largest intermediate
    // size, which is len_mult times the input.
    sound->bytes.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(sound->bytes.data(), mono.data(), static_cast<std::size_t>(size));
    cvt.len = size;
    cvt.buf = sound->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    sound->bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : size));
    // The chunk points into `bytes` without copying them, so the vector must not be resized after
    // this and must live as long as the chunk. Mix_FreeChunk leaves such a buffer alone, and Sound
    // releases it.
    sound->chunk = Mix_QuickLoad_RAW(sound->bytes.data(), static_cast<Uint32>(sound->bytes.size()));
    Mix_Chunk* chunk = sound->chunk;
    sounds_.emplace(key, std::move(sound));
    return chunk;
}

void AudioOutput::SetVolume(int channel, float volume, bool muted) {
    // Maps 0..1 onto the mixer's 0..128, so 0.5 becomes 64; values outside the range are clamped.
    Mix_Volume(
        channel,
        muted ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioOutput::Play(const engine::PlayRecord& r) {
    if (!open_) return;
    // A source's pitch changes how fast its clip plays; no pitch at all plays nothing.
    const float pitch = std::isfinite(r.pitch) ? std::fabs(r.pitch) : 1.0f;
    if (pitch < 0.01f) return;
    // Without a source the clip's length is unknown, so 1 s is assumed; the real length replaces
    // it below if the source still holds the clip that was played.
    Mix_Chunk* chunk = ChunkFor(KindOfClip(r.clip, 1), 1, pitch);
    if (engine::AudioSource* source = r.source.get()) {
        if (source->clip && source->clip->name == r.clip)
            chunk = ChunkFor(KindOfClip(r.clip, source->clip->length), source->clip->length, pitch);
        // Play restarts a source: its earlier sound stops.
        if (!r.oneShot) {
            for (auto it = playing_.begin(); it != playing_.end();) {
                if (!it->second.oneShot && it->second.source.get() == source) {
                    Mix_HaltChannel(it->first);
                    it = playing_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    if (!chunk) return;
    // Channel -1 asks for the first free one, and a loop count of -1 repeats until the channel is
    // halted.
    const int channel = Mix_PlayChannel(-1, chunk, r.loop ? -1 : 0);
    if (channel < 0) {
        engine::Log::Debug("desktop: no free sound channel for " + r.clip);
        return;
    }
    SetVolume(channel, r.volume, r.muted);
    // Overwrites the entry of a finished sound whose channel was reused before Update could drop
    // it.
    playing_[channel] = Channel{r.source, r.oneShot, r.volume};
}

void AudioOutput::Update() {
    if (!open_) return;
    for (auto it = playing_.begin(); it != playing_.end();) {
        const int channel = it->first;
        const Channel& c = it->second;
        engine::AudioSource* source = c.source.get();
        // Mix_Playing also reports paused channels, so a paused sound keeps its entry and can be
        // resumed later.
        bool keep = Mix_Playing(channel) != 0;
        if (keep && !c.oneShot) {
            // A destroyed source ends its own sound here, while a one-shot whose source is gone
            // plays on to its end.
            if (!source) {
                keep = false;
            } else if (source->isPaused()) {
                Mix_Pause(channel);
            } else if (source->isPlaying()) {
                Mix_Resume(channel);
                SetVolume(channel, source->mixedVolume(), source->mute);
            } else {
                keep = false;  // stopped, hidden or over
            }
            if (!keep) Mix_HaltChannel(channel);
        } else if (keep && source) {
            // A one-shot keeps the volume it was started with and follows only the mute of its
            // source.
            SetVolume(channel, c.volume, source->mute);
        }
        it = keep ? std::next(it) : playing_.erase(it);
    }
}

std::vector<AudioOutput::ChannelState> AudioOutput::Channels() const {
    std::vector<ChannelState> out;
    if (!open_) return out;
    for (const auto& [channel, c] : playing_) {
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        // A volume of -1 asks the mixer for the current value without changing it.
        out.push_back({c.source.get(), Mix_Volume(channel, -1), Mix_Paused(channel) != 0, c.oneShot,
                       chunk ? chunk->alen : 0u});
    }
    return out;
}

int AudioOutput::playing() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace desktop
