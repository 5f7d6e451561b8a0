// TweenEaseTest.cpp: the easing curves against Penner's published equations.
#include "engine/motion/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

using engine::Ease;

namespace {

// Computed from Penner's equations as he published them, in their (t, b, c, d)
// form with d = 2, at t / d = 0.1, 0.25, 0.5, 0.75 and 0.9.
struct Row {
    Ease ease;
    // The expected results, one for each entry of kTimes and in the same order.
    std::array<float, 5> values;
};
// The middle time is where the in-out curves change from one half to the other; the rest sample
// both sides of it.
constexpr std::array<float, 5> kTimes = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
// Rows follow the order of the Ease enum, which a test below checks. To verify a row by hand at t
// = 0.25: InQuad is 0.25 squared, 0.0625; OutQuad is 1 - 0.75 squared, 0.4375; InOutQuad is 2 *
// 0.0625 = 0.125. Back and elastic rows leave the range 0 to 1 on purpose.
const Row kPenner[] = {
    {Ease::Linear, {0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f}},
    {Ease::InSine, {0.0123117f, 0.0761205f, 0.2928932f, 0.6173166f, 0.8435655f}},
    {Ease::OutSine, {0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f}},
    {Ease::InOutSine, {0.0244717f, 0.1464466f, 0.5000000f, 0.8535534f, 0.9755283f}},
    {Ease::InQuad, {0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f}},
    {Ease::OutQuad, {0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f}},
    {Ease::InOutQuad, {0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f}},
    {Ease::InCubic, {0.0010000f, 0.0156250f, 0.1250000f, 0.4218750f, 0.7290000f}},
    {Ease::OutCubic, {0.2710000f, 0.5781250f, 0.8750000f, 0.9843750f, 0.9990000f}},
    {Ease::InOutCubic, {0.0040000f, 0.0625000f, 0.5000000f, 0.9375000f, 0.9960000f}},
    {Ease::InQuart, {0.0001000f, 0.0039062f, 0.0625000f, 0.3164062f, 0.6561000f}},
    {Ease::OutQuart, {0.3439000f, 0.6835938f, 0.9375000f, 0.9960938f, 0.9999000f}},
    {Ease::InOutQuart, {0.0008000f, 0.0312500f, 0.5000000f, 0.9687500f, 0.9992000f}},
    {Ease::InQuint, {0.0000100f, 0.0009766f, 0.0312500f, 0.2373047f, 0.5904900f}},
    {Ease::OutQuint, {0.4095100f, 0.7626953f, 0.9687500f, 0.9990234f, 0.9999900f}},
    {Ease::InOutQuint, {0.0001600f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9998400f}},
    {Ease::InExpo, {0.0019531f, 0.0055243f, 0.0312500f, 0.1767767f, 0.5000000f}},
    {Ease::OutExpo, {0.5000000f, 0.8232233f, 0.9687500f, 0.9944757f, 0.9980469f}},
    {Ease::InOutExpo, {0.0019531f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9980469f}},
    {Ease::InCirc, {0.0050126f, 0.0317542f, 0.1339746f, 0.3385622f, 0.5641101f}},
    {Ease::OutCirc, {0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f}},
    {Ease::InOutCirc, {0.0101021f, 0.0669873f, 0.5000000f, 0.9330127f, 0.9898979f}},
    {Ease::InBack, {-0.0143142f, -0.0641366f, -0.0876975f, 0.1825903f, 0.5911720f}},
    {Ease::OutBack, {0.4088280f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0143142f}},
    {Ease::InOutBack, {-0.0375186f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0375186f}},
    {Ease::InElastic, {0.0019531f, -0.0055243f, -0.0156250f, 0.0883883f, -0.2500000f}},
    {Ease::OutElastic, {1.2500000f, 0.9116117f, 1.0156250f, 1.0055243f, 0.9980469f}},
    {Ease::InOutElastic, {0.0003392f, 0.0119694f, 0.5000000f, 0.9880306f, 0.9996608f}},
    {Ease::InBounce, {0.0118750f, 0.0273438f, 0.2343750f, 0.5273438f, 0.9243750f}},
    {Ease::OutBounce, {0.0756250f, 0.4726562f, 0.7656250f, 0.9726562f, 0.9881250f}},
    {Ease::InOutBounce, {0.0300000f, 0.1171875f, 0.5000000f, 0.8828125f, 0.9700000f}},
};

}  // namespace

TEST(TweenEasing, MatchesPennersEquationsAtFixedPoints) {
    for (const Row& row : kPenner) {
        for (std::size_t i = 0; i < kTimes.size(); ++i) {
            // The table is rounded to seven decimals, so the tolerance mainly leaves room for
            // float arithmetic in the curves.
            EXPECT_NEAR(engine::evaluateEase(row.ease, kTimes[i]), row.values[i], 2e-5f)
                << engine::easeName(row.ease) << " at " << kTimes[i];
        }
    }
}

TEST(TweenEasing, TableCoversEveryCurveInOrder) {
    // InOutBounce is taken as the last curve. One added after it would escape this check and the
    // loop in the next test, so both bounds must move with the enum.
    ASSERT_EQ(std::size(kPenner), static_cast<std::size_t>(Ease::InOutBounce) + 1);
    // Equal size alone would let a curve appear twice while another is left out; matching each
    // position rules that out.
    for (std::size_t i = 0; i < std::size(kPenner); ++i) EXPECT_EQ(static_cast<std::size_t>(kPenner[i].ease), i);
}

TEST(TweenEasing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(engine::easeName(ease));
        // Exact, not near: a plain exponential 2^(10(t - 1)) gives about 0.001 at t = 0, so such
        // curves need their ends handled separately for a tween to start and land on its given
        // values.
        EXPECT_EQ(engine::evaluateEase(ease, 0.0f), 0.0f);
        EXPECT_EQ(engine::evaluateEase(ease, 1.0f), 1.0f);
        // Outside 0..1 the time is clamped, so a late step never overshoots the end.
        EXPECT_EQ(engine::evaluateEase(ease, -0.5f), 0.0f);
        EXPECT_EQ(engine::evaluateEase(ease, 1.5f), 1.0f);
    }
}

TEST(TweenEasing, OutBackPeaksTenPercentPastTheEnd) {
    // The overshoot 1.70158 is the one that makes the back curve peak at 1.1.
    float peak = 0.0f;
    // The peak lies near t = 0.58, where the curve is flat, so steps of a thousandth come well
    // within the tolerance. The search has to cover the inside of the range, as both ends are at
    // or below 1.
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, engine::evaluateEase(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3f);
}
