#pragma once
// Ease curves: how a tween's progress through one run maps to how far its value has moved.
// Every curve takes t in [0, 1] (values outside are clamped) and gives 0 at t = 0 and 1 at t = 1.
namespace tween {

enum class Ease {
    Linear,     // t
    InSine,     // 1 - cos(t x pi/2): starts slowly along a quarter sine wave
    OutSine,    // sin(t x pi/2): ends slowly along a quarter sine wave
    InOutSine,  // (1 - cos(t x pi)) / 2
    InExpo,     // 2^(10t - 10), exactly 0 at t = 0
    OutExpo,    // 1 - 2^(-10t), exactly 1 at t = 1
    InOutExpo,  // InExpo over the first half, OutExpo over the second
};

// The eased progress for `t`; NaN reads as 0.
float Evaluate(Ease ease, float t);

}  // namespace tween
