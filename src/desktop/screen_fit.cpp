/*
 * Converts between window pixels and the reference screen with one scale and two offsets, which
 * For works out and the other methods apply forwards or backwards.
 */
#include "desktop/screen_fit.h"

#include <algorithm>

namespace desktop {

ScreenFit ScreenFit::For(int windowWidth, int windowHeight) {
    ScreenFit fit;
    // A minimised window may report 0; at least 1 keeps the scale above zero, since ToReference
    // divides by it.
    fit.windowWidth = std::max(windowWidth, 1);
    fit.windowHeight = std::max(windowHeight, 1);
    // The tighter side decides: 1920x1200 gives min(1.5, 1.67) = 1.5, leaving bars of 60 pixels
    // above and below.
    fit.scale = std::min(static_cast<float>(fit.windowWidth) / engine::ui::kScreenWidth,
                         static_cast<float>(fit.windowHeight) / engine::ui::kScreenHeight);
    fit.offsetX = (static_cast<float>(fit.windowWidth) - engine::ui::kScreenWidth * fit.scale) / 2;
    fit.offsetY =
        (static_cast<float>(fit.windowHeight) - engine::ui::kScreenHeight * fit.scale) / 2;
    return fit;
}

engine::Rect ScreenFit::ToWindow(const engine::Rect& r) const {
    return {offsetX + r.x * scale, offsetY + r.y * scale, r.width * scale, r.height * scale};
}

void ScreenFit::ToReference(float windowX, float windowY, float& x, float& y) const {
    x = (windowX - offsetX) / scale;
    y = (windowY - offsetY) / scale;
}

bool ScreenFit::OnScreen(float windowX, float windowY) const {
    float x = 0, y = 0;
    ToReference(windowX, windowY, x, y);
    return engine::Rect{0, 0, engine::ui::kScreenWidth, engine::ui::kScreenHeight}.Contains(x, y);
}

}  // namespace desktop
