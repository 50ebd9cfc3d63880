#pragma once
// An animation player with named clips.
//
// Each clip keeps its state on the player: time, speed, weight. Play switches to a clip at once,
// CrossFade blends to it over a fade length, and the queued forms start a clip when the current
// one ends (a looping clip ends a cycle at its length). Clips advance in the player's per-frame
// step by Time::deltaTime() x speed, so they follow the time scale. Events attached to a clip run
// when its time passes them, after the frame's clip changes are done.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

struct AnimationState {
    std::string name;
    float length = 1;  // seconds
    float speed = 1;   // playback rate, kept across plays; negative plays backwards
    bool loop = true;
    float time = 0;  // seconds into the clip
    float weight = 0;
    bool enabled = false;  // playing (fading out included)

    // Time as a fraction of the length: 0 at the start, 1 at the end; 0 for an empty clip.
    float normalizedTime() const { return length > 0 ? time / length : 0; }
    void SetNormalizedTime(float t) { time = t * length; }
};

class Animation : public Component {
public:
    std::string defaultClip;
    bool playAutomatically = true;  // plays defaultClip at the creation step

    // Adds a clip, or changes the length and looping of the clip of that name (its speed and
    // events stay). A negative or non-finite length is logged and becomes 0.
    void AddClip(std::string name, float length, bool loop = true);
    // Unknown name: a Log::Error line and a dummy state (never crash).
    AnimationState& operator[](std::string_view name);
    bool HasClip(std::string_view name) const;

    // Switches to the clip at once and stops the others. A clip already playing goes on from
    // where it is; a stopped one starts at 0. Clears the queue. False for an unknown clip.
    bool Play(std::string_view name);
    // Fades the clip in and every other clip out over `fadeLength` seconds; clears the queue.
    void CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Starts the clip (fading) when the current clip ends, or now when nothing plays.
    void CrossFadeQueued(std::string_view name, float fadeLength = 0.3f);
    void PlayQueued(std::string_view name);
    // Stops every clip and clears the queue.
    void Stop();
    // Stops one clip; when it was the current one, the next queued clip starts.
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    std::string current() const;  // the clip faded to last ("" when stopped)
    // Calls `fn` whenever the clip's time passes `time` (clamped into the clip).
    void AddEvent(std::string_view clip, float time, std::function<void()> fn);
    // The target of every Play and CrossFade call, and each queued clip as it starts, in order.
    // Every clip played or faded to, oldest first; the most recent kHistoryLimit at most.
    const std::vector<std::string>& History() const { return history_; }
    static constexpr std::size_t kHistoryLimit = 1000;

    void Awake() override;
    // Advances clip times by Time::deltaTime() * speed; runs events; ends non-looping clips; starts
    // queued ones.
    void Update() override;

private:
    struct Event {
        float time;
        std::function<void()> fn;
    };
    struct Clip {
        AnimationState state;
        float targetWeight = 0;
        float fadeRate = 0;  // weight per second towards targetWeight; 0 jumps there
        bool fresh = false;  // started at its edge: an event right on it is still due
        std::vector<Event> events;
    };
    struct Queued {
        std::string name;
        float fade;  // <= 0: play at once
    };

    Clip* Find(std::string_view name);
    const Clip* Find(std::string_view name) const;
    Clip* Known(std::string_view name, const char* what);
    // Puts a clip at its start (the end when it plays backwards) and marks it playing.
    void Begin(Clip& clip);
    void Halt(Clip& clip);
    void PlayNow(Clip& clip, bool rewind);
    void CrossFadeNow(Clip& clip, float fadeLength, bool rewind);
    // Moves a clip on by `delta` seconds of clip time, gathering the events it passes; returns
    // true when the clip reached an end. With `stopAtEnd` it stays there, else a loop wraps.
    bool Advance(Clip& clip, float delta, bool stopAtEnd, std::vector<std::function<void()>>& due);
    void StartNextQueued();

    std::vector<std::unique_ptr<Clip>> clips_;
    std::deque<Queued> queue_;
    std::string current_;
    Clip* currentClip_ = nullptr;  // the clip named current_, so the per-frame step needs no search
    std::vector<std::string> history_;
    void Remember(const std::string& clip);
    AnimationState dummy_;
};

}  // namespace engine
