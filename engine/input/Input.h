// Input.h: the pointer as game code sees it (placeholder until the input module lands).
#pragma once

namespace engine {

class Input {
public:
    // Frame step 1: takes the front end's events for this frame.
    void beginFrame();
};

}  // namespace engine
