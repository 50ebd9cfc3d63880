#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

// Plenty for any test or scenario; a long session drops its oldest tenth past this.
constexpr std::size_t kMaxRecords = 100000;

struct AudioState {
    std::vector<PlayRecord> played;
    std::function<void(const PlayRecord&)> sink;
};

AudioState& State() { return World::Current().Get<AudioState>(); }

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
    Audio::Record({clip->name, gameObject().Path(), Clamp01(volume), mute, false,
                   Time::frameCount(), loop, pitch, this});
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
    if (!Audible("play sound", oneShot)) return;
    float v = Clamp01(Clamp01(volume) * Clamp01(volumeScale));
    Audio::Record({oneShot->name, gameObject().Path(), v, mute, true, Time::frameCount(), false,
                   pitch, this});
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    startPosition_ = 0;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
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
    return loop || Position() < clip->length;
}

void AudioSource::Awake() {
    if (playOnAwake && enabled) Play();
}

void AudioSource::OnDisable() { Stop(); }

// ---- Audio ----

const std::vector<PlayRecord>& Audio::Played() { return State().played; }

void Audio::Clear() { State().played.clear(); }

int Audio::CountPlayed(std::string_view clip) {
    const auto& p = State().played;
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [clip](const PlayRecord& r) { return r.clip == clip; }));
}

void Audio::SetOutput(std::function<void(const PlayRecord&)> sink) {
    State().sink = std::move(sink);
}

void Audio::Record(PlayRecord record) {
    AudioState& s = State();
    Log::Debug("play sound: " + record.clip + " on " + record.object);
    if (s.played.size() >= kMaxRecords)
        s.played.erase(s.played.begin(),
                       s.played.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 10));
    s.played.push_back(record);
    // A copy of the sink: it may replace itself or clear the records.
    if (auto sink = s.sink) sink(record);
}

}  // namespace engine
