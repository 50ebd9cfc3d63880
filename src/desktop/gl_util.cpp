/*
 * Builds shader programs from GLSL text and measures drawing passes with a clock and a sample
 * query. CompileProgram compiles the two stages in turn and links them, and a failure at any step
 * frees what was made before it and leaves a message in `error`. PassMeter keeps one query for its
 * whole life; its Begin and End must come in pairs, with the measured drawing between them.
 */
#include "desktop/gl_util.h"

#include <vector>

namespace desktop::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // One zeroed byte even for an empty log, so the text handed to the string always ends.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint CompileProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached to a program is only marked for deletion and goes when the program
    // does, so the link result is unaffected.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

PassMeter::~PassMeter() {
    if (query_) glDeleteQueries(1, &query_);
}

void PassMeter::Begin() {
    // Created on first use, so a meter can be built before a context exists.
    if (!query_) glGenQueries(1, &query_);
    // Earlier work must drain before the clock starts, or its time would be charged to this pass.
    glFinish();
    start_ = std::chrono::steady_clock::now();
    glBeginQuery(GL_SAMPLES_PASSED, query_);
}

void PassMeter::End(PassCost& into) {
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();
    into.micros +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_)
            .count();
    GLuint64 samples = 0;
    glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &samples);
    into.fragments += static_cast<long long>(samples);
}

}  // namespace desktop::gl
