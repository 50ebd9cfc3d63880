// The rating check's busy bar: a block that runs to and fro along the bar on game time, with no
// end, for a wait whose length the screen cannot know.
#include "presentation/busy_bar.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"

namespace {

TEST(BusyBar, TheBlockRunsThereAndBackWithoutEnd) {
    struct Case {
        float seconds, place;
    };
    for (auto [seconds, place] : {Case{0, 0}, Case{0.2f, 0.25f}, Case{0.8f, 1}, Case{1.2f, 0.5f},
                                  Case{1.6f, 0}, Case{2.0f, 0.5f}, Case{80.4f, 0.5f}})
        EXPECT_NEAR(BusyBar::PlaceAt(seconds, 0.8f), place, 1e-3f) << seconds;
    EXPECT_EQ(BusyBar::PlaceAt(1, 0), 0) << "no crossing time: the block stays at the left";
}

TEST(BusyBar, ItMovesOnGameTimeFromTheLeftEachTimeItIsShown) {
    auto* screen = engine::GameObject::Create("Screen");
    auto* bar = engine::GameObject::Create("Bar", screen)->AddComponent<engine::Image>();
    bar->SetFillAmount(0.7f);
    auto* busy = screen->AddComponent<BusyBar>();
    busy->bar = bar;
    screen->SetActive(false);
    engine::Engine::FlushAwake();
    screen->SetActive(true);
    EXPECT_EQ(bar->fillAmount(), 0) << "shown at the left end";
    for (int i = 0; i < 24; ++i) engine::Engine::Step(1.0f / 60);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.01f);
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 30; ++i) engine::Engine::Step(1.0f / 60);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.02f) << "a frozen clock holds it";
    engine::Time::SetTimeScale(1);
    screen->SetActive(false);
    screen->SetActive(true);
    EXPECT_EQ(bar->fillAmount(), 0) << "shown again: from the left";
}

}  // namespace
