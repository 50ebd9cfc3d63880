#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_placement.h"

namespace tween {

namespace detail {

struct TweenState {
    engine::Ref<engine::Object> owner;
    engine::Ref<engine::GameObject> moved;  // set when the tween moves an object (UI follows)
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Linear;
    int runs = 1;  // kEndless: no end
    LoopType loop = LoopType::None;
    std::int64_t bornFrame = 0;
    double time = 0;  // seconds run since the delay ended
    bool started = false;
    bool finished = false;
    std::function<void()> begin;       // reads the start value
    std::function<void(float)> apply;  // shows the eased progress 0..1 of the current run
    std::function<void()> done;
};

}  // namespace detail

using detail::TweenState;

namespace {

constexpr float kPi = 3.14159265358979f;

// The tweens of a world.
struct TweenWorld {
    std::vector<std::shared_ptr<TweenState>> all;
    bool registered = false;  // the frame service that steps them
};

std::vector<std::shared_ptr<TweenState>>& All() {
    return engine::World::Current().Get<TweenWorld>().all;
}

// The engine steps the tweens once a frame; registering again replaces the same service.
void EnsureService() {
    bool& registered = engine::World::Current().Get<TweenWorld>().registered;
    if (registered) return;
    registered = true;
    engine::Engine::AddFrameService("tweens",
                                    [](float) { Tweens::Step(engine::Time::deltaTime()); });
}

float Checked(float duration, const char* what) {
    if (std::isfinite(duration) && duration >= 0) return duration;
    engine::Log::Error(std::string("tween: ") + what +
                       " duration must be 0 or more; it ends at once");
    return 0;
}

std::shared_ptr<TweenState> Make(engine::Object* owner, float duration, const char* what) {
    EnsureService();
    auto s = std::make_shared<TweenState>();
    s->owner = owner;
    s->duration = Checked(duration, what);
    s->bornFrame = engine::Time::frameCount();
    if (!owner) {
        engine::Log::Error(std::string("tween: ") + what + " without an object; nothing moves");
        s->finished = true;
        return s;
    }
    All().push_back(s);
    return s;
}

// Replaces the components of `from` named in `axes` by those of `to`.
engine::Vec3 OnAxes(engine::Vec3 from, engine::Vec3 to, Axes axes) {
    return {axes & kX ? to.x : from.x, axes & kY ? to.y : from.y, axes & kZ ? to.z : from.z};
}

// Where one run stands after `time` seconds: the run's progress 0..1 (reversed on the way back
// of a ping-pong) and whether the last run is over.
struct Position {
    float progress;
    bool over;
};
Position Where(const TweenState& s) {
    const double runs = s.runs == kEndless ? INFINITY : std::max(s.runs, 1);
    double run = 0, frac = 1;
    bool over = false;
    if (s.duration <= 0) {
        over = std::isfinite(runs);
        run = over ? runs - 1 : 0;
    } else {
        const double cycles = s.time / s.duration;
        if (cycles >= runs) {
            over = true;
            run = runs - 1;
        } else {
            run = std::floor(cycles);
            frac = cycles - run;
        }
    }
    float p = static_cast<float>(frac);
    if (s.loop == LoopType::PingPong && std::fmod(run, 2.0) == 1.0) p = 1 - p;
    return {p, over};
}

void StepOne(TweenState& s, float dt) {
    if (s.delay > 0) {
        s.delay -= dt;
        if (s.delay > 0) return;
        dt = -s.delay;  // what is left of this step runs the tween
        s.delay = 0;
    }
    if (!s.started) {
        s.started = true;
        if (s.begin) s.begin();
    }
    s.time += dt;
    const Position at = Where(s);
    if (s.apply) s.apply(Evaluate(s.ease, at.progress));
    if (auto* moved = s.moved.get()) engine::UiPlacement::ApplyTree(*moved);
    if (at.over) s.finished = true;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int runs, LoopType type) {
    if (state_) {
        state_->runs = runs < 0 ? kEndless : std::max(runs, 1);
        state_->loop = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (state_ && !state_->started)
        state_->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> done) {
    if (state_) state_->done = std::move(done);
    return *this;
}

void Tween::Kill() {
    if (state_) state_->finished = true;
}

bool Tween::active() const { return state_ && !state_->finished && state_->owner; }

float Tween::elapsed() const { return state_ ? static_cast<float>(state_->time) : 0; }

namespace {

// A tween of one transform value of `target`: `read` takes the start value from the transform
// when the tween starts, `write(transform, start, eased)` shows the eased progress.
template <class V, class Read, class Write>
Tween TransformTween(engine::GameObject* target, float duration, const char* what, Read read,
                     Write write) {
    auto s = Make(target, duration, what);
    if (s->finished) return Tween(s);
    s->moved = target;
    auto from = std::make_shared<V>();
    engine::Ref<engine::GameObject> ref(target);
    s->begin = [ref, from, read] { *from = read(ref->transform()); };
    s->apply = [ref, from, write](float e) { write(ref->transform(), *from, e); };
    return Tween(s);
}

}  // namespace

Tween MoveTo(engine::GameObject* target, engine::Vec3 to, Axes axes, float duration) {
    return TransformTween<engine::Vec3>(
        target, duration, "move", [](engine::Transform& t) { return t.position(); },
        [to, axes](engine::Transform& t, engine::Vec3 from, float e) {
            t.SetPosition(OnAxes(t.position(), engine::Vec3::Lerp(from, to, e), axes));
        });
}

Tween ScaleTo(engine::GameObject* target, engine::Vec3 to, Axes axes, float duration) {
    return TransformTween<engine::Vec3>(
        target, duration, "scale", [](engine::Transform& t) { return t.localScale; },
        [to, axes](engine::Transform& t, engine::Vec3 from, float e) {
            t.localScale = OnAxes(t.localScale, engine::Vec3::Lerp(from, to, e), axes);
        });
}

Tween ShakeRotation(engine::GameObject* target, engine::Vec3 strength, float duration,
                    int vibrato) {
    const float swings = static_cast<float>(std::max(vibrato, 1));
    return TransformTween<engine::Quat>(
        target, duration, "shake", [](engine::Transform& t) { return t.localRotation; },
        [strength, swings](engine::Transform& t, engine::Quat from, float e) {
            const float amplitude = (1 - e) * std::sin(2 * kPi * swings * e);
            t.localRotation = from * engine::Quat::Euler(strength * amplitude);
        });
}

Tween Value(engine::Object* owner, float from, float to, float duration,
            std::function<void(float)> onUpdate) {
    auto s = Make(owner, duration, "value");
    if (s->finished) return Tween(s);
    s->apply = [from, to, onUpdate = std::move(onUpdate)](float e) {
        if (onUpdate) onUpdate(from + (to - from) * e);
    };
    return Tween(s);
}

void Tweens::Step(float scaledDt) {
    if (!(scaledDt >= 0) || !std::isfinite(scaledDt)) scaledDt = 0;
    auto& all = All();
    const std::int64_t frame = engine::Time::frameCount();
    // Tweens made during this loop (by a callback) are appended and wait for the next frame; a
    // callback that kills every tween empties the list, which ends the loop.
    for (std::size_t i = 0, n = all.size(); i < n && i < all.size(); ++i) {
        std::shared_ptr<TweenState> s = all[i];
        if (s->finished || !s->owner || s->bornFrame == frame) continue;
        StepOne(*s, scaledDt);
        // A callback may have destroyed the owner or killed the tween.
        if (s->finished && s->owner && s->done) {
            auto done = std::move(s->done);
            done();
        }
    }
    std::erase_if(all, [](const auto& s) { return s->finished || !s->owner; });
}

std::size_t Tweens::Count() {
    return static_cast<std::size_t>(
        std::count_if(All().begin(), All().end(), [](const auto& s) { return !s->finished; }));
}

int Tweens::Kill(const engine::Object* target) {
    int n = 0;
    for (auto& s : All())
        if (!s->finished && s->owner.get() == target) {
            s->finished = true;
            ++n;
        }
    return n;
}

void Tweens::KillAll() {
    for (auto& s : All()) s->finished = true;
    All().clear();
}

}  // namespace tween
