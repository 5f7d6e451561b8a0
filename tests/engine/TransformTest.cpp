#include "engine/core/Math.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { EXPECT_EQ(engine::wrapDegrees360(-30.0f), 330.0f); }
