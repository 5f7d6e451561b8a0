// Expect.h: comparisons of vectors and colours with a tolerance, for tests.
#pragma once

#include "engine/core/MathTypes.h"

namespace testing_support {

void expectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance = 1e-4f);
void expectNear(const engine::Color& actual, const engine::Color& expected, float tolerance = 1e-6f);

}  // namespace testing_support
