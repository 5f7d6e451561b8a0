// Ray.h: a half line in world space.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
