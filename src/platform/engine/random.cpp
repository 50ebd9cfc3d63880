/*
 * Every draw takes one 32-bit number from the current world's generator, and the ranges shape it
 * without keeping state of their own. The count and order of calls therefore decide what a seed
 * yields.
 */
#include "platform/engine/random.h"

#include "platform/engine/world.h"

namespace engine {

void Random::InitState(std::uint32_t seed) {
    detail::RandomState& state = World::Current().random_;
    state.seed = seed;
    state.generator.seed(seed);
}

std::uint32_t Random::seed() { return World::Current().random_.seed; }

std::uint32_t Random::Next() {
    return static_cast<std::uint32_t>(World::Current().random_.generator());
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting, as the full int range has a span of 4294967295, too large for an
    // int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling so every value is equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    // For a span of 10 the limit is 4294967290, so the six highest draws are repeated; they would
    // favour 0 to 5.
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(Next() / 4294967295.0); }

float Random::Range(float min, float max) {
    float v = min + (max - min) * value();
    // Guard the ends against rounding past them.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace engine
