// TweenKindsTest.cpp: what each kind of tween does to its target: punch legs, jumps, turns, moves, colours and values.
#include "tests/support/Expect.h"
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/TweenScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testing_support::expectNear;

using engine::Axis;
using engine::Ease;
using engine::Quat;
using engine::RotateMode;
using engine::Space;
using engine::Vec3;

namespace {


// The same rotation (q and -q are one rotation).
void expectSameRotation(const Quat& actual, const Quat& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, tolerance);
}

// The signed angle, in degrees, by which `to` is turned from `from` about `axis`.
float signedTurn(const Quat& from, const Quat& to, const Vec3& axis) {
    const Quat rel = glm::inverse(from) * to;
    float degrees = 2.0f * std::atan2(glm::dot(Vec3(rel.x, rel.y, rel.z), axis), rel.w) * engine::kRadToDeg;
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees <= -180.0f) degrees += 360.0f;
    return degrees;
}

struct TweenKinds : testing::Test {
    engine::RunningWorld world;
    engine::GameObject& object = world.createObject("Raft");
    engine::Transform& t = object.transform();
    engine::TweenScheduler& tweens = world.tweens();
};

}  // namespace

// --- punch ---

TEST_F(TweenKinds, ScalePunchPeaksAtAThirdOfItsTimeAndEndsExactlyAtItsStart) {
    // The game's docking punch: amplitude half the scale, 0.125 s, vibrato 1.
    t.setLocalScale(Vec3(2.0f, 2.0f, 2.0f));
    tweens.punchScale(t, Vec3(1.0f), 0.125f, 1, 1.0f);
    tweens.advance(0.125f / 3.0f);
    expectNear(t.localScale(), Vec3(3.0f));
    float lowest = 3.0f;
    while (tweens.isRegistered(&t)) {
        tweens.advance(engine::kFixedStep);
        lowest = std::min(lowest, t.localScale().x);
    }
    EXPECT_GE(lowest, 2.0f);  // two legs: out and home, never past the start
    EXPECT_EQ(t.localScale(), Vec3(2.0f, 2.0f, 2.0f));
}

TEST_F(TweenKinds, PunchLegsGrowInLengthAndSwingWithFallingStrength) {
    struct Case {
        int vibrato;
        float duration;
        float elasticity;
        std::vector<float> legEnds;  // offset along the amplitude at the end of each leg
    };
    // Amplitude 2 on y. N = max(2, floor(vibrato * duration)); leg k lasts k / (N(N+1)/2)
    // of the punch; strength after leg k is 2 (1 - k / N).
    const Case cases[] = {
        {1, 0.125f, 1.0f, {2.0f, 0.0f}},                     // N = 2, the game's punches
        {3, 0.25f, 1.0f, {2.0f, 0.0f}},                      // floor(0.75) = 0 -> 2
        {6, 0.5f, 1.0f, {2.0f, -4.0f / 3.0f, 0.0f}},         // N = 3
        {10, 0.5f, 0.5f, {2.0f, -0.8f, 1.2f, -0.4f, 0.0f}},  // N = 5, far side halved
        {10, 0.5f, 3.0f, {2.0f, -1.6f, 1.2f, -0.8f, 0.0f}},  // elasticity clamped to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << " duration " << c.duration << " elasticity "
                                        << c.elasticity);
        t.setLocalPosition(Vec3(1.0f, 1.0f, 1.0f));
        tweens.punchPosition(t, Vec3(0.0f, 2.0f, 0.0f), c.duration, c.vibrato, c.elasticity);
        const int legs = static_cast<int>(c.legEnds.size());
        const float unit = c.duration / static_cast<float>(legs * (legs + 1) / 2);
        for (int k = 0; k < legs; ++k) {
            tweens.advance(unit * static_cast<float>(k + 1));
            expectNear(t.localPosition(), Vec3(1.0f, 1.0f + c.legEnds[k], 1.0f), 2e-4f);
        }
        tweens.advance(1e-3f);  // past any rounding in the sum of the legs
        EXPECT_FALSE(tweens.isRegistered(&t));
        EXPECT_EQ(t.localPosition(), Vec3(1.0f, 1.0f, 1.0f));
    }
}

TEST_F(TweenKinds, RotationPunchTurnsByTheAmplitudeAndComesBackToItsStartRotation) {
    t.setLocalEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
    const Quat start = t.localRotation();
    tweens.punchRotation(t, Vec3(0.0f, 0.0f, 90.0f), 0.25f, 1, 1.0f);
    tweens.advance(0.25f / 3.0f);
    expectSameRotation(t.localRotation(), engine::quatFromEuler(Vec3(0.0f, 30.0f, 90.0f)));
    for (int i = 0; i < 20; ++i) tweens.advance(engine::kFixedStep);
    EXPECT_FALSE(tweens.isRegistered(&t));
    expectSameRotation(t.localRotation(), start, 1e-6f);
}

// --- jump ---

