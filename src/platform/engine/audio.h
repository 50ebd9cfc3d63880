#pragma once
// Sound: named clips, sources that play them, and a headless output that records every play.
//
// Sound runs on unscaled real time, as it does on a device: a paused game (time scale 0) does not
// freeze a clip that is playing, and slow motion does not stretch it. A source's pitch does change
// how long a clip takes (pitch 2 plays it in half the time).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 1;  // seconds
};
using ClipRef = std::shared_ptr<const AudioClip>;
// A clip of `length` seconds; a negative or non-finite length is logged and becomes 0.
ClipRef MakeClip(std::string name, float length = 1);

class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1;  // 0..1, clamped when a play starts
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;
    float pitch = 1;
    // Music (such as the menu's track): the effects volume of the mix leaves it alone.
    bool music = false;

    // Plays `clip` from its start, restarting it when it is already playing. A source with no clip
    // logs an error; a hidden or disabled source logs an error and stays silent.
    void Play();
    void Stop();
    // Holds the clip where it is; UnPause goes on from there, Play starts over.
    void Pause();
    void UnPause();
    // True from Play until the clip's length has passed in real time (never ends while looping),
    // and while the source is shown. One-shots do not count.
    bool isPlaying() const;
    // Held by Pause and not yet resumed or stopped.
    bool isPaused() const { return playing_ && paused_; }
    // Plays `clip` once over whatever this source plays, at volume x volumeScale.
    void PlayOneShot(ClipRef clip, float volumeScale = 1);
    // `volume` as it is heard: clamped to 0..1 and scaled by the mix (Audio::SetMix).
    float mixedVolume() const;

    void Awake() override;      // plays when playOnAwake (and the source is enabled)
    void OnDisable() override;  // a hidden source stops

private:
    bool Audible(const char* what, const ClipRef& c);
    float Rate() const;
    float Position() const;  // seconds of the clip played so far

    bool playing_ = false;
    bool paused_ = false;
    float startPosition_ = 0;  // clip position at `since_`
    double since_ = 0;         // real time the current stretch of playback began
};

// Headless audio output: records every play for tests and the scenario runner.
struct PlayRecord {
    std::string clip;
    std::string object;  // path of the source's object
    float volume;        // volume actually used, 0..1
    bool muted;
    bool oneShot;
    std::int64_t frame;
    bool loop = false;             // the source loops the clip (never for one-shots)
    float pitch = 1;               // the source's pitch when the play started
    Ref<AudioSource> source = {};  // so an output can follow the source's volume, mute and stop
};

class Audio {
public:
    static constexpr std::size_t kDefaultKeptPlays = 10000;

    // The last KeptPlays() plays recorded since the last Clear, oldest first: a ring, as the
    // log keeps its lines, so a long session does not grow without bound.
    static const std::deque<PlayRecord>& Played();
    // Plays recorded since the last Clear, the dropped ones included.
    static std::size_t Count();
    static void Clear();
    // Kept plays of `clip`.
    static int CountPlayed(std::string_view clip);
    // How many plays stay in memory (at least 1); older ones are dropped first.
    static void SetKeptPlays(std::size_t count);
    static std::size_t KeptPlays();
    // Also hands every play to `sink` (the desktop mixer); an empty function removes it.
    static void SetOutput(std::function<void(const PlayRecord&)> sink);
    // The player's mix, each 0..1 (clamped; NaN reads as 0): the master volume scales every
    // sound, the effects volume every sound of a source that is not music. Both start at 1;
    // Engine::Reset sets them back to 1.
    static void SetMix(float master, float effects);
    static float masterVolume();
    static float effectsVolume();

private:
    friend class AudioSource;
    static void Record(PlayRecord record);
};

}  // namespace engine
