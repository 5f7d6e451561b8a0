// Math.h: vector, quaternion and colour types, and the engine's Euler-angle convention.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MathTypes.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Euler angles are degrees and apply a turn about Z, then about X, then about Y:
// the quaternion is Y * X * Z.
Quat quatFromEuler(const Vec3& degrees);

// The angles of a rotation under the same convention, each in [0, 360).
Vec3 eulerFromQuat(const Quat& rotation);

// An angle in degrees brought into [0, 360).
float wrapDegrees360(float degrees);

// An angle difference in degrees brought into [-180, 180].
float wrapDegrees180(float degrees);

}  // namespace engine
