/*
 * Draws the game's icon from one list of shapes, so that the pixel picture and the SVG text show
 * the same drawing. Shapes builds the list in a square of 256 units; DrawGameIcon samples each
 * shape through Inside and blends it over the ones before it, while GameIconSvg writes the same
 * list out as elements and gradients. SetWindowIcon passes a 64-pixel rendering to SDL. The order
 * of the list matters to both outputs, since later shapes cover earlier ones.
 */
#include "desktop/game_icon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace desktop {
namespace {

constexpr float kUnits = 256;  // the icon's side in its own units (the SVG's view box)

struct Rgb {
    float r, g, b;
};

// A shape of the icon in its 256 units: a rounded rectangle (radius 0: square corners) or a
// polygon, filled from `top` at its top edge to `bottom` at its bottom edge.
struct IconShape {
    // A polygon leaves these at 0; its place and size come from its points alone.
    float x = 0, y = 0, width = 0, height = 0, radius = 0;
    std::vector<std::pair<float, float>> polygon;  // points; empty for a rectangle
    Rgb top{}, bottom{};
};

Rgb Times(Rgb c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f)};
}

// A five-pointed star pointing up, its inner points at 0.45 of the outer radius (as the window
// draws its star sprite).
std::vector<std::pair<float, float>> Star(float cx, float cy, float radius) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? radius : radius * 0.45f;
        // Starts at -90 degrees, which is up because y grows downwards, and turns 36 degrees a
        // point. Star(196, 60, 46) therefore begins at (196, 14).
        const float angle = -1.5707963f + static_cast<float>(i) * 0.6283185f;
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return points;
}

// The shapes, back to front.
std::vector<IconShape> Shapes() {
    std::vector<IconShape> shapes;
    const auto rect = [&](float x, float y, float w, float h, float radius, Rgb top, Rgb bottom) {
        IconShape s;
        s.x = x, s.y = y, s.width = w, s.height = h, s.radius = radius;
        s.top = top, s.bottom = bottom;
        shapes.push_back(s);
    };
    // The title's ribbon: lit from above, with a bright trim inside its corners at the top and
    // the bottom.
    const Rgb ribbon{0.50f, 0.12f, 0.07f};
    // The plate keeps 12 units free all round, so side is 256 - 24 = 232, and each trim is 232 -
    // 80 = 152 long.
    const float plate = 12, side = kUnits - 2 * plate, corner = 40, trim = 6;
    rect(plate, plate, side, side, corner, Times(ribbon, 1.3f), Times(ribbon, 0.7f));
    rect(plate + corner, plate + trim, side - 2 * corner, trim, trim / 2, Times(ribbon, 1.6f),
         Times(ribbon, 1.6f));
    // Two trim heights up from the plate's lower edge at 244 gives y 232 to 238, the same 6-unit
    // gap as above the upper trim.
    rect(plate + corner, plate + side - 2 * trim, side - 2 * corner, trim, trim / 2,
         Times(ribbon, 1.6f), Times(ribbon, 1.6f));

    // The title's rifle, facing right: stock, wrist, grip, body, magazine, barrel, scope and its
    // two mounts, each at the same place of its box as the window's rifle sprite.
    const Rgb wood{0.62f, 0.50f, 0.36f}, dark = Times(wood, 0.6f);
    const float rx = 26, ry = 108, rw = 206, rh = 100;
    // Takes fractions of the rifle's box; the radius is a fraction of its height alone. The first
    // part lands at x 26, y 146, 45.32 wide and 42 high, with radius 8.
    const auto part = [&](float fx, float fy, float fw, float fh, float round, Rgb c) {
        rect(rx + fx * rw, ry + fy * rh, fw * rw, fh * rh, round * rh, c, c);
    };
    part(0.0f, 0.38f, 0.22f, 0.42f, 0.08f, wood);
    part(0.16f, 0.42f, 0.3f, 0.22f, 0.05f, wood);
    part(0.3f, 0.55f, 0.07f, 0.33f, 0.03f, dark);
    part(0.36f, 0.36f, 0.28f, 0.3f, 0.06f, wood);
    part(0.4f, 0.62f, 0.06f, 0.18f, 0.03f, dark);
    part(0.62f, 0.43f, 0.38f, 0.09f, 0.04f, wood);
    part(0.34f, 0.12f, 0.3f, 0.16f, 0.08f, dark);
    part(0.43f, 0.26f, 0.03f, 0.12f, 0, dark);
    part(0.54f, 0.26f, 0.03f, 0.12f, 0, dark);

    // The star badge on the ribbon's corner: a darker rim, then the gold.
    const Rgb gold{1.0f, 0.80f, 0.15f};
    IconShape rim;
    rim.polygon = Star(196, 60, 46);
    rim.top = rim.bottom = Times(gold, 0.75f);
    shapes.push_back(rim);
    // Smaller and 2 units lower than the rim, and added after it, so the rim stays visible around
    // the gold: its top point is at 24, the rim's at 14.
    IconShape star;
    star.polygon = Star(196, 62, 38);
    star.top = star.bottom = gold;
    shapes.push_back(star);
    return shapes;
}

// The box a shape's gradient runs over.
void Bounds(const IconShape& s, float& top, float& height) {
    if (s.polygon.empty()) {
        top = s.y;
        height = s.height;
        return;
    }
    // Reading the first point is fine here, as an empty polygon has returned above as a rectangle.
    float low = s.polygon[0].second, high = low;
    for (const auto& [x, y] : s.polygon) low = std::min(low, y), high = std::max(high, y);
    top = low;
    height = high - low;
}

