/*
 * Clamps progress, then computes the chosen curve from it, keeping no state between calls.
 */
#include "platform/tween/ease.h"

#include <cmath>

namespace tween {

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

float Evaluate(Ease ease, float t) {
    // InExpo at 0 would give 2^-10 rather than 0, so the ends are returned exactly here.
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(t * kPi)) / 2;
        case Ease::InExpo:
            return std::exp2(10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        // At 0.25 this gives 2^-5 / 2 = 0.015625, at 0.75 the mirrored 0.984375.
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    }
    return t;
}

}  // namespace tween