TEST_F(TweenKinds, JumpFollowsItsHopsUnderTheWholeJumpEasing) {
    struct Case {
        const char* what;
        int jumps;
        Ease ease;
        float timeFraction;
        Vec3 expected;
    };
    // From (0, 0, 0) to (4, 1, 0), height 3, over 0.4 s. With u the eased time:
    // x = 4u, y = outQuad(u) * 1 + 3 * hop(u), a hop being the parabola 4p(1 - p).
    const Case cases[] = {
        {"linear apex", 1, Ease::Linear, 0.5f, {2.0f, 3.75f, 0.0f}},
        {"linear rising", 1, Ease::Linear, 0.25f, {1.0f, 0.4375f + 2.25f, 0.0f}},
        {"two hops: first apex", 2, Ease::Linear, 0.25f, {1.0f, 0.4375f + 3.0f, 0.0f}},
        {"two hops: touch down between", 2, Ease::Linear, 0.5f, {2.0f, 0.75f, 0.0f}},
        {"no jumps count as one", 0, Ease::Linear, 0.5f, {2.0f, 3.75f, 0.0f}},
        // OutCubic reaches u = 0.5 at 1 - 0.5^(1/3) of the time: the apex comes early.
        {"out-cubic apex", 1, Ease::OutCubic, 0.2062995f, {2.0f, 3.75f, 0.0f}},
        {"out-cubic halfway", 1, Ease::OutCubic, 0.5f, {3.5f, 0.984375f + 1.3125f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.setPosition(Vec3(0.0f));
        tweens.jump(t, Vec3(4.0f, 1.0f, 0.0f), 3.0f, c.jumps, 0.4f).ease(c.ease);
        tweens.advance(0.4f * c.timeFraction);
        expectNear(t.position(), c.expected, 2e-4f);
        tweens.advance(0.4f);
        EXPECT_EQ(t.position(), Vec3(4.0f, 1.0f, 0.0f));
    }
}

TEST_F(TweenKinds, JumpWithoutNamedEasingWarpsTimeOutQuadratically) {
    tweens.jump(t, Vec3(4.0f, 1.0f, 0.0f), 3.0f, 1, 0.4f);
    tweens.advance(0.2f);  // u = outQuad(0.5) = 0.75
    expectNear(t.position(), Vec3(3.0f, 0.9375f + 2.25f, 0.0f));
}

// --- rotate ---

TEST_F(TweenKinds, RotationsTurnTheShortestWayOrByTheRawDifference) {
    struct Case {
        Vec3 start;
        Vec3 end;
        RotateMode mode;
        Vec3 axis;
        float expectedTurn;  // degrees about the axis, summed frame by frame
    };
    const Vec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    const Case cases[] = {
        {{0, 0, 0}, {360, 0, 0}, RotateMode::FullTurns, x, 360.0f},
        {{0, 0, 0}, {360, 0, 0}, RotateMode::Shortest, x, 0.0f},
        {{0, 0, 0}, {720, 0, 0}, RotateMode::FullTurns, x, 720.0f},
        {{0, 0, 0}, {0, 270, 0}, RotateMode::Shortest, y, -90.0f},
        {{0, 0, 0}, {0, 270, 0}, RotateMode::FullTurns, y, 270.0f},
        {{0, 350, 0}, {0, 10, 0}, RotateMode::Shortest, y, 20.0f},
        {{0, 350, 0}, {0, 10, 0}, RotateMode::FullTurns, y, -340.0f},
        // Set as -30, read back as 330: the turn starts from the read-back angles.
        {{-30, 0, 0}, {360, 0, 0}, RotateMode::FullTurns, x, 30.0f},
        {{-30, 0, 0}, {0, 0, 0}, RotateMode::FullTurns, x, -330.0f},
        {{-30, 0, 0}, {0, 0, 0}, RotateMode::Shortest, x, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.start.x << "," << c.start.y << ") to (" << c.end.x << "," << c.end.y
                                        << ") " << (c.mode == RotateMode::Shortest ? "shortest" : "full"));
        t.setEulerAngles(c.start);
        tweens.rotate(t, c.end, 0.4f, c.mode).ease(Ease::Linear);
        float turned = 0.0f;
        Quat previous = t.rotation();
        while (tweens.isRegistered(&t)) {
            tweens.advance(engine::kFixedStep);
            turned += signedTurn(previous, t.rotation(), c.axis);
            previous = t.rotation();
        }
        EXPECT_NEAR(turned, c.expectedTurn, 0.05f);
        expectSameRotation(t.rotation(), engine::quatFromEuler(c.end));
    }
}

TEST_F(TweenKinds, LocalRotationTurnsInTheParentsFrame) {
    engine::GameObject& child = world.createObject("Flip", &object);
    t.setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    engine::Transform& flip = child.transform();
    tweens.rotate(flip, Vec3(360.0f, 0.0f, 0.0f), 0.4f, RotateMode::FullTurns, Space::Local).ease(Ease::Linear);
    tweens.advance(0.1f);  // a quarter turn about the child's own x axis
    expectSameRotation(flip.localRotation(), engine::quatFromEuler(Vec3(90.0f, 0.0f, 0.0f)));
    expectSameRotation(flip.rotation(),
                       engine::quatFromEuler(Vec3(0.0f, 90.0f, 0.0f)) * engine::quatFromEuler(Vec3(90.0f, 0.0f, 0.0f)));
}

// --- move and scale ---

TEST_F(TweenKinds, AxisMovesOnOneTransformCombine) {
    // The departure: x to 13 in-quartic and z to 3.5 out-back, together.
    t.setPosition(Vec3(1.0f, 2.0f, 3.0f));
    tweens.moveAxis(t, Axis::X, 13.0f, 0.4f).ease(Ease::InQuart);
    tweens.moveAxis(t, Axis::Z, 3.5f, 0.4f).ease(Ease::OutBack);
    tweens.advance(0.2f);
    expectNear(t.position(), Vec3(1.0f + 12.0f * 0.0625f, 2.0f, 3.0f + 0.5f * 1.0876975f));
    tweens.advance(0.2f);
    EXPECT_EQ(t.position(), Vec3(13.0f, 2.0f, 3.5f));
}

TEST_F(TweenKinds, MovesReachWorldOrLocalEndsUnderAScaledParent) {
    t.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    t.setLocalScale(Vec3(2.0f));
    engine::Transform& child = world.createObject("Child", &object).transform();

    tweens.move(child, Vec3(14.0f, 0.0f, 0.0f), 0.1f);
    tweens.advance(0.1f);
    expectNear(child.localPosition(), Vec3(2.0f, 0.0f, 0.0f));

    tweens.move(child, Vec3(1.0f, 0.0f, 0.0f), 0.1f, Space::Local);
    tweens.advance(0.1f);
    expectNear(child.position(), Vec3(12.0f, 0.0f, 0.0f));
}

TEST_F(TweenKinds, StartValueIsReadWhenTheDelayEnds) {
    // The intro: scale set to zero after the tween is made, before its delay ends.
    t.setLocalScale(Vec3(5.0f));
    tweens.scale(t, Vec3(2.0f), 0.5f).ease(Ease::Linear).delay(0.1f);
    t.setLocalScale(Vec3(0.0f));
    tweens.advance(0.05f);
    EXPECT_EQ(t.localScale(), Vec3(0.0f));  // still waiting: untouched
    tweens.advance(0.3f);                   // 0.25 s past the delay
    expectNear(t.localScale(), Vec3(1.0f));
}

// --- values through callbacks ---

TEST_F(TweenKinds, ValueTweenWithoutNamedEasingIsOutQuadratic) {
    std::vector<float> seen;
    tweens.value(object, 10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); });
    tweens.advance(0.25f);
    tweens.advance(0.25f);
    tweens.advance(0.5f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 10.0f + 10.0f * 0.4375f, 1e-4f);
    EXPECT_NEAR(seen[1], 17.5f, 1e-4f);
    EXPECT_EQ(seen[2], 20.0f);
}

