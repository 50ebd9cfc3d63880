/*
 * Collects 2D shapes as triangles in window pixels and draws them in batches, one draw call for
 * each run that shares a texture. Init must succeed once with a GL context current; each frame
 * then starts with Begin, adds shapes and ends with Flush, without which the last batch is not
 * drawn. Most shapes pass through Add, which picks the cheapest way to draw them, and Emit, which
 * appends the vertices; Polygon appends its own. The shared texture_ names the pending batch's
 * texture, with white_ standing for shaped but untextured quads and kPlain for those drawn by the
 * colour-only program. Changing it flushes first, so shapes keep their painting order.
 */
#include "desktop/quad_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "desktop/gl_util.h"
#include "platform/engine/log.h"

namespace desktop {
namespace {

// Positions are window pixels with y running down, so y is flipped on the way to clip space: y = 0
// maps to 1 and y = screen.y to -1. The attribute locations must match those set up in Init. The
// shape number travels as a float, hence the added 0.5 before it is cut to an integer.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 local;
layout(location = 4) in vec3 shape;  // half width, half height, corner radius
layout(location = 5) in float kind;  // which shape the quad holds (QuadBatch::Shape)
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vShape;
flat out int vKind;  // the shape, plus 8 when the quad reads its texture
void main() {
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0, 1);
    vUv = uv;
    vColor = color;
    vLocal = local;
    vShape = shape;
    vKind = int(kind + 0.5);
}
)";

// Each shape yields a distance d in pixels, negative inside, and the last step turns it into
// coverage: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0, a one-pixel soft edge. Shapes
// that leave d at -1 are fully covered, so a square-cornered rectangle ends hard at its quad, and
// the glow fades through alpha alone. A ring's band lies inside the ellipse: with r = 4, d is 0
// both at the edge and 4 pixels in.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;
flat in int vKind;
uniform sampler2D image;
out vec4 outColor;

// Signed distance (pixels, negative inside) to an ellipse filling the quad, close to the true
// distance near the edge, which is all the edge smoothing needs.
float ellipse(vec2 p, vec2 h) {
    float k = length(p / h);
    return (k - 1.0) * min(h.x, h.y);
}

// Signed distance to a five-pointed star of outer radius r, pointing up (y up).
float star(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

void main() {
    // Only textured quads (texts) read the texture: most of the UI is plain colour.
    vec4 c = vColor;
    int kind = vKind;
    if (kind >= 8) {
        c *= texture(image, vUv);
        kind -= 8;
    }
    vec2 h = vShape.xy;
    float r = vShape.z;
    float d = -1.0;
    if (kind == 0) {  // rectangle, rounded by r
        if (r > 0.0) {
            vec2 q = abs(vLocal) - h + vec2(r);
            d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        }
    } else if (kind == 1) {  // ellipse
        d = ellipse(vLocal, h);
    } else if (kind == 2) {  // triangle, apex at the top middle
        float v = (vLocal.y / h.y + 1.0) * 0.5;  // 0 at the top, 1 at the bottom
        float side = (abs(vLocal.x) - v * h.x) * 2.0 * h.y / length(vec2(h.x, 2.0 * h.y));
        d = max(side, vLocal.y - h.y);
    } else if (kind == 3) {  // soft glow fading out from the middle
        float t = clamp(1.0 - length(vLocal / h), 0.0, 1.0);
        c.a *= t * t;
    } else if (kind == 4) {  // ring r pixels thick along the ellipse's edge
        d = abs(ellipse(vLocal, h) + r * 0.5) - r * 0.5;
    } else if (kind == 5) {  // star
        d = star(vec2(vLocal.x, -vLocal.y), min(h.x, h.y), 0.45);
    } else if (vKind == 6) {  // vignette: clear inside, full colour in the corners
        float t = clamp((length(vLocal / h) - 0.45) / 0.8, 0.0, 1.0);
        c.a *= t * t;
    }
    c.a *= clamp(0.5 - d, 0.0, 1.0);
    outColor = c;
}
)";

// Plain rectangles (and the straight middle of rounded ones) need nothing but their colour. On a
// software rasteriser every value handed to the pixels costs, so these are drawn by a program of
// their own, at about two thirds of the shapes' cost a pixel.
const char* kPlainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 2) in vec4 color;
uniform vec2 screen;
noperspective out vec4 vColor;
void main() {
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0, 1);
    vColor = color;
}
)";

