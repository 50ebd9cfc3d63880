#include "desktop/quad_batch.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "desktop/gl_util.h"
#include "platform/engine/log.h"

namespace desktop {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 local;
layout(location = 4) in vec3 shape;  // half width, half height, corner radius
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vShape;
void main() {
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0, 1);
    vUv = uv;
    vColor = color;
    vLocal = local;
    vShape = shape;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;
uniform sampler2D image;
out vec4 outColor;
void main() {
    vec4 c = texture(image, vUv) * vColor;
    float r = vShape.z;
    if (r > 0.0) {
        vec2 q = abs(vLocal) - vShape.xy + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    outColor = c;
}
)";

}  // namespace

QuadBatch::~QuadBatch() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
}

bool QuadBatch::Init() {
    std::string error;
    program_ = gl::CompileProgram(kVertexShader, kFragmentShader, error);
    if (!program_) {
        engine::Log::Error("desktop: the UI shader does not build: " + error);
        return false;
    }
    screenUniform_ = gl::Uniform(program_, "screen");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attribute = [stride](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, x));
    attribute(1, 2, offsetof(Vertex, u));
    attribute(2, 4, offsetof(Vertex, r));
    attribute(3, 2, offsetof(Vertex, localX));
    attribute(4, 3, offsetof(Vertex, halfW));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void QuadBatch::Begin(int windowWidth, int windowHeight) {
    vertices_.clear();
    drawCalls_ = 0;
    texture_ = white_;
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenUniform_, static_cast<float>(std::max(windowWidth, 1)),
                static_cast<float>(std::max(windowHeight, 1)));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(gl::Uniform(program_, "image"), 0);
}

void QuadBatch::Add(const engine::Rect& r, engine::Color c, float radius, GLuint texture) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    if (texture != texture_) {
        Flush();
        texture_ = texture;
    }
    const float hw = r.width / 2, hh = r.height / 2;
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    auto corner = [&](float fx, float fy) {
        return Vertex{r.x + fx * r.width,    r.y + fy * r.height,    fx, fy, c.r,   c.g, c.b, c.a,
                      (fx - 0.5f) * r.width, (fy - 0.5f) * r.height, hw, hh, radius};
    };
    const Vertex a = corner(0, 0), b = corner(1, 0), d = corner(1, 1), e = corner(0, 1);
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void QuadBatch::Fill(const engine::Rect& r, engine::Color color, float radius) {
    Add(r, color, radius, white_);
}

void QuadBatch::Outline(const engine::Rect& r, engine::Color color, float t) {
    Fill({r.x, r.y, r.width, t}, color);
    Fill({r.x, r.y + r.height - t, r.width, t}, color);
    Fill({r.x, r.y + t, t, r.height - 2 * t}, color);
    Fill({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, color);
}

void QuadBatch::Texture(GLuint texture, const engine::Rect& r, engine::Color tint) {
    Add(r, tint, 0, texture ? texture : white_);
}

void QuadBatch::Flush() {
    if (vertices_.empty()) return;
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
    glBindVertexArray(0);
}

}  // namespace desktop
