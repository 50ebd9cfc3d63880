#pragma once
// Small OpenGL helpers shared by the scene and UI drawing: shader programs and errors.
// Needs a current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <string>

namespace desktop::gl {

// Compiles and links a program from GLSL 330 core sources. On failure returns 0 and puts the
// compiler's or linker's message in `error`.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The location of a uniform, or -1 (a uniform the compiler removed is not an error).
inline GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace desktop::gl
