// LayerMask.h: a set of the 32 object layers.
#pragma once

#include <cstdint>

namespace engine {

struct LayerMask {
    std::uint32_t bits = 0xFFFFFFFFu;

    static LayerMask everything() { return {0xFFFFFFFFu}; }
    static LayerMask nothing() { return {0u}; }
    static LayerMask only(int layer) { return {1u << layer}; }
    // Every layer but 2, the layer that casts skip unless asked to see it.
    static LayerMask defaultCasts() { return {~(1u << 2)}; }

    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

}  // namespace engine
