#include "desktop/ui_art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace desktop {
namespace {

using engine::Color;
using engine::Rect;
using Shape = QuadBatch::Shape;

constexpr float kTau = 6.28318530718f;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Shade(Color c, float k, float alpha = 1) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a * alpha};
}
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Draws in a square or a rect by fractions of its size.
struct Frame {
    Rect r;
    float X(float f) const { return r.x + f * r.width; }
    float Y(float f) const { return r.y + f * r.height; }
    Rect At(float fx, float fy, float fw, float fh) const {
        return {X(fx), Y(fy), fw * r.width, fh * r.height};
    }
};

void Dot(QuadBatch& q, float x, float y, float d, Color c) {
    q.Draw(Shape::Ellipse, {x - d / 2, y - d / 2, d, d}, c);
}

// A line `width` pixels wide with round ends.
void Stroke(QuadBatch& q, float x0, float y0, float x1, float y1, float width, Color c) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    // Discs a quarter of their width apart leave their edge within a thirtieth of their radius
    // of straight, below what the eye sees on an icon's stroke.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(length / std::max(width * 0.25f, 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Dot(q, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width, c);
    }
}

// The point at `angle` (radians clockwise from twelve o'clock) on a circle.
void OnCircle(float cx, float cy, float radius, float angle, float& x, float& y) {
    x = cx + radius * std::sin(angle);
    y = cy - radius * std::cos(angle);
}

