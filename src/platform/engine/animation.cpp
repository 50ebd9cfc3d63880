/*
 * Keeps time, weight and timed events for a set of named clips and moves the enabled ones on once
 * per frame. Starting a clip, directly or from the queue, goes through PlayNow or CrossFadeNow,
 * which make it the current clip and halt the others or fade them out. Update then advances times
 * and weights, hands over to the next queued clip when the current one ends, and runs the
 * collected event callbacks last. current_ and currentClip_ describe the same clip, so they have
 * to change together.
 */
#include "platform/engine/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

// A huge step on a short loop would spin; past this many wraps in one frame the rest is skipped
// without events.
constexpr int kMaxWrapsPerFrame = 1000;

float SafeLength(float length, const std::string& name) {
    if (std::isfinite(length) && length >= 0) return length;
    Log::Error("animation clip " + name + ": bad length, using 0");
    return 0;
}

}  // namespace

// ---- clips ----

Animation::Clip* Animation::Find(std::string_view name) {
    // Each clip is held through its own pointer, so the address returned here, and currentClip_,
    // stay valid while clips_ grows.
    for (auto& c : clips_)
        if (c->state.name == name) return c.get();
    return nullptr;
}

const Animation::Clip* Animation::Find(std::string_view name) const {
    for (auto& c : clips_)
        if (c->state.name == name) return c.get();
    return nullptr;
}

Animation::Clip* Animation::Known(std::string_view name, const char* what) {
    Clip* c = Find(name);
    if (!c)
        Log::Error("animation " + gameObject().Path() + ": " + what + " unknown clip \"" +
                   std::string(name) + "\"");
    return c;
}

void Animation::AddClip(std::string name, float length, bool loop) {
    length = SafeLength(length, name);
    // Adding a known name changes the clip in place: its events, weight and playing state stay,
    // and only its time is pulled back into the new length.
    if (Clip* c = Find(name)) {
        c->state.length = length;
        c->state.loop = loop;
        c->state.time = std::clamp(c->state.time, 0.0f, length);
        return;
    }
    auto c = std::make_unique<Clip>();
    c->state.name = std::move(name);
    c->state.length = length;
    c->state.loop = loop;
    clips_.push_back(std::move(c));
}

AnimationState& Animation::operator[](std::string_view name) {
    if (Clip* c = Known(name, "state of")) return c->state;
    // A fresh stand-in each time, so writes to it never carry over.
    dummy_ = AnimationState{};
    // The same object serves every unknown name, so a reference returned earlier sees this reset
    // too.
    dummy_.name = std::string(name);
    return dummy_;
}

bool Animation::HasClip(std::string_view name) const { return Find(name) != nullptr; }

void Animation::AddEvent(std::string_view clip, float time, std::function<void()> fn) {
    Clip* c = Known(clip, "event on");
    if (!c) return;
    if (!fn || std::isnan(time)) {
        Log::Error("animation " + gameObject().Path() + ": bad event on clip \"" +
                   std::string(clip) + "\" ignored");
        return;
    }
    // A time outside the clip moves to its nearer end: 3 on a clip of length 2 becomes 2. Infinite
    // times are handled the same way.
    time = std::clamp(time, 0.0f, c->state.length);
    // Kept sorted by time; events at the same time run in the order they were added.
    auto at = std::upper_bound(c->events.begin(), c->events.end(), time,
                               [](float t, const Event& e) { return t < e.time; });
    c->events.insert(at, Event{time, std::move(fn)});
}

// ---- playing ----

void Animation::Begin(Clip& c) {
    // A clip with negative speed starts at its end. fresh marks that an event lying exactly on the
    // starting time has yet to be raised. The weight is left to the caller.
    c.state.time = c.state.speed < 0 ? c.state.length : 0;
    c.state.enabled = true;
    c.fresh = true;
}

// Leaves current_ and currentClip_ alone; a caller that halts the current clip has to update them.
void Animation::Halt(Clip& c) {
    c.state.enabled = false;
    c.state.weight = 0;
    c.state.time = 0;
    c.targetWeight = 0;
    c.fadeRate = 0;
    c.fresh = false;
}

void Animation::Remember(const std::string& clip) {
    // Keep the record bounded over a long run: past the limit the oldest tenth goes.
    if (history_.size() >= kHistoryLimit)
        history_.erase(history_.begin(), history_.begin() + kHistoryLimit / 10);
    history_.push_back(clip);
}

void Animation::PlayNow(Clip& clip, bool rewind) {
    for (auto& other : clips_)
        if (other.get() != &clip) Halt(*other);
    // Without rewind, a clip that is already playing carries on from its present time and only its
    // weight jumps to 1.
    if (rewind || !clip.state.enabled) Begin(clip);
    clip.state.weight = 1;
    clip.targetWeight = 1;
    clip.fadeRate = 0;
    current_ = clip.state.name;
    currentClip_ = &clip;
    Remember(current_);
}

