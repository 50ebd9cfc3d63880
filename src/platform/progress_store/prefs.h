#pragma once
// The current world's store that the game's components read and write through, as a static
// facade. Each world starts with an empty MemoryStore; the game installs its SqliteStore at
// start-up. Not thread-safe: the game touches it from its one thread only.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/progress_store/store.h"

namespace progress {

// a + b held within the range of a stored integer: a sum past either end stays at that end, so
// a counter never wraps round to the other sign (and no signed overflow happens on the way).
constexpr int32_t SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Clamping b first keeps a + b itself inside int64.
    const int64_t sum = a + std::clamp(b, lo - hi, hi - lo);
    return static_cast<int32_t>(std::clamp(sum, lo, hi));
}

class Prefs {
public:
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static void SetInt(std::string_view key, int32_t value);
    // Adds `delta` to the integer at `key` (missing: `def`), held at the integer limits, writes
    // the sum and returns it. Every counter and balance the game raises goes through here.
    static int32_t AddInt(std::string_view key, int64_t delta, int32_t def = 0);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetString(std::string_view key, std::string_view value);
    // Replaces (and destroys) the current store; a null store installs an empty MemoryStore.
    static void Use(std::unique_ptr<ProgressStore> store);
    static ProgressStore& Store();
};

}  // namespace progress