// An arc `width` pixels wide from angle `from` clockwise to `to`.
void Arc(QuadBatch& q, float cx, float cy, float radius, float from, float to, float width,
         Color c) {
    if (to <= from) return;
    const float length = radius * (to - from);
    const int steps =
        std::max(1, static_cast<int>(std::ceil(length / std::max(width * 0.2f, 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        float x = 0, y = 0;
        OnCircle(cx, cy, radius,
                 from + (to - from) * static_cast<float>(i) / static_cast<float>(steps), x, y);
        Dot(q, x, y, width, c);
    }
}

// A filled triangle with its flat side upright on the left and its point at (tipX, midY),
// edged with round strokes so its corners are soft.
void PlayArrow(QuadBatch& q, float left, float top, float bottom, float tipX, float edge, Color c) {
    const float mid = (top + bottom) / 2, half = (bottom - top) / 2;
    for (float x = left; x < tipX; x += 1) {
        const float h = half * (1 - (x - left) / (tipX - left));
        q.Fill({x, mid - h, 1, 2 * h}, c);
    }
    Stroke(q, left, top, left, bottom, edge, c);
    Stroke(q, left, top, tipX, mid, edge, c);
    Stroke(q, left, bottom, tipX, mid, edge, c);
}

// A stag standing with its feet at (x, y), facing right; `u` is its body's length.
void Stag(QuadBatch& q, float x, float y, float u, Color c) {
    q.Draw(Shape::Ellipse, {x - 0.5f * u, y - 0.73f * u, u, 0.36f * u}, c);  // body
    const float leg = 0.075f * u;
    for (float lx : {-0.36f, -0.24f, 0.22f, 0.34f})
        Stroke(q, x + lx * u, y - 0.55f * u, x + (lx + 0.02f) * u, y - leg / 2, leg, c);
    Stroke(q, x + 0.36f * u, y - 0.62f * u, x + 0.54f * u, y - 0.98f * u, 0.17f * u, c);  // neck
    q.Draw(Shape::Ellipse, {x + 0.5f * u, y - 1.1f * u, 0.3f * u, 0.16f * u}, c);         // head
    Stroke(q, x + 0.5f * u, y - 1.08f * u, x + 0.42f * u, y - 1.16f * u, 0.06f * u, c);   // ear
    Stroke(q, x - 0.5f * u, y - 0.66f * u, x - 0.58f * u, y - 0.6f * u, 0.07f * u, c);    // tail
    // Two antlers, each a beam and its tines.
    const float a = 0.04f * u;
    Stroke(q, x + 0.56f * u, y - 1.1f * u, x + 0.44f * u, y - 1.52f * u, a, c);
    Stroke(q, x + 0.5f * u, y - 1.3f * u, x + 0.34f * u, y - 1.34f * u, a, c);
    Stroke(q, x + 0.46f * u, y - 1.44f * u, x + 0.54f * u, y - 1.6f * u, a, c);
    Stroke(q, x + 0.62f * u, y - 1.1f * u, x + 0.72f * u, y - 1.52f * u, a, c);
    Stroke(q, x + 0.67f * u, y - 1.3f * u, x + 0.82f * u, y - 1.36f * u, a, c);
    Stroke(q, x + 0.7f * u, y - 1.44f * u, x + 0.64f * u, y - 1.6f * u, a, c);
}

// A pine of height `h` standing at (x, y).
void Pine(QuadBatch& q, float x, float y, float h, Color c) {
    for (int tier = 0; tier < 3; ++tier) {
        const float top = y - h + static_cast<float>(tier) * 0.26f * h;
        const float w = (0.36f + 0.14f * static_cast<float>(tier)) * h;
        q.Draw(Shape::Triangle, {x - w / 2, top, w, 0.44f * h}, c);
    }
    q.Fill({x - 0.03f * h, y - 0.12f * h, 0.06f * h, 0.12f * h}, c);
}

struct Palette {
    Color skyTop, horizon, sun, ridge, trees, hill, ground;
};
// Summer meadows, an autumn valley, a winter snowfield.
constexpr std::array<Palette, 3> kPalettes = {{
    {{0.30f, 0.52f, 0.80f, 1},
     {0.90f, 0.86f, 0.70f, 1},
     {1, 0.95f, 0.78f, 1},
     {0.44f, 0.55f, 0.62f, 1},
     {0.12f, 0.24f, 0.14f, 1},
     {0.22f, 0.38f, 0.19f, 1},
     {0.14f, 0.27f, 0.13f, 1}},
    {{0.36f, 0.34f, 0.56f, 1},
     {0.98f, 0.68f, 0.42f, 1},
     {1, 0.78f, 0.48f, 1},
     {0.56f, 0.40f, 0.40f, 1},
     {0.42f, 0.17f, 0.07f, 1},
     {0.46f, 0.30f, 0.12f, 1},
     {0.30f, 0.19f, 0.09f, 1}},
    {{0.50f, 0.62f, 0.80f, 1},
     {0.90f, 0.93f, 0.97f, 1},
     {1, 1, 0.96f, 1},
     {0.70f, 0.76f, 0.85f, 1},
     {0.15f, 0.25f, 0.28f, 1},
     {0.88f, 0.91f, 0.96f, 1},
     {0.80f, 0.85f, 0.92f, 1}},
}};

// A world's landscape across the whole rect: sky, sun, a far ridge of pines, near hills and a
// stag on the right-hand rise.
void Scenery(QuadBatch& q, const Frame& f, int variant, Color tint) {
    const Palette& p = kPalettes[static_cast<std::size_t>(std::clamp(variant, 0, 2))];
    auto c = [&tint](Color base) { return Times(base, tint); };
    q.Gradient(f.At(0, 0, 1, 0.62f), c(p.skyTop), c(p.horizon));
    q.Fill(f.At(0, 0.6f, 1, 0.4f), c(p.ground));  // under the hills, so no gap shows
    q.Draw(Shape::Glow, f.At(0.5f, 0.0f, 0.44f, 0.6f), WithAlpha(c(p.sun), 0.55f * tint.a));
    q.Draw(Shape::Ellipse, f.At(0.69f, 0.22f, 0.06f * 9 / 16, 0.06f), c(p.sun));
    // The far ridge: wide low domes, then a row of pines along them.
    for (float x : {-0.1f, 0.22f, 0.5f, 0.78f})
        q.Draw(Shape::Ellipse, f.At(x, 0.5f, 0.42f, 0.3f), c(p.ridge));
    static constexpr std::array<float, 14> kHeights = {0.11f, 0.08f, 0.13f, 0.09f, 0.12f,
                                                       0.07f, 0.1f,  0.14f, 0.08f, 0.11f,
                                                       0.09f, 0.13f, 0.07f, 0.1f};
    for (std::size_t i = 0; i < kHeights.size(); ++i) {
        const float x = 0.03f + 0.072f * static_cast<float>(i);
        Pine(q, f.X(x), f.Y(0.6f + 0.012f * static_cast<float>(i % 3)), kHeights[i] * f.r.height,
             c(p.trees));
    }
    // Near hills and the ground.
    q.Draw(Shape::Ellipse, f.At(-0.2f, 0.6f, 0.8f, 0.6f), c(p.hill));
    q.Draw(Shape::Ellipse, f.At(0.5f, 0.56f, 0.8f, 0.6f), Shade(c(p.hill), 0.9f));
    Stag(q, f.X(0.82f), f.Y(0.6f), 0.13f * f.r.height, {0.09f, 0.07f, 0.05f, tint.a});
}

// The game's title art: a scope's round view of a stag on a hill against the setting sun, all
// round it the dark of the scope.
void TitleArt(QuadBatch& q, const Frame& f, Color tint) {
    const float h = f.r.height;
    const Color night = Times({0.02f, 0.02f, 0.02f, 1}, tint);
    q.Fill(f.r, night);
    const float cx = f.X(0.5f), cy = f.Y(0.285f), radius = 0.23f * h;
    const Rect lens{cx - radius, cy - radius, 2 * radius, 2 * radius};
    q.Fill(lens, Times({0.78f, 0.38f, 0.18f, 1}, tint), radius);
    q.Draw(Shape::Glow, {cx - radius, cy - 0.8f * radius, 2 * radius, 1.6f * radius},
           Times({1, 0.75f, 0.4f, 0.7f}, tint));
    Dot(q, cx - 0.25f * radius, cy + 0.2f * radius, 0.5f * radius,
        Times({1, 0.86f, 0.6f, 1}, tint));
    // The hill spills past the lens into the dark, where it cannot be told apart.
    q.Draw(Shape::Ellipse, {cx - 1.3f * radius, cy + 0.38f * radius, 2.6f * radius, 1.6f * radius},
           night);
    Stag(q, cx + 0.22f * radius, cy + 0.42f * radius, 0.42f * radius, night);
    // The reticle: thin cross hairs, thick posts towards the rim.
    const float thin = std::max(1.5f, 0.006f * h), thick = 0.03f * h;
    q.Fill({cx - radius, cy - thin / 2, 2 * radius, thin}, night);
    q.Fill({cx - thin / 2, cy - radius, thin, 2 * radius}, night);
    q.Fill({cx - radius, cy - thick / 2, 0.55f * radius, thick}, night);
    q.Fill({cx + 0.45f * radius, cy - thick / 2, 0.55f * radius, thick}, night);
    q.Fill({cx - thick / 2, cy + 0.45f * radius, thick, 0.55f * radius}, night);
    // The scope's rim: dark metal with a thin bright edge.
    const float rim = 0.035f * h;
    q.Draw(Shape::Ring,
           {cx - radius - rim, cy - radius - rim, 2 * (radius + rim), 2 * (radius + rim)},
           Times({0.16f, 0.15f, 0.14f, 1}, tint), rim);
    q.Draw(Shape::Ring, {cx - radius, cy - radius, 2 * radius, 2 * radius},
           Times({0.9f, 0.7f, 0.45f, 0.8f}, tint), std::max(1.5f, 0.004f * h));
}

// A loading bar: a light frame, a dark track inside it and the fill from the left; or, for a
// `sweep`, a short block whose place along the track the fill gives.
void LoadBar(QuadBatch& q, const Rect& r, Color c, float fill, float scale, bool sweep) {
    const float round = r.height / 2, edge = std::max(2 * scale, 1.0f);
    q.Fill(r, {0.96f, 0.88f, 0.66f, c.a}, round);
    const Rect track{r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge};
    q.Fill(track, {0.06f, 0.05f, 0.04f, c.a}, track.height / 2);
    const Rect inner{track.x + edge, track.y + edge, track.width - 2 * edge,
                     track.height - 2 * edge};
    const float share = std::clamp(fill, 0.0f, 1.0f);
    const float w = sweep ? inner.width * 0.25f : inner.width * share;
    if (w <= 0) return;
    const float x = sweep ? inner.x + (inner.width - w) * share : inner.x;
    const float radius = std::min(inner.height / 2, w / 2);
    q.Gradient({x, inner.y, w, inner.height}, Shade(c, 1.2f), Shade(c, 0.75f), radius);
    q.Fill({x + radius / 2, inner.y + inner.height * 0.15f, std::max(w - radius, 0.0f),
            inner.height * 0.2f},
           {1, 1, 1, 0.3f * c.a}, inner.height * 0.1f);
}

// A ring gauge: a dim track, the lit share clockwise from the top, and a bright head.
void RingGauge(QuadBatch& q, const Rect& r, Color c, float fill) {
    const float side = std::min(r.width, r.height);
    const float width = std::max(3.0f, side * 0.048f);
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, radius = side / 2 - width / 2;
    q.Draw(Shape::Ring, {cx - side / 2, cy - side / 2, side, side},
           {0.05f, 0.03f, 0.08f, 0.55f * c.a}, width);
    const float share = std::clamp(fill, 0.0f, 1.0f);
    if (share <= 0) return;
    Arc(q, cx, cy, radius, 0, share * kTau, width, c);
    float x = 0, y = 0;
    OnCircle(cx, cy, radius, share * kTau, x, y);
    q.Draw(Shape::Glow, {x - width * 1.5f, y - width * 1.5f, width * 3, width * 3},
           {1, 1, 1, 0.8f * c.a});
}

// The pictogram of an icon, drawn in `ink` and shifted by (dx, dy); `face` is the disc's colour,
// used for the cut-outs.
void Pictogram(QuadBatch& q, ArtKind art, const Frame& f, float dx, float dy, Color ink, Color face,
               bool shadow) {
    const float s = f.r.width;
    auto X = [&](float v) { return f.X(v) + dx; };
    auto Y = [&](float v) { return f.Y(v) + dy; };
    auto at = [&](float fx, float fy, float fw, float fh) {
        Rect r = f.At(fx, fy, fw, fh);
        r.x += dx;
        r.y += dy;
        return r;
    };
    const Color cut = shadow ? ink : face;
    switch (art) {
        case ArtKind::IconMenu: {  // a house
            const float w = 0.085f * s;
            Stroke(q, X(0.23f), Y(0.5f), X(0.5f), Y(0.26f), w, ink);
            Stroke(q, X(0.5f), Y(0.26f), X(0.77f), Y(0.5f), w, ink);
            q.Fill(at(0.62f, 0.27f, 0.075f, 0.15f), ink);
            q.Fill(at(0.32f, 0.46f, 0.36f, 0.3f), ink, 0.03f * s);
            if (!shadow) q.Fill(at(0.45f, 0.58f, 0.1f, 0.18f), cut, 0.02f * s);
            break;
        }
        case ArtKind::IconRestart: {  // an arrow circling clockwise, its head at the top
            const float w = 0.085f * s, radius = 0.22f * s, cx = X(0.5f), cy = Y(0.53f);
            const float from = kTau * 60 / 360, to = kTau * 345 / 360;
            Arc(q, cx, cy, radius, from, to, w, ink);
            float x = 0, y = 0;
            OnCircle(cx, cy, radius, to, x, y);
            const float tx = std::cos(to), ty = std::sin(to);  // the way round, clockwise
            const float tipX = x + tx * 0.1f * s, tipY = y + ty * 0.1f * s;
            for (float turn : {0.7f, -0.7f}) {
                const float wx = tx * std::cos(turn) - ty * std::sin(turn);
                const float wy = tx * std::sin(turn) + ty * std::cos(turn);
                Stroke(q, tipX, tipY, tipX - wx * 0.16f * s, tipY - wy * 0.16f * s, w, ink);
            }
            break;
        }
        case ArtKind::IconNext:  // a play arrow
            PlayArrow(q, X(0.4f), Y(0.3f), Y(0.7f), X(0.73f), 0.07f * s, ink);
            break;
        case ArtKind::IconRate:  // a star
            q.Draw(Shape::Star, at(0.19f, 0.17f, 0.62f, 0.62f),
                   shadow ? ink : Color{1, 0.84f, 0.28f, ink.a});
            break;
        case ArtKind::IconMore: {  // a game pad
            q.Draw(Shape::Ellipse, at(0.17f, 0.42f, 0.24f, 0.3f), ink);
            q.Draw(Shape::Ellipse, at(0.59f, 0.42f, 0.24f, 0.3f), ink);
            q.Fill(at(0.22f, 0.36f, 0.56f, 0.27f), ink, 0.11f * s);
            if (shadow) break;
            q.Fill(at(0.275f, 0.47f, 0.15f, 0.05f), cut);
            q.Fill(at(0.325f, 0.42f, 0.05f, 0.15f), cut);
            Dot(q, X(0.63f), Y(0.46f), 0.065f * s, cut);
            Dot(q, X(0.7f), Y(0.53f), 0.065f * s, cut);
            break;
        }
        case ArtKind::IconShare: {  // three dots, linked
            const float w = 0.06f * s, d = 0.18f * s;
            Stroke(q, X(0.65f), Y(0.3f), X(0.35f), Y(0.5f), w, ink);
            Stroke(q, X(0.35f), Y(0.5f), X(0.65f), Y(0.7f), w, ink);
            for (auto [x, y] : {std::pair{0.65f, 0.3f}, {0.35f, 0.5f}, {0.65f, 0.7f}})
                Dot(q, X(x), Y(y), d, ink);
            break;
        }
        case ArtKind::IconCoins: {  // three coins stacked, and a plus
            const Color gold = shadow ? ink : Color{0.98f, 0.80f, 0.26f, ink.a};
            const Color edge = shadow ? ink : Color{0.66f, 0.45f, 0.08f, ink.a};
            for (int i = 0; i < 3; ++i) {
                const float y = 0.6f - 0.1f * static_cast<float>(i);
                q.Draw(Shape::Ellipse, at(0.2f, y + 0.04f, 0.46f, 0.18f), edge);
                q.Draw(Shape::Ellipse, at(0.2f, y, 0.46f, 0.18f), gold);
            }
            if (!shadow) q.Draw(Shape::Ring, at(0.28f, 0.415f, 0.3f, 0.11f), edge, 0.02f * s);
            const float w = 0.065f * s;
            Stroke(q, X(0.74f), Y(0.2f), X(0.74f), Y(0.38f), w, ink);
            Stroke(q, X(0.65f), Y(0.29f), X(0.83f), Y(0.29f), w, ink);
            break;
        }
        default:
            break;
    }
}

// A round icon: a disc with a darker rim and a soft light on top, and its pictogram with a shadow.
void Icon(QuadBatch& q, ArtKind art, const Rect& r, Color c) {
    const float side = std::min(r.width, r.height);
    const Frame f{{r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side}};
    q.Fill(f.r, Shade(c, 0.55f), side / 2);
    q.Fill(f.At(0.045f, 0.045f, 0.91f, 0.91f), c, side * 0.455f);
    q.Draw(Shape::Glow, f.At(0.15f, 0.05f, 0.7f, 0.45f), {1, 1, 1, 0.2f * c.a});
    const float off = 0.025f * side;
    Pictogram(q, art, f, off, off, {0, 0, 0, 0.28f * c.a}, c, true);
    Pictogram(q, art, f, 0, 0, {0.99f, 0.97f, 0.92f, c.a}, c, false);
}

}  // namespace

bool ShowsItsFill(ArtKind art) { return art == ArtKind::LoadBar || art == ArtKind::RingGauge; }

bool IsRoundArt(ArtKind art) {
    switch (art) {
        case ArtKind::RingGauge:
        case ArtKind::IconMenu:
        case ArtKind::IconRestart:
        case ArtKind::IconNext:
        case ArtKind::IconRate:
        case ArtKind::IconMore:
        case ArtKind::IconShare:
        case ArtKind::IconCoins:
            return true;
        default:
            return false;
    }
}

void DrawArt(QuadBatch& q, const SpriteLook& look, const Rect& r, Color c, float fill,
             float scale) {
    switch (look.art) {
        case ArtKind::None:
            q.Fill(r, c);
            break;
        case ArtKind::Scenery:
            Scenery(q, Frame{r}, look.variant, c);
            break;
        case ArtKind::TitleArt:
            TitleArt(q, Frame{r}, c);
            break;
        case ArtKind::Fade:
            q.Gradient(r, WithAlpha(c, 0), c);
            break;
        case ArtKind::Glint:
            // Glows stacked for a strong middle that still fades out softly.
            for (int i = 0; i < 2; ++i) {
                q.Draw(Shape::Glow, r, c);
                q.Draw(Shape::Glow, {r.x, r.y + r.height * 0.44f, r.width, r.height * 0.12f}, c);
            }
            q.Draw(Shape::Glow,
                   {r.x + r.width * 0.1f, r.y + r.height * 0.48f, r.width * 0.8f, r.height * 0.04f},
                   {1, 1, 1, c.a});
            break;
        case ArtKind::LoadBar:
            LoadBar(q, r, c, fill, scale, look.variant == 1);
            break;
        case ArtKind::Vignette:
            // A light wash of the colour over everything (not for the edges alone), and the
            // edges sunk into its dark.
            if (look.variant == 0) q.Fill(r, c);
            q.Draw(Shape::Vignette, r,
                   {c.r * 0.12f, c.g * 0.12f, c.b * 0.25f, std::min(1.0f, c.a * 5)});
            break;
        case ArtKind::RingGauge:
            RingGauge(q, r, c, fill);
            break;
        case ArtKind::IconMenu:
        case ArtKind::IconRestart:
        case ArtKind::IconNext:
        case ArtKind::IconRate:
        case ArtKind::IconMore:
        case ArtKind::IconShare:
        case ArtKind::IconCoins:
            Icon(q, look.art, r, c);
            break;
    }
}

}  // namespace desktop
