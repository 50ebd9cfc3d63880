#pragma once
// 2D drawing in window pixels: filled rectangles (optionally with rounded corners, a disc when
// the radius is half the side, or a vertical gradient), ellipses, rings, triangles, stars, soft
// glows, vignettes, and textured rectangles tinted by a colour. Quads are gathered and sent in as few draw
// calls as the textures allow. Plain rectangles, and the straight middle of large rounded ones,
// are drawn by a cheaper program than the shaped quads, so large plates cost little. Needs a
// current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <vector>

#include "platform/engine/ui.h"

namespace desktop {

class QuadBatch {
public:
    // Shapes drawn inside a quad, edges smoothed over about a pixel.
    enum class Shape {
        Rect = 0,      // the quad itself (rounded corners by its radius)
        Ellipse = 1,   // the ellipse touching the quad's sides
        Triangle = 2,  // apex at the top middle, base along the bottom
        Glow = 3,      // an ellipse fading from full colour in the middle to clear at its edge
        Ring = 4,      // the ellipse's edge, `thickness` pixels wide
        Star = 5,      // a five-pointed star pointing up, as wide as the quad's shorter side
        Vignette = 6,  // clear in the middle, deepening to full colour towards the corners
    };

    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Compiles the shader and makes the buffers; false (with an error line) when that fails.
    bool Init();
    // Starts a frame drawn over a window of that size (alpha blending, no depth test).
    void Begin(int windowWidth, int windowHeight);
    // A rectangle of `color`; `radius` rounds its corners (window pixels).
    void Fill(const engine::Rect& r, engine::Color color, float radius = 0);
    // A rectangle shading from `top` to `bottom`.
    void Gradient(const engine::Rect& r, engine::Color top, engine::Color bottom, float radius = 0);
    // One of the shapes in `r`; `thickness` is the ring's width (other shapes ignore it).
    void Draw(Shape shape, const engine::Rect& r, engine::Color color, float thickness = 0);
    // A convex polygon of `count` corners (window pixels, in order round it) in one colour, its
    // edges smoothed over about a pixel.
    void Polygon(const float* xy, int count, engine::Color color);
    // A rectangle outline `thickness` pixels wide.
    void Outline(const engine::Rect& r, engine::Color color, float thickness);
    // A texture over the rectangle, its texels multiplied by `tint`.
    void Texture(GLuint texture, const engine::Rect& r, engine::Color tint);
    // Sends everything gathered so far.
    void Flush();
    // Draw calls made since Begin.
    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float localX, localY, halfW, halfH, radius;
        float kind;
    };
    void Add(const engine::Rect& r, engine::Color c, float radius, GLuint texture);
    void Add(const engine::Rect& r, engine::Color top, engine::Color bottom, float radius,
             GLuint texture, Shape shape);
    // One quad over `part` of the shape that fills `whole`; `texture` kPlain for the plain
    // program.
    void Emit(const engine::Rect& part, const engine::Rect& whole, engine::Color top,
              engine::Color bottom, float radius, GLuint texture, Shape shape);

    // The batch state of plain colour quads (no texture name is this large).
    static constexpr GLuint kPlain = 0xffffffffu;
    GLuint program_ = 0, plain_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint screenUniform_ = -1, plainScreenUniform_ = -1;
    GLuint texture_ = 0;  // of the quads gathered: a texture for the shaped program, or kPlain
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace desktop
