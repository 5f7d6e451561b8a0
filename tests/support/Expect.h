// Expect.h: comparisons of vectors and colours with a tolerance, for tests.
#pragma once

#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

// Each overload compares one component at a time with the non-fatal EXPECT_NEAR, so a single call
// can report several wrong components and the test carries on after it.
inline void expectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Channels get a tighter default than positions, 1e-6 against 1e-4, and alpha counts like the
// rest.
inline void expectNear(const engine::Color& actual, const engine::Color& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

}  // namespace testing_support
