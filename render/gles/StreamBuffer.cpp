// StreamBuffer.cpp: the ring and its growth.
#include "render/gles/StreamBuffer.h"

namespace render {

StreamBuffer::~StreamBuffer() {
    if (ids_[0]) glDeleteBuffers(kRing, ids_);
}

void StreamBuffer::create() {
    if (!ids_[0]) glGenBuffers(kRing, ids_);
}

void StreamBuffer::forget() {
    for (int i = 0; i < kRing; ++i) {
        ids_[i] = 0;
        capacity_[i] = 0;
    }
    last_ = 0;
}

GLuint StreamBuffer::upload(const void* data, std::size_t bytes) {
    last_ = (last_ + 1) % kRing;
    glBindBuffer(GL_ARRAY_BUFFER, ids_[last_]);
    if (bytes > capacity_[last_]) {
        // Half as much again as needed, so a growing scene reallocates rarely.
        capacity_[last_] = bytes + bytes / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_[last_]), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    return ids_[last_];
}

}  // namespace render
