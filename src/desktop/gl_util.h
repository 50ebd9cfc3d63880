#pragma once
// Small OpenGL helpers shared by the scene and UI drawing: shader programs and errors.
// Needs a current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <chrono>
#include <string>

namespace desktop::gl {

// Compiles and links a program from GLSL 330 core sources. On failure returns 0 and puts the
// compiler's or linker's message in `error`.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// A fragment shader that writes the colour its vertices worked out (`in vec3 vColor`): on a
// software rasteriser the cheapest pixels, so most of the scene's light is worked out per vertex.
inline constexpr const char* kVertexColourFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The location of a uniform, or -1 (a uniform the compiler removed is not an error).
inline GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

// What one drawing pass cost: the wall time until the driver had finished it and the fragments
// it wrote (samples that passed the depth test; every fragment where the test is off).
struct PassCost {
    double micros = 0;
    long long fragments = 0;
};

// Measures drawing passes one at a time, for the benchmarks: Begin waits until the driver has
// finished everything before it, End until it has finished the pass, so each figure holds the
// pass's own rasterising. It stalls the pipeline, so a measured frame is slower than a plain one.
class PassMeter {
public:
    PassMeter() = default;
    ~PassMeter();
    PassMeter(const PassMeter&) = delete;
    PassMeter& operator=(const PassMeter&) = delete;

    void Begin();
    // Adds the pass begun last to `into`.
    void End(PassCost& into);

private:
    GLuint query_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace desktop::gl
