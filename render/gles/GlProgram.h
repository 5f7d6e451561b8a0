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
    GlProgram(GlProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // `name` only labels the message when compiling or linking fails.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // Lets go of the program without deleting it: its context is gone, and the name with it.
    void forget() { id_ = 0; }

private:
    GLuint id_ = 0;
};

}  // namespace render
