// Color.h: the colour type, for a header that holds colours by value and needs none of the vector maths.
#pragma once

namespace engine {

// Four floats in 0..1. Kept as its own type (not a Vec4) so that colour fields
// read as colours in scene data and in code.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

inline Color lerp(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace engine
