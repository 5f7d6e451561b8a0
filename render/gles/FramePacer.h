// FramePacer.h: keeps the game at most two frames ahead of the GPU.
#pragma once

#include "render/gles/Gl.h"

namespace render {

// A driver that does not hold back at the buffer swap (a software one on an
// offscreen surface, some compositors) lets a fast loop queue frames without
// end: latency grows and so does memory. A fence after each presented frame,
// waited for two frames later, bounds the queue. Needs the GL context current
// in both calls.
class FramePacer {
public:
    FramePacer() = default;
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    ~FramePacer();

    // Before building a frame: waits until the frame before last is done.
    void waitForRoom();
    // After presenting a frame.
    void framePresented();

private:
    static constexpr int kFramesAhead = 2;
    GLsync fences_[kFramesAhead] = {nullptr, nullptr};
    int next_ = 0;
};

}  // namespace render
