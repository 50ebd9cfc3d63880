#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/sprite_look.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Rect;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool HasOwn(const engine::Widget& w, bool text) {
    const engine::GameObject& g = w.gameObject();
    return text ? g.GetComponent<engine::Text>() != nullptr
                : g.GetComponent<engine::Image>() != nullptr;
}

}  // namespace

ButtonLook LookOfButton(const engine::Button& button, const PointerLook& pointer) {
    if (!button.pressable()) return ButtonLook::Unpressable;
    if (pointer.pressed.get() == &button)
        return pointer.hovered.get() == &button ? ButtonLook::Pressed : ButtonLook::Hover;
    if (pointer.hovered.get() == &button && !pointer.pressed) return ButtonLook::Hover;
    return ButtonLook::Normal;
}

bool IsVertical(const engine::Slider& slider) { return slider.rect.height > slider.rect.width; }

float SliderFraction(const engine::Slider& s, float x, float y) {
    const Rect& r = s.rect;
    const float t = IsVertical(s) ? (r.height > 0 ? (r.y + r.height - y) / r.height : 0)
                                  : (r.width > 0 ? (x - r.x) / r.width : 0);
    return std::clamp(t, 0.0f, 1.0f);
}

bool UiRenderer::Init() { return quads_.Init(); }

void UiRenderer::DrawText(const std::string& text, const Rect& r, int pixelSize, Color color,
                          bool wrap) {
    const int wrapWidth = wrap ? static_cast<int>(std::max(r.width, 1.0f)) : 0;
    const TextCache::Entry* e = texts_.Get(text, pixelSize, wrapWidth);
    if (!e || !e->texture) return;
    float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
    if (w > r.width && r.width > 0) {  // too wide: shrink, keeping the shape of the letters
        h *= r.width / w;
        w = r.width;
    }
    const float x = std::round(r.x + (r.width - w) / 2), y = std::round(r.y + (r.height - h) / 2);
    quads_.Texture(e->texture, {x, y, w, h}, color);
}

void UiRenderer::DrawImage(const engine::Image& image, const ScreenFit& fit) {
    const Rect r = fit.ToWindow(image.rect);
    const float fill = image.fillAmount();
    if (image.sprite.empty()) {
        quads_.Fill({r.x, r.y, r.width * fill, r.height}, image.color);
        return;
    }
    const SpriteLook look = LookOfSprite(image.sprite);
    const Color color = Times(look.color, image.color);
    const float radius = look.round ? std::min(r.width, r.height) / 2 : 8 * fit.scale;
    if (fill < 1) {
        // A filled image (a loading bar): a dim track, then the filled part from the left.
        quads_.Fill(r, {color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, color.a * 0.6f}, radius);
        quads_.Fill({r.x, r.y, r.width * fill, r.height}, color,
                    std::min(radius, r.width * fill / 2));
        return;
    }
    quads_.Fill(r, color, radius);
    if (!look.caption.empty() && !HasOwn(image, true)) {
        const float inset = look.round ? r.width * 0.15f : 0;
        DrawText(look.caption, {r.x + inset, r.y, r.width - 2 * inset, r.height},
                 static_cast<int>(std::min(r.height * 0.32f, 28 * fit.scale)), {1, 1, 1, color.a},
                 false);
    }
}

