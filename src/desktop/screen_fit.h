#pragma once
// How the 1280x720 reference screen sits in a window of any size: scaled to fit, keeping its
// aspect, centred with bars on the sides or above and below (letterbox).
#include "platform/engine/ui.h"

namespace desktop {

struct ScreenFit {
    int windowWidth = 1280;
    int windowHeight = 720;
    float scale = 1;    // window pixels per reference pixel
    float offsetX = 0;  // where the reference screen's left edge lies in the window
    float offsetY = 0;  // where its top edge lies

    // The fit of the reference screen in a window of that size (at least 1x1).
    static ScreenFit For(int windowWidth, int windowHeight);

    // A reference rectangle in window pixels.
    engine::Rect ToWindow(const engine::Rect& reference) const;
    // A window point on the reference screen (outside 0..1280 x 0..720 over the bars).
    void ToReference(float windowX, float windowY, float& x, float& y) const;
    // True when the window point lies on the reference screen, not on a bar.
    bool OnScreen(float windowX, float windowY) const;
};

}  // namespace desktop
