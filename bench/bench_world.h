#pragma once
// The world of a benchmark program that draws or loads missions: made on first use and kept for
// as long as the program runs, so that the offscreen view opened on it (with its sound output)
// serves every scene the benchmarks load into it.
#include "platform/engine/world.h"

namespace bench {

inline engine::World& BenchWorld() {
    static engine::World world;
    return world;
}

}  // namespace bench
