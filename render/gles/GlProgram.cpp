// GlProgram.cpp: shader compilation with the driver's log folded into one line.
#include "render/gles/GlProgram.h"

#include <vector>

namespace render {

namespace {

// Each line break becomes one space, so "a\r\nb\n" ends up as "a", two spaces and "b": inner
// breaks are not collapsed, and only trailing spaces are trimmed.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Returns 0 on failure, which is what build() tests for, and writes the log only then. On success
// the caller owns the shader and has to delete it.
GLuint compile(GLenum kind, const char* source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte is kept, so text.data() reads as an empty string even when the
    // driver reports a log length of 0.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log = oneLine(text.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Zeroing the source's id leaves one owner, so its destructor deletes nothing. The self-check
// stops a program from deleting itself.
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        error = std::string("the ") + name + " vertex shader does not compile: " + log;
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        // The vertex shader did compile and is still owned here, so this early exit has to release
        // it.
        glDeleteShader(vs);
        error = std::string("the ") + name + " fragment shader does not compile: " + log;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Flagged for deletion now; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
        glDeleteProgram(program);
        error = std::string("the ") + name + " program does not link: " + oneLine(text.data());
        return false;
    }
    // The old program goes only once the new one has linked, so a failed build() leaves the
    // previous program in place and usable.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

}  // namespace render
