// The mission clock's label texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mission/mission_manager.h"

namespace {

// Both static text builders take seconds and need no scene, so the tests call them directly. One
// table pins the two forms side by side, odd negative results included, and a second test feeds
// the running form NaN and huge values.
TEST(ClockText, RunningAndFirstFrameForms) {
    struct Case {
        float seconds;
        std::string running;
        std::string firstFrame;
    };
    // Fractions are cut off: 69.5 gives 1 minute and 9 seconds, "01:09" running but "01:9" on the
    // first frame. Minutes keep a fixed leading 0, hence "010:00" for 600.
    const std::vector<Case> cases = {
        {200, "03:20", "03:20"},    {69.5f, "01:09", "01:9"},   {9.9f, "00:09", "00:9"},
        {0.4f, "00:00", "00:0"},    {300, "05:00", "05:0"},     {60, "01:00", "01:0"},
        {59.99f, "00:59", "00:59"}, {0, "00:00", "00:0"},       {-1.5f, "00:0-1", "00:-1"},
        {-0.5f, "00:00", "00:0"},   {-61, "0-1:0-1", "0-1:-1"}, {600, "010:00", "010:0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissionManager::RunningClockText(c.seconds), c.running) << c.seconds << " s";
        EXPECT_EQ(MissionManager::FirstFrameClockText(c.seconds), c.firstFrame)
            << c.seconds << " s";
    }
}

TEST(ClockText, ValuesBeyondAnyClockStayDefined) {
    // Not a finite or representable time: the text is still built, without undefined maths.
    EXPECT_EQ(MissionManager::RunningClockText(std::nanf("")), "00:00");
    EXPECT_FALSE(MissionManager::RunningClockText(1e30f).empty());
    EXPECT_FALSE(MissionManager::RunningClockText(-1e30f).empty());
}

}  // namespace
