// FramePacer.cpp: the fence ring.
#include "render/gles/FramePacer.h"

namespace render {

namespace {

// Far longer than any frame; a lost context should not hang the game for ever.
constexpr GLuint64 kWaitNanoseconds = 2'000'000'000ull;

}  // namespace

FramePacer::~FramePacer() {
    for (GLsync& f : fences_) {
        if (f) glDeleteSync(f);
    }
}

void FramePacer::waitForRoom() {
    GLsync& fence = fences_[next_];
    if (!fence) return;
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
    glDeleteSync(fence);
    fence = nullptr;
}

void FramePacer::framePresented() {
    GLsync& fence = fences_[next_];
    if (fence) glDeleteSync(fence);
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_ = (next_ + 1) % kFramesAhead;
}

}  // namespace render
