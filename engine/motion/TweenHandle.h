// TweenHandle.h: the name of one tween or delayed call, for a component that keeps one to stop it later.
#pragma once

#include <cstdint>

namespace engine {

// Names one tween or delayed call. A slot is reused only under a new
// generation, so a handle kept after its tween ended names nothing, and
// stopping it is harmless.
struct TweenHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // never used by a live tween: a default handle names nothing

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

}  // namespace engine