TEST_F(TweenKinds, ColorTweenReadsOnceAtStartAndWritesEveryStep) {
    int material = 0;  // stands for a renderer's material: only its address is used
    engine::Color shown{1.0f, 0.0f, 0.0f, 1.0f};
    int reads = 0;
    int writes = 0;
    tweens
        .colorTo(
            &material, object,
            [&] {
                ++reads;
                return shown;
            },
            [&](const engine::Color& c) {
                ++writes;
                shown = c;
            },
            engine::Color{0.0f, 0.0f, 1.0f, 0.5f}, 0.3f)
        .delay(0.1f);
    shown = {0.0f, 1.0f, 0.0f, 1.0f};  // changed before the delay ends: the tween starts from here
    EXPECT_TRUE(tweens.isRegistered(&material));
    tweens.advance(0.05f);
    EXPECT_EQ(reads, 0);
    tweens.advance(0.2f);  // 0.15 s in: outQuad(0.5) = 0.75
    EXPECT_EQ(reads, 1);
    EXPECT_NEAR(shown.g, 0.25f, 1e-5f);
    EXPECT_NEAR(shown.b, 0.75f, 1e-5f);
    EXPECT_NEAR(shown.a, 1.0f - 0.375f, 1e-5f);
    tweens.advance(0.2f);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(shown, (engine::Color{0.0f, 0.0f, 1.0f, 0.5f}));
    EXPECT_FALSE(tweens.isRegistered(&material));
}

TEST_F(TweenKinds, FloatTweenStartsFromWhateverTheGetterSaysAndRewindsThroughTheSetter) {
    float alpha = 0.2f;
    int image = 0;
    tweens
        .floatTo(
            &image, object, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.75f, 2.5f)
        .ease(Ease::Linear);
    tweens.advance(1.25f);
    EXPECT_NEAR(alpha, 0.475f, 1e-5f);
    EXPECT_EQ(tweens.rewindTarget(&image), 1);
    EXPECT_EQ(alpha, 0.2f);
}
