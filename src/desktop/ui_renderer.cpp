/*
 * Turns the engine's shown widgets into shapes for one frame. Draw opens the quad batch, walks the
 * drawing order, picks a painter by each widget's dynamic type and flushes at the end. The
 * painters convert a widget's reference rect to window pixels through ScreenFit and add shapes to
 * the shared batch, back to front, so the order of calls decides what covers what. An image's
 * sprite name is first resolved to a look, which selects a procedural picture; a button that sits
 * on an image only veils it.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/gun_shapes.h"
#include "desktop/ui_art.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Rect;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Asks the widget's game object for a Text (text true) or an Image (text false). DrawImage uses it
// to leave out a caption, DrawButton to choose between a veil and a painted face.
bool HasOwn(const engine::Widget& w, bool text) {
    const engine::GameObject& g = w.gameObject();
    return text ? g.GetComponent<engine::Text>() != nullptr
                : g.GetComponent<engine::Image>() != nullptr;
}

}  // namespace

// The tests run by precedence: an unpressable button ignores the pointer. A held button shows
// Pressed only while the pointer is still on it and falls back to Hover once the pointer slides
// off.
ButtonLook LookOfButton(const engine::Button& button, const PointerLook& pointer) {
    if (!button.pressable()) return ButtonLook::Unpressable;
    if (pointer.pressed.get() == &button)
        return pointer.hovered.get() == &button ? ButtonLook::Pressed : ButtonLook::Hover;
    // While one button is held down, another one under the pointer stays Normal.
    if (pointer.hovered.get() == &button && !pointer.pressed) return ButtonLook::Hover;
    return ButtonLook::Normal;
}

// A square slider counts as horizontal. SliderFraction and DrawSlider both decide here, on the
// reference rect, so the pointer and the picture agree on the axis.
bool IsVertical(const engine::Slider& slider) { return slider.rect.height > slider.rect.width; }

// y grows downwards, so a vertical slider measures from its bottom edge: with y 100 and height
// 200, a point at 250 gives (300 - 250) / 200 = 0.25. A track without length gives 0 instead of a
// division by zero, and points past either end are clamped.
float SliderFraction(const engine::Slider& s, float x, float y) {
    const Rect& r = s.rect;
    const float t = IsVertical(s) ? (r.height > 0 ? (r.y + r.height - y) / r.height : 0)
                                  : (r.width > 0 ? (x - r.x) / r.width : 0);
    return std::clamp(t, 0.0f, 1.0f);
}

bool UiRenderer::Init() { return quads_.Init(); }

void UiRenderer::DrawText(const std::string& text, const Rect& r, int pixelSize, Color color,
                          bool wrap) {
    if (r.width <= 0 || r.height <= 0) return;  // scaled to nothing (a tween has not grown it)
    // Zero means no wrapping, so a wrapped text passes at least 1; otherwise a rect narrower than
    // a pixel would be cut to 0 and turn wrapping off.
    const int wrapWidth = wrap ? static_cast<int>(std::max(r.width, 1.0f)) : 0;
    const TextCache::Entry* e = texts_.Get(text, pixelSize, wrapWidth);
    if (!e || !e->texture) return;
    float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
    if (w > r.width && r.width > 0) {  // too wide: shrink, keeping the shape of the letters
        // A 300x40 texture in a rect 150 wide becomes 150x20. The height has to be scaled first,
        // while w still holds the old width. Height itself is not limited: a taller text spills
        // evenly above and below the rect.
        h *= r.width / w;
        w = r.width;
    }
    // Whole-pixel corners keep an unscaled texture on the pixel grid; between pixels, filtering
    // can blur the letters.
    const float x = std::round(r.x + (r.width - w) / 2), y = std::round(r.y + (r.height - h) / 2);
    quads_.Texture(e->texture, {x, y, w, h}, color);
}

// DrawSprite receives only the kind, so the look's art and gun slot do not travel this way;
// pictures that need them go through DrawImage.
void UiRenderer::DrawPicture(std::string_view sprite, const Rect& r, Color tint, float scale) {
    const SpriteLook look = LookOfSprite(sprite);
    DrawSprite(look.kind, r,
               {look.color.r * tint.r, look.color.g * tint.g, look.color.b * tint.b,
                look.color.a * tint.a},
               scale);
}

void UiRenderer::DrawImage(const engine::Image& image, const ScreenFit& fit) {
    const Rect r = fit.ToWindow(image.rect);
    const float fill = image.fillAmount();
    if (image.sprite.empty()) {
        // Without a sprite the fill just narrows the rect: 0.25 of 400 pixels leaves 100 from the
        // left.
        quads_.Fill({r.x, r.y, r.width * fill, r.height}, image.color);
        return;
    }
    const SpriteLook look = LookOfSprite(image.sprite);
    const Color color = Times(look.color, image.color);
    const bool round = look.kind == SpriteKind::Disc || IsRoundArt(look.art);
    // Half the short side turns a square into a circle; other shapes get 8 reference pixels. Only
    // the filled-bar branch below uses this radius.
    const float radius = round ? std::min(r.width, r.height) / 2 : 8 * fit.scale;
    if (look.kind == SpriteKind::Art) {
        DrawArt(quads_, look, r, color, fill, fit.scale);  // shows its fill its own way
    } else if (fill < 1) {
        // A filled image (a loading bar): a dim track, then the filled part from the left.
        quads_.Fill(r, {color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, color.a * 0.6f}, radius);
        // The radius shrinks with a narrow filled part, whose corners cannot exceed half its
        // width: 10 filled pixels bring a radius of 8 down to 5.
        quads_.Fill({r.x, r.y, r.width * fill, r.height}, color,
                    std::min(radius, r.width * fill / 2));
        return;
    } else if (look.kind == SpriteKind::Gun) {
        DrawGun(look.gun, r, color);
    } else {
        DrawSprite(look.kind, r, color, fit.scale);
    }
    // Only a button's icon names what it does; a button with its own text, and every
    // decorative sprite, shows no caption.
    const engine::GameObject& g = image.gameObject();
    if (look.caption.empty() || HasOwn(image, true) || !g.GetComponent<engine::Button>()) return;
    // A caption on a round picture has to clear the curve: 12 percent off each side leaves 76
    // percent of the width.
    const float inset = round ? r.width * 0.12f : 0;
    // The size follows the height up to a cap of 28 reference pixels: at scale 1, a height of 60
    // gives 19 and a height of 100 gives 28, not 32. The alpha is the picture's, so both fade
    // together.
    DrawText(look.caption, {r.x + inset, r.y, r.width - 2 * inset, r.height},
             static_cast<int>(std::min(r.height * 0.32f, 28 * fit.scale)), {1, 1, 1, color.a},
             false);
}

// Shapes are placed by fractions of r, so most pictures stretch with it. The glows of Flame, Star,
// Eclipse and Line spread beyond r.
void UiRenderer::DrawSprite(SpriteKind kind, const Rect& r, Color c, float scale) {
    using Shape = QuadBatch::Shape;
    // Maps fractions of r to pixels from its top left: for a 200x100 rect at the origin, (0.5,
    // 0.1, 0.25, 0.2) is 50x20 at 100, 10. Negative offsets or sizes above 1 reach outside r.
    auto at = [&r](float fx, float fy, float fw, float fh) {
        return Rect{r.x + fx * r.width, r.y + fy * r.height, fw * r.width, fh * r.height};
    };
    // k changes brightness and a changes opacity. Channels stop at 1: 0.8 with k 1.35 gives 1, not
    // 1.08.
    auto tinted = [&c](float k, float a = 1) {
        return Color{std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f),
                     c.a * a};
    };
    const float side = std::min(r.width, r.height);
    switch (kind) {
        case SpriteKind::Plate:
            quads_.Fill(r, c, 8 * scale);
            break;
        case SpriteKind::Disc:
            // The darker disc shows as a rim around the 92 percent one on top. The inner radius is
            // 0.46 of the side, half of 0.92, which keeps it round.
            quads_.Fill(r, tinted(0.55f), side / 2);
            quads_.Fill(at(0.04f, 0.04f, 0.92f, 0.92f), c, side * 0.46f);
            quads_.Draw(Shape::Glow, at(0.15f, 0.05f, 0.7f, 0.45f), {1, 1, 1, 0.18f * c.a});
            break;
        case SpriteKind::Backdrop:
            quads_.Gradient(r, tinted(1.35f), tinted(0.7f));
            break;
        case SpriteKind::Flame: {
            // A glow, then three teardrops from the outside in: red, orange, yellow. Each is a
            // round bottom with a point rising from its widest line; two small side tongues.
            quads_.Draw(Shape::Glow, at(-0.1f, 0.1f, 1.2f, 1.0f), {1, 0.45f, 0.1f, 0.45f * c.a});
            // The arguments are fractions of r. The triangle ends at the ellipse's middle so that
            // the two outlines meet: a drop from 0 to 1 has its ellipse from 0.55 to 1 and its
            // triangle from 0 to 0.775.
            auto drop = [&](float x, float top, float w, float bottom, Color color) {
                const float round = (bottom - top) * 0.45f;
                quads_.Draw(Shape::Ellipse, at(x, bottom - round, w, round), color);
                quads_.Draw(Shape::Triangle, at(x, top, w, bottom - round / 2 - top), color);
            };
            const Color red{0.85f, 0.2f, 0.05f, c.a}, orange{1, 0.55f, 0.1f, c.a},
                yellow{1, 0.9f, 0.35f, c.a};
            // The side tongues come first, so the tall middle drop covers their inner edges.
            drop(0.06f, 0.4f, 0.34f, 0.92f, red);
            drop(0.6f, 0.34f, 0.34f, 0.92f, red);
            drop(0.15f, 0.0f, 0.7f, 1.0f, red);
            drop(0.26f, 0.22f, 0.48f, 0.97f, orange);
            drop(0.37f, 0.45f, 0.26f, 0.94f, yellow);
            break;
        }
        case SpriteKind::Star: {
            // The largest centred square keeps the star's proportions: a 100x60 rect at the origin
            // gives 60x60 at x 20.
            const Rect sq{r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side};
            quads_.Draw(Shape::Glow,
                        {sq.x - side * 0.2f, sq.y - side * 0.2f, side * 1.4f, side * 1.4f},
                        tinted(1.1f, 0.5f));
            quads_.Draw(Shape::Star, sq, tinted(0.75f));
            // The darker star below shows as an outline. This one sits 0.08 from the top and 0.04
            // from the bottom, so the outline is thicker above.
            quads_.Draw(Shape::Star,
                        {sq.x + side * 0.06f, sq.y + side * 0.08f, side * 0.88f, side * 0.88f}, c);
            break;
        }
        case SpriteKind::Sparkle:
            quads_.Draw(Shape::Glow, r, tinted(1, 0.6f));
            quads_.Draw(Shape::Ellipse, at(0, 0.45f, 1, 0.1f), c);
            quads_.Draw(Shape::Ellipse, at(0.45f, 0, 0.1f, 1), c);
            break;
        case SpriteKind::Rifle: {
            // Facing right: stock, grip, body with its scope, then the long barrel.
            const Color dark = tinted(0.6f);
            // Neighbouring parts overlap so that their rounded corners leave no gaps: the wrist
            // starts at 0.16, before the stock ends at 0.22, and runs on to 0.46, past the body's
            // start at 0.36.
            quads_.Fill(at(0.0f, 0.38f, 0.22f, 0.42f), c, 0.08f * r.height);     // stock
            quads_.Fill(at(0.16f, 0.42f, 0.3f, 0.22f), c, 0.05f * r.height);     // wrist
            quads_.Fill(at(0.3f, 0.55f, 0.07f, 0.33f), dark, 0.03f * r.height);  // grip
            quads_.Fill(at(0.36f, 0.36f, 0.28f, 0.3f), c, 0.06f * r.height);     // body
            quads_.Fill(at(0.4f, 0.62f, 0.06f, 0.18f), dark, 0.03f * r.height);  // magazine
            quads_.Fill(at(0.62f, 0.43f, 0.38f, 0.09f), c, 0.04f * r.height);    // barrel
            quads_.Fill(at(0.34f, 0.12f, 0.3f, 0.16f), dark, 0.08f * r.height);  // scope
            // The two mounts run from 0.26 to 0.38, overlapping both the scope, which ends at
            // 0.28, and the body, which starts at 0.36.
            quads_.Fill(at(0.43f, 0.26f, 0.03f, 0.12f), dark);
            quads_.Fill(at(0.54f, 0.26f, 0.03f, 0.12f), dark);
            break;
        }
        case SpriteKind::Logo:
            quads_.Fill(r, tinted(0.5f), side / 2);
            quads_.Fill(at(0.05f, 0.05f, 0.9f, 0.9f), c, side * 0.45f);
            quads_.Draw(Shape::Ring, at(0.1f, 0.1f, 0.8f, 0.8f), tinted(1.3f), 3 * scale);
            break;
        case SpriteKind::Eclipse:
            quads_.Draw(Shape::Glow, at(-0.2f, -0.2f, 1.4f, 1.4f), tinted(1, 0.8f));
            quads_.Draw(Shape::Ellipse, r, tinted(1.4f));
            // Covers all but a thin bright edge, which is 0.02 thick at the top and 0.04 at the
            // bottom.
            quads_.Draw(Shape::Ellipse, at(0.03f, 0.02f, 0.94f, 0.94f), {0.02f, 0.02f, 0.03f, 1});
            break;
        case SpriteKind::Line:
            // Three line heights tall, one of them above the line and one below, so the glow is
            // centred on it.
            quads_.Draw(Shape::Glow, {r.x, r.y - r.height, r.width, r.height * 3}, c);
            quads_.Fill(at(0.1f, 0, 0.8f, 1), c, r.height / 2);
            break;
        case SpriteKind::Banner: {
            // Lit from above, with a bright trim along the top and the bottom inside its corners.
            const float corner = 12 * scale, trim = 4 * scale;
            quads_.Gradient(r, tinted(1.3f), tinted(0.7f), corner);
            quads_.Fill({r.x + corner, r.y + trim, r.width - 2 * corner, trim}, tinted(1.6f),
                        trim / 2);
            // Starts two trim heights up, as a rect is given by its top: at scale 1 and height 60
            // this trim covers 52 to 56, mirroring the upper one at 4 to 8.
            quads_.Fill({r.x + corner, r.y + r.height - 2 * trim, r.width - 2 * corner, trim},
                        tinted(1.6f), trim / 2);
            break;
        }
        case SpriteKind::Padlock: {
            // A veil over what is locked, and the padlock in its upper middle, so the name or
            // number below it still reads.
            quads_.Fill(r, {0.02f, 0.02f, 0.02f, 0.55f * c.a}, 8 * scale);
            // The smaller limit keeps the padlock inside a narrow rect. Its centre lies at 28
            // percent of the height: in a 100x100 rect s is 36 and the square runs from y 10 to
            // 46.
            const float s = std::min(r.height * 0.36f, r.width * 0.6f);
            const Rect sq{r.x + (r.width - s) / 2, r.y + r.height * 0.28f - s / 2, s, s};
            const Color metal{0.80f, 0.78f, 0.72f, 1};
            // The shackle goes first, because the body, from 0.36 of the square down, has to hide
            // the ring's lower part, which reaches 0.62.
            quads_.Draw(Shape::Ring, {sq.x + s * 0.25f, sq.y, s * 0.5f, s * 0.62f}, metal,
                        s * 0.1f);
            quads_.Fill({sq.x + s * 0.14f, sq.y + s * 0.36f, s * 0.72f, s * 0.58f},
                        {0.88f, 0.68f, 0.22f, 1}, s * 0.08f);
            quads_.Draw(Shape::Ellipse, {sq.x + s * 0.43f, sq.y + s * 0.5f, s * 0.14f, s * 0.14f},
                        {0.15f, 0.1f, 0.05f, 1});
            quads_.Fill({sq.x + s * 0.47f, sq.y + s * 0.58f, s * 0.06f, s * 0.2f},
                        {0.15f, 0.1f, 0.05f, 1});
            break;
        }
        case SpriteKind::Art:  // drawn by DrawArt
            break;
        case SpriteKind::Gun:
            DrawGun(0, r, c);  // without its slot (DrawImage passes it): the starting gun
            break;
        case SpriteKind::Landscape: {
            // Sky, two hills and the ground, all inside the rect, and a deer on the near hill.
            const float round = 8 * scale;
            // The scenery's colours are multiplied by c, while the deer takes only its alpha.
            quads_.Gradient(r, {0.45f * c.r, 0.62f * c.g, 0.75f * c.b, c.a},
                            {0.85f * c.r, 0.75f * c.g, 0.55f * c.b, c.a}, round);
            // Both hills reach the bottom edge; the ground, drawn after them, covers everything
            // below 0.72.
            quads_.Draw(Shape::Ellipse, at(0.02f, 0.45f, 0.6f, 0.55f),
                        {0.25f * c.r, 0.40f * c.g, 0.28f * c.b, c.a});
            quads_.Draw(Shape::Ellipse, at(0.38f, 0.36f, 0.6f, 0.64f),
                        {0.20f * c.r, 0.34f * c.g, 0.23f * c.b, c.a});
            quads_.Fill(at(0, 0.72f, 1, 0.28f), {0.16f * c.r, 0.28f * c.g, 0.18f * c.b, c.a},
                        round);
            const Color deer{0.12f, 0.09f, 0.06f, c.a};
            const float leg = 0.012f;
            quads_.Fill(at(0.6f, 0.2f, 0.14f, 0.08f), deer, 0.03f * r.height);  // body
            // The legs start inside the body and end at 0.37, just under the near hill's crest at
            // 0.36, so the deer stands on it.
            for (float x : {0.605f, 0.63f, 0.7f, 0.725f})
                quads_.Fill(at(x, 0.26f, leg, 0.11f), deer);
            quads_.Fill(at(0.72f, 0.12f, 0.02f, 0.1f), deer);                      // neck
            quads_.Fill(at(0.72f, 0.1f, 0.045f, 0.045f), deer, 0.02f * r.height);  // head
            quads_.Fill(at(0.72f, 0.02f, 0.007f, 0.09f), deer);                    // antlers
            quads_.Fill(at(0.745f, 0.02f, 0.007f, 0.09f), deer);
            break;
        }
    }
}

// Goes over the parts twice: first to measure the side view, then to draw it. z runs along the gun
// and becomes window x; model height grows upwards and window y downwards, hence the minus in y().
// Later parts cover earlier ones.
void UiRenderer::DrawGun(int slot, const Rect& r, Color c) {
    const GunShape& gun = GunShapeOf(slot);
    // The gun's extent from the side, then the scale that fits it into the rect.
    float z0 = 1e9f, z1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GunPart& p : gun.parts) {
        if (p.kind == GunPart::Kind::Rod) {
            // A rod tapers from r0 at z0 to r1 at z1, so the larger radius bounds its height.
            const float radius = std::max(p.r0, p.r1);
            z0 = std::min(z0, p.z0);
            z1 = std::max(z1, p.z1);
            y0 = std::min(y0, p.y - radius);
            y1 = std::max(y1, p.y + radius);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            // The outline holds four corners as pairs, z at the even index and height at the odd
            // one.
            z0 = std::min(z0, p.outline[static_cast<std::size_t>(2 * i)]);
            z1 = std::max(z1, p.outline[static_cast<std::size_t>(2 * i)]);
            y0 = std::min(y0, p.outline[static_cast<std::size_t>(2 * i + 1)]);
            y1 = std::max(y1, p.outline[static_cast<std::size_t>(2 * i + 1)]);
        }
    }
    // Without parts the limits keep their inverted start values and stop here, as does a flat
    // shape, since the scale below divides by both extents. No plate is drawn then.
    if (!(z1 > z0) || !(y1 > y0) || r.width <= 0 || r.height <= 0) return;
    // A lit plate in the image's colour to show it on, light at the top.
    quads_.Gradient(r, {c.r, c.g, c.b, c.a * 0.95f},
                    {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a * 0.95f}, 6);
    // One scale for both axes keeps the proportions, and the tighter side decides. A gun 1 long
    // and 0.25 high in a 200x100 rect gets min(184, 344) = 184 pixels per unit.
    const float k = std::min(r.width * 0.92f / (z1 - z0), r.height * 0.86f / (y1 - y0));
    // ox and oy are where the model's zero point lands. In that example, with r.x 0 and z0 -0.2,
    // ox is 8 + 36.8 = 44.8, so the rear end falls at 8 and the gun is centred.
    const float ox = r.x + (r.width - (z1 - z0) * k) / 2 - z0 * k;
    const float oy = r.y + (r.height - (y1 - y0) * k) / 2 + y1 * k;
    auto x = [&](float z) { return ox + z * k; };
    auto y = [&](float v) { return oy - v * k; };
    // In its materials' colours, a little lifted so that the dark ones keep their shapes.
    auto shade = [&](GunMaterial m) {
        const Color base = GunMaterialColor(m);
        return Color{std::min(1.0f, base.r * 0.9f + 0.03f), std::min(1.0f, base.g * 0.9f + 0.03f),
                     std::min(1.0f, base.b * 0.9f + 0.03f), c.a};
    };
    for (const GunPart& p : gun.parts) {
        float xy[8];
        if (p.kind == GunPart::Kind::Rod) {
            // The corners go round the rod: top at z0, top at z1, bottom at z1, bottom at z0.
            // Another order would cross the edges.
            const float q[8] = {x(p.z0), y(p.y + p.r0), x(p.z1), y(p.y + p.r1),
                                x(p.z1), y(p.y - p.r1), x(p.z0), y(p.y - p.r0)};
            std::copy(std::begin(q), std::end(q), std::begin(xy));
        } else {
            for (int i = 0; i < 4; ++i) {
                xy[2 * i] = x(p.outline[static_cast<std::size_t>(2 * i)]);
                xy[2 * i + 1] = y(p.outline[static_cast<std::size_t>(2 * i + 1)]);
            }
        }
        quads_.Polygon(xy, 4, shade(p.material));
    }
}

// A button with an image beside it adds only a veil, which shows as long as the image comes
// earlier in the drawing order; without an image it paints its own rim and face.
void UiRenderer::DrawButton(const engine::Button& button, const ScreenFit& fit,
                            const PointerLook& pointer) {
    Rect r = fit.ToWindow(button.rect);
    const ButtonLook look = LookOfButton(button, pointer);
    if (HasOwn(button, false)) {
        // A sprite button: its image is the plate, the state is a veil of the plate's shape
        // (an icon with its caption under it takes clicks on both, but only the icon is veiled).
        const auto* image = button.gameObject().GetComponent<engine::Image>();
        // A fully clear plate (a catch-all area over the screen) shows no state either.
        if (image->color.a <= 0) return;
        const SpriteLook sprite = LookOfSprite(image->sprite);
        // The round test and the radius follow DrawImage; they have to change together, or the
        // veil's corners no longer match the picture's.
        const bool round = sprite.kind == SpriteKind::Disc || IsRoundArt(sprite.art);
        r = fit.ToWindow(image->rect);
        const float radius = round ? std::min(r.width, r.height) / 2 : 8 * fit.scale;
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
    // The limit of half the short side gives a button lower than 20 reference pixels fully rounded
    // ends.
    const float radius = std::min(10 * fit.scale, std::min(r.width, r.height) / 2);
    quads_.Fill(r, {0.9f, 0.85f, 0.6f, face.a}, radius);  // a light rim
    // At least one pixel, so the rim survives a small window: at scale 0.4 the 0.8 becomes 1.
    const float rim = std::max(2 * fit.scale, 1.0f);
    // The inner radius is smaller by the rim's width, 10 - 2 = 8 at scale 1, which keeps the rim
    // evenly thick round the corners.
    quads_.Fill({r.x + rim, r.y + rim, r.width - 2 * rim, r.height - 2 * rim}, face,
                std::max(radius - rim, 0.0f));
}

// Track, filled part and knob go down in that order. The knob is centred on the value, so at
// either end half of it stands past the track.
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
        // The filled part hangs from the value down to the bottom: t 0.25 on a track 200 high
        // starts 150 down and is 50 high.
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

// Has to answer false in doubt, because Draw skips everything before a covering widget. The
// comparison is in reference coordinates, and an image reaching past the edges counts too.
bool CoversTheScreen(const engine::Widget& widget) {
    const auto* image = dynamic_cast<const engine::Image*>(&widget);
    if (!image || image->color.a < 1 || image->fillAmount() < 1) return false;
    const Rect& r = image->rect;
    const bool whole = r.x <= 0 && r.y <= 0 && r.x + r.width >= engine::ui::kScreenWidth &&
                       r.y + r.height >= engine::ui::kScreenHeight;
    return whole && image->sprite.empty();  // a plain fill: opaque to its corners
}

void UiRenderer::Draw(const ScreenFit& fit, const PointerLook& pointer) {
    quads_.Begin(fit.windowWidth, fit.windowHeight);
    widgets_ = 0;
    // What lies under an opaque image over the whole screen (a loading card) cannot be seen, so
    // drawing starts at the last such image.
    const std::vector<engine::Widget*> order = engine::ui::DrawOrder();
    std::size_t first = 0;
    // Runs to the end, since the last cover hides the earlier ones: with covers at 3 and 7,
    // drawing starts at 7. Without any, it starts at 0.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (CoversTheScreen(*order[i])) first = i;
    for (std::size_t i = first; i < order.size(); ++i) {
        engine::Widget* w = order[i];
        // Counts each widget reached, even one that then adds no shape, such as a button on a
        // fully clear plate.
        ++widgets_;
        if (auto* image = dynamic_cast<engine::Image*>(w)) {
            DrawImage(*image, fit);
        } else if (auto* text = dynamic_cast<engine::Text*>(w)) {
            // Only words wrap: a text without a space (a figure such as "-12") stays on one
            // line, shrunk to fit, rather than breaking at its minus sign.
            DrawText(text->text, fit.ToWindow(text->rect),
                     static_cast<int>(std::lround(static_cast<float>(text->fontSize) * fit.scale)),
                     text->color, text->text.find(' ') != std::string::npos);
        } else if (auto* button = dynamic_cast<engine::Button*>(w)) {
            DrawButton(*button, fit, pointer);
        } else if (auto* slider = dynamic_cast<engine::Slider*>(w)) {
            DrawSlider(*slider, fit);
        }
    }
    quads_.Flush();
    // Read after Flush, so that the draw calls it makes are counted.
    drawCalls_ = quads_.drawCalls();
}

}  // namespace desktop
