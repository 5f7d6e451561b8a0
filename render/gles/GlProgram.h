// GlProgram.h: compiling and linking GLSL ES 3.00 programs, with one message on failure.
#pragma once

#include "render/gles/Gl.h"

#include <string>

namespace render {

// A linked program; moves only. Attribute locations are fixed in the shader
// sources (layout qualifiers), so no lookup is needed for them.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept
        : id_(other.id_), pending_(other.pending_), vertex_(other.vertex_), fragment_(other.fragment_) {
        other.id_ = other.pending_ = other.vertex_ = other.fragment_ = 0;
    }
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // `name` only labels the message when compiling or linking fails.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    // build() in two halves: start() hands the sources to the driver, which
    // may compile them while the caller does other work (a browser compiles
    // in its GPU process); finish() waits for the result and, when it is
    // good, makes it the program.
    void start(const char* vertexSource, const char* fragmentSource);
    bool finish(const char* name, std::string& error);
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // Lets go of the program without deleting it: its context is gone, and the name with it.
    void forget() { id_ = pending_ = vertex_ = fragment_ = 0; }

private:
    void forgetPending();

    GLuint id_ = 0;
    GLuint pending_ = 0;  // started, not yet finished
    GLuint vertex_ = 0;
    GLuint fragment_ = 0;
};

}  // namespace render
