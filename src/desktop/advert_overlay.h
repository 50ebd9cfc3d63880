#pragma once
// The test advert networks' adverts as the window shows them: a shown interstitial or video
// covers the whole screen, and its close button appears once it has been up for five seconds;
// visible banners lie at the top or bottom edge. While a full-screen advert is up it takes every
// click, so nothing under it is pressed.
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

    static void Draw(UiRenderer& ui, const ScreenFit& fit);
};

}  // namespace desktop