void Animation::CrossFadeNow(Clip& clip, float fadeLength, bool rewind) {
    // fadeLength must be above 0. The rate is weight per second: a length of 0.5 gives 2, so a
    // clip at weight 1 is gone after 0.5 seconds and one at 0.4 after 0.2.
    float rate = 1 / fadeLength;
    for (auto& other : clips_) {
        if (other.get() == &clip || !other->state.enabled) continue;
        other->targetWeight = 0;
        other->fadeRate = rate;
    }
    if (rewind || !clip.state.enabled) {
        // A clip still playing, perhaps half faded out, keeps its weight even when rewound, so the
        // blend does not jump.
        if (!clip.state.enabled) clip.state.weight = 0;
        Begin(clip);
    }
    clip.targetWeight = 1;
    clip.fadeRate = rate;
    current_ = clip.state.name;
    currentClip_ = &clip;
    Remember(current_);
}

bool Animation::Play(std::string_view name) {
    Clip* c = Known(name, "play");
    if (!c) return false;
    queue_.clear();
    PlayNow(*c, false);
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    Clip* c = Known(name, "cross-fade to");
    if (!c) return;
    queue_.clear();
    if (fadeLength > 0)
        CrossFadeNow(*c, fadeLength, false);
    else
        PlayNow(*c, false);  // no fade (or NaN): a plain switch
}

void Animation::CrossFadeQueued(std::string_view name, float fadeLength) {
    Clip* c = Known(name, "queue");
    if (!c) return;
    float fade = fadeLength > 0 ? fadeLength : 0;
    if (current_.empty()) {
        if (fade > 0)
            CrossFadeNow(*c, fade, true);
        else
            PlayNow(*c, true);
        return;
    }
    // Update now stops the current clip at its next end even if it loops: a one-second loop at
    // 0.7, at speed 1, hands over 0.3 seconds later.
    queue_.push_back({std::string(name), fade});
}

void Animation::PlayQueued(std::string_view name) { CrossFadeQueued(name, 0); }

// The queue must not be empty. The clip is started through the Now methods because Play and
// CrossFade would clear the entries still waiting.
void Animation::StartNextQueued() {
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    Clip* c = Find(next.name);
    if (!c) return;  // clips are never removed, so this does not happen
    // A queued clip always starts from its beginning, even when it is the one that just ended.
    if (next.fade > 0)
        CrossFadeNow(*c, next.fade, true);
    else
        PlayNow(*c, true);
}

void Animation::Stop() {
    for (auto& c : clips_) Halt(*c);
    queue_.clear();
    current_.clear();
    currentClip_ = nullptr;
}

void Animation::Stop(std::string_view name) {
    Clip* c = Known(name, "stop");
    if (!c) return;
    Halt(*c);
    // Stopping a clip that is not current leaves the queue alone; stopping the current one moves
    // on to the next entry at once.
    if (name != current_) return;
    current_.clear();
    currentClip_ = nullptr;
    if (!queue_.empty()) StartNextQueued();
}

bool Animation::IsPlaying(std::string_view name) const {
    const Clip* c = Find(name);
    return c && c->state.enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(clips_.begin(), clips_.end(),
                       [](const auto& c) { return c->state.enabled; });
}

std::string Animation::current() const { return current_; }

// ---- the per-frame step ----