// No coverage is computed here, so any soft edge must come from the vertex alpha, as Polygon does
// it.
const char* kPlainFragmentShader = R"(#version 330 core
noperspective in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// A rounded rectangle at least this many pixels in area has its straight middle drawn plain and
// only its corners shaped; smaller ones are one shaped quad (fewer draw calls).
constexpr float kSplitArea = 20000;

// Blends each channel, alpha included, without clamping t: 0.2 to 0.8 at t = 0.25 gives 0.35.
// Callers keep t between 0 and 1.
engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// Zero ids are skipped, which covers a batch whose Init stopped early. The GL context must still
// be current here.
QuadBatch::~QuadBatch() {
    if (program_) glDeleteProgram(program_);
    if (plain_) glDeleteProgram(plain_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
}

bool QuadBatch::Init() {
    std::string error;
    program_ = gl::CompileProgram(kVertexShader, kFragmentShader, error);
    if (program_) plain_ = gl::CompileProgram(kPlainVertexShader, kPlainFragmentShader, error);
    // The plain program is built only after the shape program succeeds, so this one test catches a
    // failure of either.
    if (!plain_) {
        engine::Log::Error("desktop: the UI shader does not build: " + error);
        return false;
    }
    screenUniform_ = gl::Uniform(program_, "screen");
    plainScreenUniform_ = gl::Uniform(plain_, "screen");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array must be bound before the attributes are set, since it records them together
    // with the buffer bound at that moment. Flush then only has to bind it again.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attribute = [stride](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // Index, component count and offset must agree with the shader's layout and with the order of
    // fields in Vertex: the four floats of attribute 2, for example, start at r and run on through
    // g, b and a.
    attribute(0, 2, offsetof(Vertex, x));
    attribute(1, 2, offsetof(Vertex, u));
    attribute(2, 4, offsetof(Vertex, r));
    attribute(3, 2, offsetof(Vertex, localX));
    attribute(4, 3, offsetof(Vertex, halfW));
    attribute(5, 1, offsetof(Vertex, kind));
    glBindVertexArray(0);

    // A single white pixel gives untextured quads a valid texture to bind, and its id doubles as
    // the mark for "no texture" in Add and Emit.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, which this texture does not have; without this
    // setting it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void QuadBatch::Begin(int windowWidth, int windowHeight) {
    // Anything still waiting from before is dropped, not drawn.
    vertices_.clear();
    drawCalls_ = 0;
    texture_ = white_;
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that drawing half-clear colour over an opaque target
    // leaves it opaque: 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A minimised window may report a size of 0, and the vertex shaders divide by these values.
    const float w = static_cast<float>(std::max(windowWidth, 1));
    const float h = static_cast<float>(std::max(windowHeight, 1));
    glUseProgram(plain_);
    glUniform2f(plainScreenUniform_, w, h);
    // Uniforms go to the program in use, so the shape program comes second and stays current for
    // the `image` setting below.
    glUseProgram(program_);
    glUniform2f(screenUniform_, w, h);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(gl::Uniform(program_, "image"), 0);
}

void QuadBatch::Add(const engine::Rect& r, engine::Color c, float radius, GLuint texture) {
    Add(r, c, c, radius, texture, Shape::Rect);
}

// Chooses between one plain quad, a plain cross with shaped corners, and one shaped quad. For
// Rect, `radius` is the corner radius; for other shapes it goes to the shader unclamped, where the
// ring reads it as its thickness.
void QuadBatch::Add(const engine::Rect& r, engine::Color top, engine::Color bottom, float radius,
                    GLuint texture, Shape shape) {
    // A gradient with one clear end is still visible, so the quad is skipped only when both ends
    // are clear.
    if (r.width <= 0 || r.height <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
    const float hw = r.width / 2, hh = r.height / 2;
    // Limited to half the shorter side, so that opposite corners never overlap: a 100 by 40
    // rectangle takes a radius of 20 at most.
    if (shape == Shape::Rect) radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    const bool plain = shape == Shape::Rect && texture == white_;
    // Rounding of less than half a pixel is dropped, which lets the quad use the cheaper program.
    if (plain && radius < 0.5f) {
        Emit(r, r, top, bottom, 0, kPlain, Shape::Rect);
        return;
    }
    if (plain && r.width * r.height >= kSplitArea) {
        // The cross between the corners is plain; each corner square is shaped.
        auto colourAt = [&](float y) { return Lerp(top, bottom, (y - r.y) / r.height); };
        // For a 400 by 100 rectangle with radius 10, the area of 40000 passes the limit and the
        // pieces are a 380 by 100 middle, two 10 by 80 sides and four 10 by 10 corners. They meet
        // without overlapping, since a translucent colour would otherwise be blended twice. The
        // side pieces start and end partway through the gradient, here at 0.1 and 0.9 of the
        // height, so that it runs on unbroken across the seams.
        const float x1 = r.x + radius, x2 = r.x + r.width - radius;
        const float y1 = r.y + radius, y2 = r.y + r.height - radius;
        Emit({x1, r.y, x2 - x1, r.height}, r, top, bottom, 0, kPlain, Shape::Rect);
        Emit({r.x, y1, radius, y2 - y1}, r, colourAt(y1), colourAt(y2), 0, kPlain, Shape::Rect);
        Emit({x2, y1, radius, y2 - y1}, r, colourAt(y1), colourAt(y2), 0, kPlain, Shape::Rect);
        // The corners come after all the plain pieces, so the split switches programs only once
        // within itself.
        for (float x : {r.x, x2})
            for (float y : {r.y, y2})
                Emit({x, y, radius, radius}, r, colourAt(y), colourAt(y + radius), radius, white_,
                     Shape::Rect);
        return;
    }
    Emit(r, r, top, bottom, radius, texture, shape);
}

// Appends the quad `part`, shaped as a piece of `whole`. A full shape passes the same rectangle
// twice; a corner square passes the full rectangle, so that the shader measures distance from the
// right centre.
void QuadBatch::Emit(const engine::Rect& part, const engine::Rect& whole, engine::Color top,
                     engine::Color bottom, float radius, GLuint texture, Shape shape) {
    // This also drops the empty pieces of a split, such as the sides of a pill whose radius is
    // half its height.
    if (part.width <= 0 || part.height <= 0) return;
    // The waiting quads belong to the old texture and must be drawn before it is replaced.
    if (texture != texture_) {
        Flush();
        texture_ = texture;
    }
    const float hw = whole.width / 2, hh = whole.height / 2;
    const float cx = whole.x + hw, cy = whole.y + hh;
    // Kinds from 8 up read their texture (see the fragment shader).
    const float kind = static_cast<float>(shape) + (texture != white_ ? 8.0f : 0.0f);
    // `fx` and `fy` run from 0 to 1 across the part and serve as texture coordinates too, so a
    // texture is stretched over the quad with v = 0 at the top. Only the two end colours are
    // stored; interpolation between the vertices makes the gradient.
    auto corner = [&](float fx, float fy) {
        const engine::Color& c = fy < 0.5f ? top : bottom;
        const float x = part.x + fx * part.width, y = part.y + fy * part.height;
        return Vertex{x, y, fx, fy, c.r, c.g, c.b, c.a, x - cx, y - cy, hw, hh, radius, kind};
    };
    const Vertex a = corner(0, 0), b = corner(1, 0), d = corner(1, 1), e = corner(0, 1);
    // Two triangles share the diagonal a-d. Their winding does not matter because Begin turns face
    // culling off.
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void QuadBatch::Fill(const engine::Rect& r, engine::Color color, float radius) {
    Add(r, color, radius, white_);
}

void QuadBatch::Gradient(const engine::Rect& r, engine::Color top, engine::Color bottom,
                         float radius) {
    Add(r, top, bottom, radius, white_, Shape::Rect);
}

void QuadBatch::Draw(Shape shape, const engine::Rect& r, engine::Color color, float thickness) {
    Add(r, color, color, thickness, white_, shape);
}

void QuadBatch::Outline(const engine::Rect& r, engine::Color color, float t) {
    Fill({r.x, r.y, r.width, t}, color);
    Fill({r.x, r.y + r.height - t, r.width, t}, color);
    // The side strips leave out the top and bottom ones, so translucent corners are not blended
    // twice: a 50 pixel high outline with t = 2 gets sides of 46. When 2 * t reaches the height,
    // Add drops them.
    Fill({r.x, r.y + t, t, r.height - 2 * t}, color);
    Fill({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, color);
}

// Fills a polygon of `count` corners, given as x, y pairs, as a fan around the mean of its
// corners, with a one-pixel fading rim. The fan fits convex outlines; on others its triangles
// could reach outside the shape or overlap. Fewer than three corners draw nothing.
void QuadBatch::Polygon(const float* xy, int count, engine::Color c) {
    if (count < 3 || c.a <= 0) return;
    if (texture_ != kPlain) {
        Flush();
        texture_ = kPlain;
    }
    // Which way round the corners run decides which side of an edge is outside.
    float area = 0, cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
        cx += xy[2 * i] / static_cast<float>(count);
        cy += xy[2 * i + 1] / static_cast<float>(count);
    }
    // The sum above is twice the signed area. For corners (0,0), (1,0), (1,1), (0,1) it is 2, so
    // side is 1 and the first edge's normal comes out as (0,-1), pointing outward.
    const float side = area >= 0 ? 1.0f : -1.0f;
    // Each corner moved half a pixel in (full colour) and out (clear) along the mean of its
    // edges' outward normals.
    std::vector<float> inner(static_cast<std::size_t>(2 * count)), outer(inner.size());
    for (int i = 0; i < count; ++i) {
        const int p = (i + count - 1) % count, n = (i + 1) % count;
        auto normal = [&](int a, int b, float& nx, float& ny) {
            const float dx = xy[2 * b] - xy[2 * a], dy = xy[2 * b + 1] - xy[2 * a + 1];
            const float len = std::sqrt(dx * dx + dy * dy);
            // Two equal neighbouring corners make an edge without direction; a zero normal avoids
            // dividing by zero and leaves the other edge to decide.
            nx = len > 1e-6f ? side * dy / len : 0;
            ny = len > 1e-6f ? -side * dx / len : 0;
        };
        float ax = 0, ay = 0, bx = 0, by = 0;
        normal(p, i, ax, ay);
        normal(i, n, bx, by);
        float mx = ax + bx, my = ay + by;
        const float len = std::sqrt(mx * mx + my * my);
        if (len > 1e-6f) {
            mx /= len;
            my /= len;
            // Dividing by the cosine of half the turn keeps the rim's width even along both edges.
            // At the square corner (0,0) the mean normal (-0.71,-0.71) becomes (-1,-1), giving
            // inner (0.5,0.5) and outer (-0.5,-0.5). The floor of 0.5 limits the shift at sharp
            // corners to one pixel each way.
            const float cosHalf = std::max(mx * bx + my * by, 0.5f);
            mx /= cosHalf;
            my /= cosHalf;
        }
        const auto k = static_cast<std::size_t>(2 * i);
        inner[k] = xy[2 * i] - 0.5f * mx;
        inner[k + 1] = xy[2 * i + 1] - 0.5f * my;
        outer[k] = xy[2 * i] + 0.5f * mx;
        outer[k + 1] = xy[2 * i + 1] + 0.5f * my;
    }
    // Only position and colour are filled in, since the plain program reads nothing else.
    auto corner = [&](float x, float y, float a) {
        vertices_.push_back({x, y, 0, 0, c.r, c.g, c.b, c.a * a, 0, 0, 0, 0, 0, 0});
    };
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<std::size_t>(2 * i),
                   b = static_cast<std::size_t>(2 * ((i + 1) % count));
        // Each edge adds three triangles: one from the middle to the inner outline, and two
        // forming the strip where alpha falls from full to zero. A pentagon thus takes 45
        // vertices.
        corner(cx, cy, 1);
        corner(inner[a], inner[a + 1], 1);
        corner(inner[b], inner[b + 1], 1);
        corner(inner[a], inner[a + 1], 1);
        corner(outer[a], outer[a + 1], 0);
        corner(outer[b], outer[b + 1], 0);
        corner(inner[a], inner[a + 1], 1);
        corner(outer[b], outer[b + 1], 0);
        corner(inner[b], inner[b + 1], 1);
    }
}

void QuadBatch::Texture(GLuint texture, const engine::Rect& r, engine::Color tint) {
    // A zero texture id falls back to white_, which draws a plain rectangle in the tint colour.
    Add(r, tint, 0, texture ? texture : white_);
}

// Draws the waiting vertices and empties the list but leaves texture_ as it is, so further shapes
// of the same kind can follow. An empty list costs no draw call, which lets callers flush freely.
void QuadBatch::Flush() {
    if (vertices_.empty()) return;
    glUseProgram(texture_ == kPlain ? plain_ : program_);
    glBindVertexArray(vao_);
    // The vertex array does not restore the GL_ARRAY_BUFFER binding, so the buffer must be bound
    // again before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // kPlain is a marker rather than a texture to bind, and the plain program samples nothing.
    if (texture_ != kPlain) glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
    glBindVertexArray(0);
}

}  // namespace desktop
