// PlacementInverse.h: the inverse of a transform's world placement, and whether it has one.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// A placement scaled to nothing has no inverse: `invertible` is false and
// `matrix` is the identity.
struct PlacementInverse {
    Mat4 matrix{1.0f};
    bool invertible = true;
};

}  // namespace engine
