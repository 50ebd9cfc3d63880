/*
 * Checks Evaluate(), which turns a curve and a progress t into an eased value. One test compares
 * chosen points with worked-out numbers, within a small tolerance. The other demands exact ends,
 * defined results for t outside 0 to 1, and no step backwards for the seven curves it lists. The
 * tests share no state, so their order does not matter.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tween {
namespace {

TEST(Ease, KnownValues) {
    struct Case {
        const char* name;
        Ease ease;
        float t;
        float expected;
    };
    // The names carry the formulas. In-out-expo at t = 0.1 is 2^(20 * 0.1 - 10) / 2 = 2^-8 / 2 =
    // 0.001953125.
    const Case cases[] = {
        {"linear quarter", Ease::Linear, 0.25f, 0.25f},
        {"out-sine half: sin(pi/4)", Ease::OutSine, 0.5f, 0.70710678f},
        {"out-sine third: sin(pi/6)", Ease::OutSine, 1.0f / 3, 0.5f},
        {"in-sine half: 1 - cos(pi/4)", Ease::InSine, 0.5f, 0.29289322f},
        {"in-out-sine quarter", Ease::InOutSine, 0.25f, 0.14644661f},
        {"in-out-sine half", Ease::InOutSine, 0.5f, 0.5f},
        {"in-expo half: 2^-5", Ease::InExpo, 0.5f, 0.03125f},
        {"out-expo half: 1 - 2^-5", Ease::OutExpo, 0.5f, 0.96875f},
        {"in-out-expo quarter: 2^-5 / 2", Ease::InOutExpo, 0.25f, 0.015625f},
        {"in-out-expo half", Ease::InOutExpo, 0.5f, 0.5f},
        {"in-out-expo three quarters: 1 - 2^-5 / 2", Ease::InOutExpo, 0.75f, 0.984375f},
        {"in-out-expo a tenth: 2^-8 / 2", Ease::InOutExpo, 0.1f, 0.001953125f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6f) << c.name;
}

// Every curve starts at exactly 0 and ends at exactly 1, and clamps what lies outside.
TEST(Ease, EndsAndOutsideValues) {
    const Ease all[] = {Ease::Linear, Ease::InSine,  Ease::OutSine,  Ease::InOutSine,
                        Ease::InExpo, Ease::OutExpo, Ease::InOutExpo};
    // NaN fails both t <= 0 and t >= 1, so a clamp built from those comparisons alone would let it
    // through; the curves must answer 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Ease e : all) {
        const int id = static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 0), 0) << "curve " << id;
        EXPECT_EQ(Evaluate(e, 1), 1) << "curve " << id;
        EXPECT_EQ(Evaluate(e, -0.5f), 0) << "curve " << id;
        EXPECT_EQ(Evaluate(e, 3), 1) << "curve " << id;
        EXPECT_EQ(Evaluate(e, nan), 0) << "curve " << id;
        // Never going back on the way: each curve rises.
        float last = 0;
        // Equal neighbours pass. The last sample, 100 / 100.0f, is exactly 1.
        for (int i = 1; i <= 100; ++i) {
            const float v = Evaluate(e, i / 100.0f);
            EXPECT_GE(v, last) << "curve " << id << " at " << i;
            last = v;
        }
    }
}

}  // namespace
}  // namespace tween
