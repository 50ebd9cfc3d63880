#pragma once
// The seedable random generator of the current world (each world starts on seed 12345). Its own
// distributions (not the standard library's) keep a seed's sequence the same on every platform
// and compiler.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // Uniform integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Uniform real in [min, max] (both ends included); the ends may be given in either order.
    static float Range(float min, float max);
    // Uniform real in [0, 1].
    static float value();
    static std::uint32_t seed();

private:
    static std::uint32_t Next();
};

}  // namespace engine
