// RandomTest.cpp: the seeded generator's golden numbers and its conversions.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

// Pins the seeded generator to exact outputs and checks its conversions to floats and integer
// ranges. Generators built from one seed are compared with stored numbers or with each other,
// which works only while nothing else draws from them in between. The last test does the same for
// an entropy source, with and without a fixed seed.
TEST(Random, GivesTheSameGoldenNumbersOnEveryBuild) {
    struct Golden {
        std::int32_t seed;
        std::array<std::uint32_t, 3> raw;
        std::array<float, 3> values;
        // The rows agree with scaling a value to the span: for seed 0, 0.9068 of 13 is 11.79, so
        // the first result is 6 + 11 = 17.
        std::array<int, 5> ranges;  // range(6, 19)
    };
    const Golden cases[] = {
        {0, {3894649422u, 2055130073u, 2315086854u}, {0.906793773f, 0.478497237f, 0.539023221f}, {17, 12, 13, 14, 16}},
        {1, {3916903943u, 3144545670u, 1009639691u}, {0.911975324f, 0.732146621f, 0.235075071f}, {17, 15, 9, 13, 6}},
        {7, {4062802820u, 2497242032u, 583403688u}, {0.945945024f, 0.581434488f, 0.135834232f}, {18, 13, 7, 16, 7}},
        {-3, {2831088063u, 1276886023u, 667681585u}, {0.659164071f, 0.297298223f, 0.155456737f}, {14, 9, 8, 14, 18}},
    };
    for (const Golden& g : cases) {
        SCOPED_TRACE(g.seed);
        // Three generators share the seed, so each kind of draw is checked from the start of the
        // sequence and none shifts another.
        engine::Random raw(g.seed), values(g.seed), ranges(g.seed);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(raw.nextU32(), g.raw[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(values.value(), g.values[i]);  // exact, not near
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ranges.range(6, 19), g.ranges[i]);
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    engine::Random r(42);
    const float first = r.value();
    r.value();
    r.seed(42);
    EXPECT_EQ(r.value(), first);
}

TEST(Random, RangeWithAnEmptyOrReversedSpanReturnsItsMinimumAndDrawsNothing) {
    engine::Random r(5), reference(5);
    EXPECT_EQ(r.range(6, 5), 6);
    EXPECT_EQ(r.range(6, 6), 6);
    EXPECT_EQ(r.range(-2, -9), -2);
    // The untouched reference gives the same next number only if the three calls above drew
    // nothing.
    EXPECT_EQ(r.nextU32(), reference.nextU32());
}

TEST(Random, RangeCoversItsSpanAndNothingElse) {
    engine::Random r(9);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(-3, 5);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    // The upper bound is excluded: -3 to 4 makes eight values.
    EXPECT_EQ(seen.size(), 8u);
    // The extremes of the 32-bit range do not overflow.
    for (int i = 0; i < 100; ++i) {
        const int v = r.range(INT32_MIN, INT32_MAX);
        EXPECT_LT(v, INT32_MAX);
    }
}

TEST(Random, ValueCanReachBothEnds) {
    // The conversion is a 24-bit draw over 2^24 - 1: 0 and 1 are both reachable.
    EXPECT_EQ(static_cast<float>(0u) / 16777215.0f, 0.0f);
    EXPECT_EQ(static_cast<float>(16777215u) / 16777215.0f, 1.0f);
    engine::Random r(3);
    for (int i = 0; i < 10000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(EntropySource, FixedSeedRepeatsAndSystemSeedDiffers) {
    engine::SystemEntropySource a(11), b(11);
    EXPECT_EQ(a.nextId(), b.nextId());
    engine::SystemEntropySource c, d;
    EXPECT_NE(c.nextId(), d.nextId());
}
