// GlProgram.cpp: shader compilation with the driver's log folded into one line.
#include "render/gles/GlProgram.h"

#include <vector>

namespace render {

namespace {

// Builds a shader program in two steps: start issues the compiles and the link without asking for
// results, and finish reads the outcome. The build in progress is held apart from id_, so an
// earlier program survives until its replacement has linked. Failures come back as a message with
// the driver's log on one line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length may be 0, so at least one zero byte is kept and data() still reads as an
    // empty C string.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return oneLine(text.data());
}

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        forgetPending();
        if (id_) glDeleteProgram(id_);
        id_ = other.id_;
        pending_ = other.pending_;
        vertex_ = other.vertex_;
        fragment_ = other.fragment_;
        // The source must give up its ids, or its destructor would delete objects this program now
        // owns.
        other.id_ = other.pending_ = other.vertex_ = other.fragment_ = 0;
    }
    return *this;
}

GlProgram::~GlProgram() {
    forgetPending();
    if (id_) glDeleteProgram(id_);
}

void GlProgram::start(const char* vertexSource, const char* fragmentSource) {
    forgetPending();
    vertex_ = compile(GL_VERTEX_SHADER, vertexSource);
    fragment_ = compile(GL_FRAGMENT_SHADER, fragmentSource);
    pending_ = glCreateProgram();
    glAttachShader(pending_, vertex_);
    glAttachShader(pending_, fragment_);
    glLinkProgram(pending_);
}

// Attached shaders are only marked by glDeleteShader and go once the pending program is deleted.
// Zeroing the ids makes repeated calls harmless, and id_ is not touched.
void GlProgram::forgetPending() {
    if (vertex_) glDeleteShader(vertex_);
    if (fragment_) glDeleteShader(fragment_);
    if (pending_) glDeleteProgram(pending_);
    vertex_ = fragment_ = pending_ = 0;
}

bool GlProgram::finish(const char* name, std::string& error) {
    if (!pending_) {
        error = std::string("the ") + name + " program was never started";
        return false;
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(pending_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The first shader that failed names the fault; else the linker does.
        GLint compiled = GL_FALSE;
        // The fragment shader is checked only if the vertex shader compiled, so when both fail the
        // error carries the vertex log alone.
        glGetShaderiv(vertex_, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            error = std::string("the ") + name + " vertex shader does not compile: " + shaderLog(vertex_);
        } else if (glGetShaderiv(fragment_, GL_COMPILE_STATUS, &compiled), compiled != GL_TRUE) {
            error = std::string("the ") + name + " fragment shader does not compile: " + shaderLog(fragment_);
        } else {
            GLint length = 0;
            glGetProgramiv(pending_, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(pending_, static_cast<GLsizei>(text.size()), nullptr, text.data());
            error = std::string("the ") + name + " program does not link: " + oneLine(text.data());
        }
        // Must follow the log reads above, since it deletes the objects they query.
        forgetPending();
        return false;
    }
    // Flagged for deletion now; they go with the program.
    glDeleteShader(vertex_);
    glDeleteShader(fragment_);
    // Uniform locations belong to a program, so any obtained from the old id must be looked up
    // again.
    if (id_) glDeleteProgram(id_);
    id_ = pending_;
    // Ownership has passed to id_; a pending_ left set would let the next forgetPending delete the
    // live program.
    vertex_ = fragment_ = pending_ = 0;
    return true;
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
    start(vertexSource, fragmentSource);
    return finish(name, error);
}

}  // namespace render