bool Animation::Advance(Clip& c, float delta, bool stopAtEnd,
                        std::vector<std::function<void()>>& due) {
    // Moves the clip by delta, already scaled by speed, and returns whether it reached the end it
    // was heading for. Callbacks are only copied into due, in the order they are passed. A zero
    // step returns early and keeps fresh, so a paused clip does not lose its starting event.
    AnimationState& s = c.state;
    const float length = s.length;
    if (std::isnan(delta) || delta == 0) return false;

    // Events in [lo, hi]; an open end leaves out an event right on it.
    auto gather = [&](float lo, float hi, bool withLo, bool withHi, bool backwards) {
        auto hit = [&](const Event& e) {
            return (e.time > lo || (withLo && e.time == lo)) &&
                   (e.time < hi || (withHi && e.time == hi));
        };
        if (backwards) {
            for (auto it = c.events.rbegin(); it != c.events.rend(); ++it)
                if (hit(*it)) due.push_back(it->fn);
        } else {
            for (auto& e : c.events)
                if (hit(e)) due.push_back(e.fn);
        }
    };

    if (length <= 0) {  // an empty clip ends at once
        // Events on an empty clip sit at 0 and are raised once per start, even if it loops.
        if (c.fresh) gather(0, 0, true, true, false);
        s.time = 0;
        c.fresh = false;
        return true;
    }

    float t = std::isnan(s.time) ? 0 : std::clamp(s.time, 0.0f, length);
    bool fresh = c.fresh;
    bool reached = false;
    if (delta > 0) {
        float left = delta;
        for (int wraps = 0;;) {
            // Landing exactly on the end counts as reaching it. With length 1, t 0.9 and left 0.3,
            // the first pass raises events after 0.9 up to 1.0 and leaves 0.2; the second raises
            // those from 0 to 0.2.
            float end = t + left;
            if (end < length) {
                gather(t, end, fresh, true, false);
                t = end;
                fresh = false;
                break;
            }
            gather(t, length, fresh, true, false);
            reached = true;
            left -= length - t;
            if (stopAtEnd) {
                t = length;
                fresh = false;
                break;
            }
            t = 0;
            // The new lap has not raised its event at 0 yet. If no time is left, that event waits
            // for the next step.
            fresh = true;
            if (left <= 0) break;
            if (c.events.empty()) {
                // No events to raise on the laps in between (a clip sped up many times over):
                // straight to where the last lap ends.
                t = std::fmod(left, length);
                fresh = t == 0;
                break;
            }
            if (++wraps >= kMaxWrapsPerFrame) {
                t = std::fmod(left, length);
                fresh = false;
                break;
            }
        }
    } else {
        // Mirror of the forward case. With length 2, t 0.5 and delta -0.8, it raises events from
        // 0.5 down to 0, wraps to 2 with 0.3 left and stops at 1.7.
        float left = -delta;
        for (int wraps = 0;;) {
            float end = t - left;
            if (end > 0) {
                gather(end, t, true, fresh, true);
                t = end;
                fresh = false;
                break;
            }
            gather(0, t, true, fresh, true);
            reached = true;
            left -= t;
            if (stopAtEnd) {
                t = 0;
                fresh = false;
                break;
            }
            t = length;
            fresh = true;
            if (left <= 0) break;
            if (c.events.empty()) {
                const float back = std::fmod(left, length);
                t = length - back;
                fresh = back == 0;
                break;
            }
            if (++wraps >= kMaxWrapsPerFrame) {
                t = length - std::fmod(left, length);
                fresh = false;
                break;
            }
        }
    }
    s.time = t;
    c.fresh = fresh;
    return reached;
}

void Animation::Awake() {
    // A clip started before Awake is not replaced by the default one.
    if (playAutomatically && !defaultClip.empty() && !isPlaying()) Play(defaultClip);
}

void Animation::Update() {
    const float dt = Time::deltaTime();
    std::vector<std::function<void()>> due;
    bool currentEnded = false;
    for (auto& up : clips_) {
        Clip& c = *up;
        AnimationState& s = c.state;
        if (!s.enabled) continue;
        const bool isCurrent = &c == currentClip_;
        // The current clip stops at its end when something is queued after it.
        const bool stopAtEnd = !s.loop || (isCurrent && !queue_.empty());
        const bool reached = Advance(c, dt * s.speed, stopAtEnd, due);
        if (c.fadeRate > 0) {
            float step = c.fadeRate * dt;
            s.weight = s.weight < c.targetWeight ? std::min(c.targetWeight, s.weight + step)
                                                 : std::max(c.targetWeight, s.weight - step);
        } else {
            // With no fade set, the weight returns to its target each frame, so a weight written
            // through operator[] does not last.
            s.weight = c.targetWeight;
        }
        if (isCurrent) {
            // Only noted here: switching inside the loop would change currentClip_ midway and
            // advance the new clip this frame only if it came later in clips_.
            if (reached && stopAtEnd) currentEnded = true;
        } else if (s.weight <= 0) {
            // Only clips fading out are playing besides the current one; a non-looping one holds
            // its last pose until it has faded.
            Halt(c);
        }
    }
    if (currentEnded) {
        if (!queue_.empty()) {
            // Time left over past the end is not carried into the next clip. If the next one fades
            // in, a looping clip that stopped for it goes on looping while it fades out.
            StartNextQueued();
        } else {
            if (currentClip_) Halt(*currentClip_);
            current_.clear();
            currentClip_ = nullptr;
        }
    }
    // Events run last, on the settled state; one may stop this player or destroy its object.
    if (due.empty()) return;
    // The callbacks are local copies, so they stay valid if one edits the events or destroys this
    // object. Stopping the player does not cancel those still due; only its destruction ends the
    // loop.
    Ref<Animation> self(this);
    for (auto& fn : due) {
        if (!self) break;
        fn();
    }
}

}  // namespace engine
