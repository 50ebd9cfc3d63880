// The opening played as a scenario in process, against the game's build list and a memory
// store: the cinematic, the splash, one touch, the title and the load panel.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/game_reset.h"
#include "app/scenario.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/tween/tween.h"
#include "scenes/build_list.h"

namespace {

using OpeningScenarioTest = app_test::GameTest;

TEST_F(OpeningScenarioTest, TheOpeningLeadsOnWithOneTouch) {
    EXPECT_EQ(RunFile("opening_to_menu.scenario"), app::kScenarioPassed) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// The two ways out of the cinematic and the splash's wait, as a player meets them.
TEST_F(OpeningScenarioTest, SkipAndTouchFromAScenario) {
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"skip before the first card", "load 0\npress IntroUI/Skip\nframes 1\nexpect-scene 1", 0,
         ""},
        {"skip by a click mid-way", "load 0\nwait 40\nclick 0.91 0.08\nframes 1\nexpect-scene 1", 0,
         ""},
        {"a touch too early is no touch",
         "load 1\nwait 3\nclick 0.5 0.5\nframes 1\nexpect-active Splash/gameLogo true", 1,
         "line 5: expected Splash/gameLogo to be active, got inactive\n"},
        {"the hidden touch button cannot be pressed", "load 1\npress Splash/TouchScreenbtn", 1,
         "line 2: expected a pressable button at Splash/TouchScreenbtn, got a hidden button\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.text), c.status) << c.name << ": " << err.str();
        EXPECT_EQ(err.str(), c.error) << c.name;
    }
}

}  // namespace
