#pragma once
// Draws every shown widget in the engine's drawing order at its rect, scaled from the 1280x720
// reference screen to the window (letterboxed): panels and images (sprites by their procedural
// look, fills growing from the left), texts, buttons in their normal, hover, pressed and
// unpressable looks, and sliders.
#include "desktop/quad_batch.h"
#include "desktop/screen_fit.h"
#include "desktop/sprite_look.h"
#include "desktop/text_cache.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

namespace desktop {

// Which button the pointer is over and which one it holds down (both may be empty).
struct PointerLook {
    engine::Ref<engine::Button> hovered;
    engine::Ref<engine::Button> pressed;
};

// A slider taller than it is wide runs upwards (its minimum at the bottom), else rightwards.
bool IsVertical(const engine::Slider& slider);
// Where a reference point lies along the slider's track, 0..1 from its minimum end.
float SliderFraction(const engine::Slider& slider, float x, float y);

// Whether the widget is an opaque plain image over the whole reference screen, hiding every
// widget drawn before it.
bool CoversTheScreen(const engine::Widget& widget);

enum class ButtonLook { Normal, Hover, Pressed, Unpressable };
// The look a button gets for the pointer's state.
ButtonLook LookOfButton(const engine::Button& button, const PointerLook& pointer);

class UiRenderer {
public:
    bool Init();
    // Draws the widgets over what the window shows now.
    void Draw(const ScreenFit& fit, const PointerLook& pointer);
    // Widgets drawn and draw calls made by the last Draw.
    int lastWidgets() const { return widgets_; }
    int lastDrawCalls() const { return drawCalls_; }

    // Shared with the overlays drawn after the UI.
    QuadBatch& quads() { return quads_; }
    TextCache& texts() { return texts_; }
    // Draws `text` centred in `r` (window pixels), shrunk to fit its width.
    void DrawText(const std::string& text, const engine::Rect& r, int pixelSize,
                  engine::Color color, bool wrap = true);
    // The procedural picture of a sprite name filling `r` (window pixels), tinted by `tint`,
    // without a caption (the overlays draw the game's own pictures with it).
    void DrawPicture(std::string_view sprite, const engine::Rect& r, engine::Color tint,
                     float scale);

private:
    void DrawImage(const engine::Image& image, const ScreenFit& fit);
    // The procedural picture of a sprite kind filling `r` (window pixels), tinted by `c`.
    void DrawSprite(SpriteKind kind, const engine::Rect& r, engine::Color c, float scale);
    // The gun of `slot` from its right side, fitted into `r` (window pixels) with its muzzle to
    // the right: its parts in their materials' colours on a plate of `c` (the image's colour).
    void DrawGun(int slot, const engine::Rect& r, engine::Color c);
    void DrawButton(const engine::Button& button, const ScreenFit& fit, const PointerLook& p);
    void DrawSlider(const engine::Slider& slider, const ScreenFit& fit);

    QuadBatch quads_;
    TextCache texts_;
    int widgets_ = 0;
    int drawCalls_ = 0;
};

}  // namespace desktop
