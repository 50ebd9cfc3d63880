// Additions to stored integers stay within the integer limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

namespace progress {
namespace {

// Checks that adding to a stored 32-bit integer stops at the type's limits instead of wrapping
// round. The first table calls SaturatingAdd directly with 64-bit steps; the second goes through
// Prefs::AddInt and reads the key again, so both the returned sum and the saved one are covered.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(SaturatingAdd, HoldsAtTheLimits) {
    struct Case {
        const char* name;
        int32_t a;
        int64_t b;
        int32_t sum;
    };
    // The last step is 4294967295, which does not fit in 32 bits; widening kMax first keeps the
    // subtraction itself from overflowing.
    const std::vector<Case> cases = {
        {"plain", 40, 2, 42},
        {"down through zero", 5, -10, -5},
        {"onto the top", kMax - 1, 1, kMax},
        {"past the top", 2147483600, 100, kMax},
        {"past the bottom", kMin + 3, -4, kMin},
        {"a huge step up", 0, std::numeric_limits<int64_t>::max(), kMax},
        {"a huge step down", 0, std::numeric_limits<int64_t>::min(), kMin},
        {"from the bottom to the top", kMin, int64_t{kMax} - kMin, kMax},
    };
    for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.name;
}

TEST(SaturatingAdd, AddIntWritesTheHeldSum) {
    struct Case {
        const char* name;
        bool stored;
        int32_t before;
        int64_t delta;
        int32_t after;
    };
    const std::vector<Case> cases = {
        {"missing key starts from the default", false, 0, 10, 17},
        {"a stored balance", true, 90, 10, 100},
        {"a rewarded grant at the top", true, 2147483600, 100, kMax},
        {"a debt at the bottom", true, kMin, -1, kMin},
    };
    for (const Case& c : cases) {
        // A new store for each case leaves "coins" missing unless the case stores it.
        Prefs::Use(std::make_unique<MemoryStore>());
        if (c.stored) Prefs::SetInt("coins", c.before);
        // The last argument is the default for a missing key: 7 + 10 gives 17, while a stored 90
        // ignores it and gives 100.
        EXPECT_EQ(Prefs::AddInt("coins", c.delta, 7), c.after) << c.name;
        EXPECT_EQ(Prefs::GetInt("coins"), c.after) << c.name;
    }
}

}  // namespace
}  // namespace progress
