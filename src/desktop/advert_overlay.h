#pragma once
// The test advert networks' adverts as the window shows them: a shown interstitial or video
// covers the whole screen with an advert of the game itself (its worlds, its guns, its slow
// motion) under a small "ADVERT" tag, and its close button appears once it has been up for five
// seconds; visible banners lie in the banner strip at the bottom centre. While a full-screen
// advert is up it takes every click, so nothing under it is pressed.
#include <optional>
#include <string>

#include "desktop/screen_fit.h"
#include "platform/engine/ui.h"

namespace desktop {

class UiRenderer;

class AdvertOverlay {
public:
    // Seconds a full-screen advert is up before it can be closed.
    static constexpr double kCloseAfter = 5;
    // Where the close button is on the reference screen.
    static constexpr engine::Rect kCloseRect{1150, 30, 100, 60};

    // A person closes adverts in the window: the test networks stop closing them by themselves.
    static void LetThePlayerClose();

    // What is up now: "interstitial <unit>" or "video <placement>", or nothing.
    static std::optional<std::string> Shown();
    // The full-screen advert has been up long enough to show its close button.
    static bool CloseOffered();
    // A click at a reference point: true when an advert is up (the click is used up). On the
    // close button once offered it closes the advert at the networks' next tick.
    static bool Click(float x, float y);
    // The player's key for the close button (Esc, Enter, a gamepad's A): closes the advert at
    // the networks' next tick once the button is offered. True when it did.
    static bool CloseByPlayer();

    // The game's own advert a full-screen advert shows: 0 the worlds, 1 the guns, 2 slow
    // motion; chosen by its name and how many adverts its network has shown before, so one
    // advert after another tells of something else.
    static int ThemeOf(const std::string& what, int shownBefore);

    static void Draw(UiRenderer& ui, const ScreenFit& fit);
};

}  // namespace desktop
