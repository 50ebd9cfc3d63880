#pragma once
// Tweens: values that move over time along an ease curve, for the game's title and splash
// animations.
//
//   tween::ScaleTo(logo, {1, 1, 0}, tween::kX | tween::kY, 0.1f).SetEase(tween::Ease::OutSine);
//   tween::Value(&prompt, 1, 0, 0.7f, [](float a) { ... })
//       .SetLoops(tween::kEndless, tween::LoopType::PingPong);
//
// Every tween belongs to an object (the object it moves, or the owner given to Value) and is
// killed with it: once the object is destroyed the tween is dropped without touching anything.
// Tweens run on scaled game time. The engine advances them once a frame, in its frame-service
// phase (after the routines, see engine.h), from the frame after the one they were made on: a
// tween made between two frames, or anywhere in a frame, first moves on the next frame. A delay
// is waited out first; the start value (position, scale, rotation) is read when the delay is
// over, so a tween moves from wherever its object is by then. A run that ends lands exactly on
// its end value.
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/tween/ease.h"

namespace tween {

// What happens when a run ends and more runs are left.
enum class LoopType {
    None,      // one run; a loop count above 1 runs it again from the start
    PingPong,  // every other run goes back from the end to the start
    Restart,   // every run starts again from the start value
};

// Axes a move or a scale changes; the others keep whatever value they have as it runs.
using Axes = unsigned;
inline constexpr Axes kX = 1, kY = 2, kZ = 4, kXYZ = kX | kY | kZ;

// A loop count for "without end".
inline constexpr int kEndless = -1;
// How long a shake lasts when not told otherwise, seconds.
inline constexpr float kDefaultShakeDuration = 1.0f;

namespace detail {
struct TweenState;
}

// A handle to a tween; copies refer to the same tween. Settings given after the tween has
// started apply from its next step.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : state_(std::move(s)) {}

    Tween& SetEase(Ease ease);
    // `runs` runs in all (kEndless: no end); 0 or 1 is a single run.
    Tween& SetLoops(int runs, LoopType type = LoopType::Restart);
    // Seconds of game time before the tween starts; negative reads as 0.
    Tween& SetDelay(float seconds);
    // Called once, after the step on which the last run ends.
    Tween& OnComplete(std::function<void()> done);

    // Stops the tween where it is; it never moves again.
    void Kill();
    // Neither finished, killed nor dropped with its object.
    bool active() const;
    // Seconds of game time run so far, the delay excluded.
    float elapsed() const;

private:
    std::shared_ptr<detail::TweenState> state_;
};

// Moves `target` to the world position `to` on `axes` over `duration` seconds.
Tween MoveTo(engine::GameObject* target, engine::Vec3 to, Axes axes, float duration);
// Scales `target` to the local scale `to` on `axes` over `duration` seconds.
Tween ScaleTo(engine::GameObject* target, engine::Vec3 to, Axes axes, float duration);
// Shakes the local rotation of `target`: it swings `vibrato` times back and forth about each
// axis, by up to `strength` degrees of that axis at first, the amplitude dying away to 0 over
// the run, and ends on the rotation it started from.
Tween ShakeRotation(engine::GameObject* target, engine::Vec3 strength,
                    float duration = kDefaultShakeDuration, int vibrato = 10);
// Runs a number from `from` to `to` over `duration` seconds and hands its value to `onUpdate`
// on every step; it lives as long as `owner` does.
Tween Value(engine::Object* owner, float from, float to, float duration,
            std::function<void(float)> onUpdate);

// Every live tween, stepped by the engine's frame service "tweens".
class Tweens {
public:
    // Advances every tween by `scaledDt` seconds of game time (the engine calls it once a frame
    // with Time::deltaTime(); tests and benchmarks may call it directly).
    static void Step(float scaledDt);
    // Tweens neither finished nor killed (those whose object is gone count until the next step).
    static std::size_t Count();
    // Kills every tween of `target`; returns how many.
    static int Kill(const engine::Object* target);
    static void KillAll();
};

}  // namespace tween
