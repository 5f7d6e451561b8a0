// MathTypes.h: the names of the vector, quaternion, matrix and colour types, for a header that only names them.
#pragma once

#include <glm/fwd.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color;

}  // namespace engine
