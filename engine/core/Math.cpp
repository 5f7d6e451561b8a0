// Math.cpp: the Euler-angle convention (Z, then X, then Y) in both directions.
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

Quat quatFromEuler(const Vec3& degrees) {
    const Quat qx = glm::angleAxis(degrees.x * kDegToRad, Vec3(1.0f, 0.0f, 0.0f));
    const Quat qy = glm::angleAxis(degrees.y * kDegToRad, Vec3(0.0f, 1.0f, 0.0f));
    const Quat qz = glm::angleAxis(degrees.z * kDegToRad, Vec3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

float wrapDegrees360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative number plus 360 can round up to exactly 360.
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

float wrapDegrees180(float degrees) {
    float wrapped = wrapDegrees360(degrees);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    return wrapped;
}

Vec3 eulerFromQuat(const Quat& rotation) {
    // R = Ry * Rx * Rz. In row/column terms: R[1][2] = -sin x, R[0][2] = sin y cos x,
    // R[2][2] = cos y cos x, R[1][0] = cos x sin z, R[1][1] = cos x cos z.
    // glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float r12 = m[2][1];
    const float sinX = glm::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::fabs(sinX) < 0.9999999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees360(x * kRadToDeg), wrapDegrees360(y * kRadToDeg), wrapDegrees360(z * kRadToDeg)};
}

}  // namespace engine
