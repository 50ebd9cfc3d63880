#pragma once
// 2D drawing in window pixels: filled rectangles (optionally with rounded corners, a disc when
// the radius is half the side) and textured rectangles tinted by a colour. Quads are gathered
// and sent in as few draw calls as the textures allow. Needs a current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <vector>

#include "platform/engine/ui.h"

namespace desktop {

class QuadBatch {
public:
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
    };
    void Add(const engine::Rect& r, engine::Color c, float radius, GLuint texture);

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint screenUniform_ = -1;
    GLuint texture_ = 0;
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace desktop
