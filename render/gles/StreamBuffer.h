// StreamBuffer.h: vertex data refilled every frame, in buffers taken in turn so an upload never waits on the GPU.
#pragma once

#include "render/gles/Gl.h"

#include <cstddef>

namespace render {

// Three GL buffers used round-robin: a frame writes into the one the GPU
// finished with two frames ago. Each keeps the largest size it was asked for,
// so a steady game uploads with glBufferSubData alone and allocates nothing
// (reallocating storage every frame costs a software driver page faults, and
// a hardware one a fresh allocation).
class StreamBuffer {
public:
    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    ~StreamBuffer();

    void create();
    // Copies `bytes` into the next buffer and leaves it bound to GL_ARRAY_BUFFER.
    GLuint upload(const void* data, std::size_t bytes);
    // The buffer of the last upload.
    GLuint current() const { return ids_[last_]; }
    // Lets go of the buffers without deleting them (their context is gone);
    // create() makes new ones.
    void forget();

private:
    static constexpr int kRing = 3;
    GLuint ids_[kRing] = {0, 0, 0};
    std::size_t capacity_[kRing] = {0, 0, 0};
    int last_ = 0;
};

}  // namespace render
