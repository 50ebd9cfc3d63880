#pragma once
// Plays the game's sounds through SDL2_mixer: every play the engine's audio sources start is
// handed over at once, each clip gets the sound synthesised from its name, and each frame the
// channels follow their sources (volume, mute, pause, stop). With no audio device the game goes
// on silent after one log line.
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop/clip_synth.h"
#include "platform/engine/audio.h"

namespace desktop {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the audio device and becomes the engine's audio output. False (one log line) when
    // there is no device; the game then stays silent.
    bool Open();
    void Close();
    bool open() const { return open_; }

    // Starts the sound of one play (the engine's output calls it).
    void Play(const engine::PlayRecord& record);
    // Once a frame: channels follow their sources' volume and mute, pause with them and stop
    // when they stop, are hidden or are destroyed.
    void Update();
    // Channels sounding now.
    int playing() const;
    // The sounds this output follows, for the F3 overlay and tests.
    struct ChannelState {
        const engine::AudioSource* source;
        int volume;  // 0..MIX_MAX_VOLUME as the mixer has it
        bool paused;
        bool oneShot;
        std::uint32_t bytes;  // length of the sound in the device's format
    };
    std::vector<ChannelState> Channels() const;

private:
    struct Sound {
        std::vector<std::uint8_t> bytes;  // in the device's format
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        engine::Ref<engine::AudioSource> source;
        bool oneShot = false;
        float volume = 1;  // of the play (one-shots keep theirs)
    };
    // The sound of `kind`, `seconds` long at pitch 1, played at `pitch` (faster and higher above
    // 1).
    Mix_Chunk* ChunkFor(SoundKind kind, float seconds, float pitch = 1);
    void SetVolume(int channel, float volume, bool muted);

    bool open_ = false;
    int rate_ = kSynthRate, channels_ = 2;
    std::uint16_t format_ = AUDIO_S16SYS;
    std::map<std::tuple<SoundKind, int, int>, std::unique_ptr<Sound>> sounds_;
    std::map<int, Channel> playing_;
};

}  // namespace desktop
