/*
 * Turns each play request into a record, kept in a bounded list that belongs to the current world
 * and handed to an optional sink. Play and PlayOneShot pass the checks in Audible, fix the mixed
 * volume at that moment and give the record to Audio::Record. Playback is not stepped per frame:
 * the position is worked out on demand from the unscaled clock, a stored start position and the
 * pitch. Pause and UnPause therefore have to keep the start position and the start time in step.
 */
#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

struct AudioState {
    std::deque<PlayRecord> played;
    std::size_t dropped = 0;  // plays recorded since Clear that are no longer kept
    std::size_t kept = Audio::kDefaultKeptPlays;
    std::function<void(const PlayRecord&)> sink;
    float master = 1;
    float effects = 1;
};

// Each play removed moves into the dropped tally, so Count does not change: with kept at 2 and
// three plays stored, one goes and Count still gives 3.
void Trim(AudioState& s) {
    while (s.played.size() > s.kept) {
        s.played.pop_front();
        ++s.dropped;
    }
}

AudioState& State() { return World::Current().Get<AudioState>(); }

// std::clamp would hand NaN back, as comparisons with it are false, so NaN is turned to 0 first.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ClipRef MakeClip(std::string name, float length) {
    if (!std::isfinite(length) || length < 0) {
        Log::Error("audio clip " + name + ": bad length, using 0");
        length = 0;
    }
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
}

// ---- AudioSource ----

float AudioSource::Rate() const { return std::isfinite(pitch) ? std::fabs(pitch) : 0.0f; }

// Starting at 1 with 2 real seconds gone and pitch -1.5, this gives 1 + 2 * 1.5 = 4. The result is
// neither wrapped nor held to the clip's length; isPlaying compares the two.
float AudioSource::Position() const {
    return startPosition_ + static_cast<float>(Time::realtimeSinceStartup() - since_) * Rate();
}

bool AudioSource::Audible(const char* what, const ClipRef& c) {
    const GameObject& g = gameObject();
    if (!c) {
        Log::Error(std::string(what) + ": no clip on " + g.Path());
        return false;
    }
    if (!alive() || !enabled || !g.activeInHierarchy() || g.destroying()) {
        Log::Error(std::string(what) + ": " + g.Path() + " is hidden or disabled");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!Audible("play sound", clip)) return;
    playing_ = true;
    paused_ = false;
    startPosition_ = 0;
    since_ = Time::realtimeSinceStartup();
    Audio::Record({clip->name, gameObject().Path(), mixedVolume(), mute, false, Time::frameCount(),
                   loop, pitch, this});
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
    if (!Audible("play sound", oneShot)) return;
    // One-shots leave the playback state alone. A mixed volume of 0.8 with scale 0.5 records 0.4;
    // mute travels separately and does not lower it.
    float v = Clamp01(mixedVolume() * Clamp01(volumeScale));
    Audio::Record({oneShot->name, gameObject().Path(), v, mute, true, Time::frameCount(), false,
                   pitch, this});
}

float AudioSource::mixedVolume() const {
    const float mix = Audio::masterVolume() * (music ? 1.0f : Audio::effectsVolume());
    return Clamp01(Clamp01(volume) * mix);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    startPosition_ = 0;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    // Banks the progress so far. UnPause restarts since_, so a clip paused at 2 seconds resumes at
    // 2 however long the pause was.
    startPosition_ = Position();
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    since_ = Time::realtimeSinceStartup();
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !clip || !alive() || !enabled) return false;
    if (!gameObject().activeInHierarchy()) return false;
    // At rate 0 (pitch 0 or non-finite) the position stands still, so a clip with a positive
    // length counts as playing until it is stopped.
    return loop || Position() < clip->length;
}

void AudioSource::Awake() {
    if (playOnAwake && enabled) Play();
}

void AudioSource::OnDisable() { Stop(); }

// ---- Audio ----

const std::deque<PlayRecord>& Audio::Played() { return State().played; }

std::size_t Audio::Count() { return State().dropped + State().played.size(); }

void Audio::Clear() {
    State().played.clear();
    State().dropped = 0;
}

void Audio::SetKeptPlays(std::size_t count) {
    AudioState& s = State();
    s.kept = std::max<std::size_t>(count, 1);
    Trim(s);
}

std::size_t Audio::KeptPlays() { return State().kept; }

int Audio::CountPlayed(std::string_view clip) {
    const auto& p = State().played;
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [clip](const PlayRecord& r) { return r.clip == clip; }));
}

void Audio::SetOutput(std::function<void(const PlayRecord&)> sink) {
    State().sink = std::move(sink);
}

void Audio::SetMix(float master, float effects) {
    State().master = Clamp01(master);
    State().effects = Clamp01(effects);
}

float Audio::masterVolume() { return State().master; }

float Audio::effectsVolume() { return State().effects; }

void Audio::Record(PlayRecord record) {
    AudioState& s = State();
    Log::Debug("play sound: " + record.clip + " on " + record.object);
    s.played.push_back(record);
    Trim(s);
    // A copy of the sink: it may replace itself or clear the records.
    if (auto sink = s.sink) sink(record);
}

}  // namespace engine