bool Inside(const IconShape& s, float px, float py) {
    if (s.polygon.empty()) {
        if (px < s.x || py < s.y || px > s.x + s.width || py > s.y + s.height) return false;
        // The radius is cut to half the shorter side, so that opposite corners cannot overlap.
        const float r = std::min({s.radius, s.width / 2, s.height / 2});
        // dx and dy measure how far the point lies beyond the box shrunk by r, and are both above
        // 0 only in a corner. On the plate (r 40), the point (13, 13) gives 39 and 39, and 3042 >
        // 1600 puts it outside.
        const float dx = std::max({s.x + r - px, 0.0f, px - (s.x + s.width - r)});
        const float dy = std::max({s.y + r - py, 0.0f, py - (s.y + s.height - r)});
        return dx * dx + dy * dy <= r * r;
    }
    bool in = false;  // even-odd crossings of a ray to the right
    const auto& p = s.polygon;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        // The first test also guarantees that yj - yi is not 0 in the division, and it counts a
        // corner lying exactly on the ray consistently for both of its edges.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

std::string Hex(Rgb c) {
    const auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    // Exactly "#rrggbb" and the terminator; the clamp in byte keeps each channel to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    // Trailing zeros go, then a bare point: 45.32 stays, 0.50 becomes 0.5 and 40.00 becomes 40.
    // The point stops the loop before it can eat the zero of 40.
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

Picture DrawGameIcon(int size) {
    Picture picture;
    if (size < 1) return picture;
    picture.width = picture.height = size;
    const std::size_t pixels = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // Premultiplied colours let partly covered edges blend without a division; the straight values
    // are restored at the end.
    std::vector<float> rgba(pixels * 4, 0.0f);  // premultiplied
    const float unitsPerPixel = kUnits / static_cast<float>(size);
    constexpr int kSamples = 4;
    for (const IconShape& shape : Shapes()) {
        float top = 0, height = 0;
        Bounds(shape, top, height);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int covered = 0;
                // Sixteen sample points, each at the middle of its cell, smooth the edges. At size
                // 64 a pixel spans 4 units, and its first sample lies 0.5 units in.
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        covered += Inside(shape, (x + (sx + 0.5f) / kSamples) * unitsPerPixel,
                                          (y + (sy + 0.5f) / kSamples) * unitsPerPixel);
                if (covered == 0) continue;
                const float a = static_cast<float>(covered) / (kSamples * kSamples);
                // The gradient is read at the pixel's centre, which can fall just outside the
                // shape on an edge pixel, hence the clamp.
                const float t =
                    height > 0 ? std::clamp(((y + 0.5f) * unitsPerPixel - top) / height, 0.0f, 1.0f)
                               : 0.0f;
                const Rgb c{shape.top.r + (shape.bottom.r - shape.top.r) * t,
                            shape.top.g + (shape.bottom.g - shape.top.g) * t,
                            shape.top.b + (shape.bottom.b - shape.top.b) * t};
                float* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(x)) *
                                   4];
                out[0] = c.r * a + out[0] * (1 - a);
                out[1] = c.g * a + out[1] * (1 - a);
                out[2] = c.b * a + out[2] * (1 - a);
                out[3] = a + out[3] * (1 - a);
            }
        }
    }
    picture.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const float a = rgba[i * 4 + 3];
        for (int k = 0; k < 3; ++k) {
            // Pixels no shape touched have a of 0 and become transparent black instead of dividing
            // by zero.
            const float straight = a > 0 ? rgba[i * 4 + static_cast<std::size_t>(k)] / a : 0.0f;
            picture.rgba[i * 4 + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
        }
        picture.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
    return picture;
}

std::string GameIconSvg() {
    std::string defs, body;
    int gradients = 0;
    for (const IconShape& s : Shapes()) {
        std::string fill = Hex(s.top);
        // Colours are compared as they will be written, so a shape whose ends round to the same
        // value gets a plain fill.
        if (Hex(s.top) != Hex(s.bottom)) {
            const std::string id = "fill" + std::to_string(++gradients);
            // An SVG gradient runs over the box of the shape it fills by default, which matches
            // what Bounds gives the pixel version.
            defs += "    <linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n" +
                    "      <stop offset=\"0\" stop-color=\"" + Hex(s.top) + "\"/>\n" +
                    "      <stop offset=\"1\" stop-color=\"" + Hex(s.bottom) + "\"/>\n" +
                    "    </linearGradient>\n";
            fill = "url(#" + id + ")";
        }
        if (s.polygon.empty()) {
            body += "  <rect x=\"" + Number(s.x) + "\" y=\"" + Number(s.y) + "\" width=\"" +
                    Number(s.width) + "\" height=\"" + Number(s.height) + "\"";
            // The same limit as in Inside, so both drawings round their corners alike.
            const float r = std::min({s.radius, s.width / 2, s.height / 2});
            if (r > 0) body += " rx=\"" + Number(r) + "\"";
            body += " fill=\"" + fill + "\"/>\n";
        } else {
            body += "  <polygon points=\"";
            for (std::size_t i = 0; i < s.polygon.size(); ++i)
                body +=
                    (i ? " " : "") + Number(s.polygon[i].first) + "," + Number(s.polygon[i].second);
            body += "\" fill=\"" + fill + "\"/>\n";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 256 256\">\n"
           "  <title>Deer Hunt</title>\n" +
           (defs.empty() ? "" : "  <defs>\n" + defs + "  </defs>\n") + body + "</svg>\n";
}

void SetWindowIcon(SDL_Window* window) {
    if (!window) return;
    Picture icon = DrawGameIcon(64);
    // The surface borrows the picture's pixels without copying them, so icon has to outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

}  // namespace desktop
