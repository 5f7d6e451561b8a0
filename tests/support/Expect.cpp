// Expect.cpp: each component compared within the tolerance, as a test's own expectations.
#include "tests/support/Expect.h"

#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

void expectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const engine::Color& actual, const engine::Color& expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

}  // namespace testing_support