void UiRenderer::DrawButton(const engine::Button& button, const ScreenFit& fit,
                            const PointerLook& pointer) {
    const Rect r = fit.ToWindow(button.rect);
    const ButtonLook look = LookOfButton(button, pointer);
    if (HasOwn(button, false)) {
        // A sprite button: its image is the plate, the state is a veil over it.
        const float radius = std::min(r.width, r.height) / 2;
        switch (look) {
            case ButtonLook::Normal:
                break;
            case ButtonLook::Hover:
                quads_.Fill(r, {1, 1, 1, 0.22f}, radius);
                break;
            case ButtonLook::Pressed:
                quads_.Fill(r, {0, 0, 0, 0.35f}, radius);
                break;
            case ButtonLook::Unpressable:
                quads_.Fill(r, {0.5f, 0.5f, 0.5f, 0.6f}, radius);
                break;
        }
        return;
    }
    Color face{0.20f, 0.38f, 0.24f, 0.95f};
    switch (look) {
        case ButtonLook::Normal:
            break;
        case ButtonLook::Hover:
            face = {0.30f, 0.52f, 0.33f, 0.95f};
            break;
        case ButtonLook::Pressed:
            face = {0.12f, 0.24f, 0.15f, 0.95f};
            break;
        case ButtonLook::Unpressable:
            face = {0.32f, 0.32f, 0.32f, 0.8f};
            break;
    }
    const float radius = std::min(10 * fit.scale, std::min(r.width, r.height) / 2);
    quads_.Fill(r, {0.9f, 0.85f, 0.6f, face.a}, radius);  // a light rim
    const float rim = std::max(2 * fit.scale, 1.0f);
    quads_.Fill({r.x + rim, r.y + rim, r.width - 2 * rim, r.height - 2 * rim}, face,
                std::max(radius - rim, 0.0f));
}

void UiRenderer::DrawSlider(const engine::Slider& slider, const ScreenFit& fit) {
    const Rect r = fit.ToWindow(slider.rect);
    const float t = slider.normalizedValue();
    const bool vertical = IsVertical(slider);
    const Color fillColor{0.85f, 0.7f, 0.25f, 0.95f};
    const Color knobColor =
        slider.interactable ? Color{0.95f, 0.95f, 0.9f, 1} : Color{0.6f, 0.6f, 0.6f, 1};
    if (vertical) {  // a track up the middle, filled from the bottom
        const float trackW = std::max(r.width / 3, 2.0f);
        const Rect track{r.x + (r.width - trackW) / 2, r.y, trackW, r.height};
        quads_.Fill(track, {0.1f, 0.1f, 0.1f, 0.7f}, trackW / 2);
        quads_.Fill({track.x, track.y + track.height * (1 - t), track.width, track.height * t},
                    fillColor, trackW / 2);
        const float knob = r.width;
        quads_.Fill({r.x, r.y + r.height * (1 - t) - knob / 2, knob, knob}, knobColor, knob / 2);
        return;
    }
    const float trackH = std::max(r.height / 3, 2.0f);
    const Rect track{r.x, r.y + (r.height - trackH) / 2, r.width, trackH};
    quads_.Fill(track, {0.1f, 0.1f, 0.1f, 0.7f}, trackH / 2);
    quads_.Fill({track.x, track.y, track.width * t, track.height}, fillColor, trackH / 2);
    const float knob = r.height;
    quads_.Fill({r.x + r.width * t - knob / 2, r.y, knob, knob}, knobColor, knob / 2);
}

void UiRenderer::Draw(const ScreenFit& fit, const PointerLook& pointer) {
    quads_.Begin(fit.windowWidth, fit.windowHeight);
    widgets_ = 0;
    for (engine::Widget* w : engine::ui::DrawOrder()) {
        ++widgets_;
        if (auto* image = dynamic_cast<engine::Image*>(w)) {
            DrawImage(*image, fit);
        } else if (auto* text = dynamic_cast<engine::Text*>(w)) {
            DrawText(text->text, fit.ToWindow(text->rect),
                     static_cast<int>(std::lround(static_cast<float>(text->fontSize) * fit.scale)),
                     text->color);
        } else if (auto* button = dynamic_cast<engine::Button*>(w)) {
            DrawButton(*button, fit, pointer);
        } else if (auto* slider = dynamic_cast<engine::Slider*>(w)) {
            DrawSlider(*slider, fit);
        }
    }
    quads_.Flush();
    drawCalls_ = quads_.drawCalls();
}

}  // namespace desktop
