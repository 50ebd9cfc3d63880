#pragma once
// The routines the loading panels share: a loading bar that fills at a fixed rate while the next
// scene waits loaded but held back, a "LOADING." label whose dots cycle, a bar that steps while
// the menu is requested by name, and the interstitial some panels ask for when they start. Each
// loader component names its own routines and hands its settings to these.
#include <array>
#include <string>
#include <string_view>

#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace loading {

// The bar grows by this much every kFillPeriod seconds of game time; the image clamps it at 1.
inline constexpr float kFillStep = 0.01f;
inline constexpr float kFillPeriod = 0.1f;
// Seconds of game time between two label texts.
inline constexpr float kDotsPeriod = 0.4f;
// The texts the label cycles through, in order.
inline constexpr std::array<std::string_view, 3> kDotsTexts = {"LOADING.", "LOADING..",
                                                               "LOADING..."};
// Where a panel whose target is not in the build goes instead.
inline constexpr std::string_view kMainMenu = game::kMenuSceneName;

// How the log lines name a loader and its settings.
struct Panel {
    std::string loader;  // class name, e.g. "Menuloading"
    std::string bar;     // the bar field, "rifleImage" or "loadingbar"
    std::string label;   // the label field, "loading_txt"
    std::string target;  // what names the target scene: "loadvel" or "build index"
};

// Empties the bar; a bar that is not set is left to the routine that reports it.
void ResetBar(const engine::Ref<engine::Image>& bar);

// Requests scene `buildIndex` in the background with the switch held, fills `bar` by kFillStep
// every kFillPeriod until it reads 1, then lets the scene in and waits for it. A target that is
// not in the build is replaced by the main menu (one error line); without a bar image the same
// timing runs unseen. With quick start on, a skip area over `screen` (the loading panel) lets
// the scene in at the first click, as soon as it is loaded.
engine::Routine FillThenSwitch(engine::Ref<engine::Image> bar, int buildIndex, Panel panel,
                               engine::Ref<engine::GameObject> screen = {});

// Waits `period` seconds of game time, shows the next of kDotsTexts, and repeats for as long as
// the panel lives. The label keeps its own text until the first wait is over.
engine::Routine CycleDots(engine::Ref<engine::Text> label, float period, Panel panel);

// While the bar reads below 1: adds kFillStep, waits `period` seconds of game time, then asks for
// the scene named `scene` with activation allowed, so a new request goes out on every pass until
// the scene replaces this one.
engine::Routine StepAndRequest(engine::Ref<engine::Image> bar, float period, std::string scene,
                               Panel panel);

// Asks the ad controller of the loaded scenes for an interstitial; without one the advert is
// skipped with an error line and the load goes on.
void AskForInterstitial(const Panel& panel);

}  // namespace loading
