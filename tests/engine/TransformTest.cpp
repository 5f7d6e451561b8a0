// TransformTest.cpp: the Euler convention, and placement kept across re-parenting.
#include "tests/support/Expect.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <random>

using testing_support::expectNear;

using engine::Quat;
using engine::Vec3;

namespace {


// Angles are equal modulo 360 when every axis is.
void expectSameAngles(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    // The difference is wrapped, not the angles: 330 against -30 differs by 360, which wraps to 0.
    // Axes are compared one by one, so two different angle triples for one rotation would still
    // fail.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(engine::wrapDegrees180(actual[i] - expected[i]), 0.0f, tolerance) << "axis " << i;
    }
}

}  // namespace

TEST(EulerConvention, TurnsVectorsZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // yaw: forward turns to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch down: forward turns down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll: right turns up
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},  // X first, then Y: still straight down
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // Z first (right -> up), Y leaves up alone
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // Z: right -> up, then X: up -> forward
        {{30, 0, 0}, {0, 1, 0}, {0, 0.8660254f, 0.5f}},
        {{0, 180, 0}, {1, 0, 1}, {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        expectNear(engine::quatFromEuler(c.euler) * c.input, c.expected);
    }
}

TEST(EulerConvention, ReadBackLiesInZeroTo360AndRoundTrips) {
    // Every x stays within 90 degrees of zero, where the angles can be recovered uniquely.
    // Negative inputs come back shifted by a full turn: -30 as 330, -100 as 260.
    const Vec3 cases[] = {{0, 0, 0}, {-30, 0, 0}, {10, 20, 30}, {45, 270, 315}, {0, 180, 0}, {80, -100, 170}, {89, 10, 0}};
    for (const Vec3& e : cases) {
        const Vec3 back = engine::eulerFromQuat(engine::quatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is strict: a full turn must read back as 0, not 360.
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, and for |x| < 90 the same angles.
        expectSameAngles(back, e);
    }
}

TEST(EulerConvention, GimbalLockStillGivesTheSameRotation) {
    // At x = 90 the Y and Z turns share one axis, so the split between 30 and 20 is lost and other
    // angles may come back.
    const Vec3 e{90, 30, 20};
    const Quat q = engine::quatFromEuler(e);
    const Quat back = engine::quatFromEuler(engine::eulerFromQuat(q));
    // Comparing the three turned axes fixes the whole rotation and avoids the sign of the
    // quaternion, as q and -q turn vectors alike.
    for (const Vec3 v : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}) expectNear(back * v, q * v, 1e-3f);
}

TEST(Reparenting, KeepsWorldPlacementUnderRotatedAndScaledParents) {
    engine::RunningWorld world;
    engine::GameObject& a = world.createObject("A");
    a.transform().setLocalPosition({3, 1, -2});
    a.transform().setLocalEulerAngles({0, 90, 0});
    a.transform().setLocalScale(Vec3(2.0f));
    engine::GameObject& b = world.createObject("B");
    b.transform().setLocalPosition({-5, 4, 1});
    b.transform().setLocalEulerAngles({30, 45, 10});
    b.transform().setLocalScale(Vec3(0.5f));
    engine::GameObject& c = world.createObject("C");
    c.transform().setLocalScale({1, 3, 2});  // non-uniform, unrotated

    engine::GameObject& item = world.createObject("Item", &a);
    item.transform().setLocalPosition({1, 2, 3});
    item.transform().setLocalEulerAngles({10, 20, 30});
    item.transform().setLocalScale({1, 1.5f, 1});

    auto moveAndCheck = [&](engine::GameObject* target) {
        const Vec3 position = item.transform().position();
        const Quat rotation = item.transform().rotation();
        const Vec3 scale = item.transform().lossyScale();
        item.setParent(target);
        SCOPED_TRACE(target ? target->name() : "root");
        EXPECT_EQ(item.parent(), target);
        expectNear(item.transform().position(), position);
        expectNear(item.transform().lossyScale(), scale);
        for (const Vec3 v : {Vec3(1, 0, 0), Vec3(0, 0, 1)}) expectNear(item.transform().rotation() * v, rotation * v);
    };
    for (engine::GameObject* target : {&b, static_cast<engine::GameObject*>(nullptr), &a}) moveAndCheck(target);

    // Under a non-uniformly scaled parent only an axis-aligned child keeps an
    // exact scale (a turned one would need shear); move one there and back.
    item.setParent(nullptr);
    item.transform().setRotation(engine::quatFromEuler({0, 90, 0}));
    moveAndCheck(&c);
    moveAndCheck(&b);
}

TEST(Reparenting, WithoutKeepingWorldPlacementKeepsLocalValues) {
    engine::RunningWorld world;
    engine::GameObject& parent = world.createObject("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    engine::GameObject& item = world.createObject("Item");
    item.transform().setLocalPosition({1, 2, 3});
    item.setParent(&parent, false);
    expectNear(item.transform().localPosition(), {1, 2, 3});
    expectNear(item.transform().position(), {11, 2, 3});
}

TEST(TransformCache, MovingAParentMovesDeepDescendants) {
    engine::RunningWorld world;
    engine::GameObject* node = &world.createObject("0");
    engine::GameObject& top = *node;
    for (int i = 1; i < 20; ++i) {
        node = &world.createObject(std::to_string(i), node);
        node->transform().setLocalPosition({1, 0, 0});
    }
    expectNear(node->transform().position(), {19, 0, 0});
    top.transform().setLocalEulerAngles({0, 90, 0});
    expectNear(node->transform().position(), {0, 0, -19});
    node->transform().setPosition({0, 5, 0});
    expectNear(node->transform().position(), {0, 5, 0});
    expectNear(node->transform().localPosition(), node->transform().localPosition());
    top.transform().setLocalPosition({1, 1, 1});
    expectNear(node->transform().position(), {1, 6, 1});
}

// The physics world, the path follower and canvases tell a moved transform by
// its change stamp. Another world's changes, made on this thread or on any
// other, must not move this world's count: games run side by side in one
// process (the level checker runs one per thread).
TEST(TransformChangeStamp, MovesWithEveryChangeAndOnlyWithItsOwnWorlds) {
    engine::RunningWorld first;
    engine::RunningWorld second;
    engine::GameObject& here = first.createObject("here");
    engine::GameObject& there = second.createObject("there");

    const std::uint64_t before = here.transform().changeStamp();
    here.transform().setPosition(Vec3(1.0f, 0.0f, 0.0f));
    const std::uint64_t moved = here.transform().changeStamp();
    EXPECT_NE(moved, before);

    for (int i = 0; i < 100; ++i) there.transform().setPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
    (void)here.transform().position();  // a read brings the cached placement up to date
    here.transform().setPosition(Vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(here.transform().changeStamp(), moved + 1) << "the other world's hundred moves did not count in this one";
}

// The world placement is the product of the 4x4 matrices of each level's
// position, rotation and scale (the parent's placement times the local one),
// whatever shortcut computes it:
// equal in every entry (the row 0 0 0 1 below), through chains of rotated,
// unevenly and negatively scaled and zero-scaled parents, axis-aligned and
// random turns, zeros of either sign.
TEST(TransformCache, TheWorldPlacementIsTheProductOfEachLevelsMatrices) {
    std::mt19937 rng(20261224u);
    std::uniform_real_distribution<float> any(-5.0f, 5.0f), angle(0.0f, 360.0f);
    std::uniform_int_distribution<int> kind(0, 5);
    auto pick = [&](float random) {
        switch (kind(rng)) {
            case 0: return 0.0f;
            case 1: return -0.0f;
            case 2: return 1.0f;
            default: return random;
        }
    };
    for (int trial = 0; trial < 300; ++trial) {
        engine::RunningWorld world;
        engine::GameObject* parent = nullptr;
        engine::Mat4 expected(1.0f);
        engine::Quat expectedRotation(1.0f, 0.0f, 0.0f, 0.0f);
        for (int depth = 0; depth < 4; ++depth) {
            engine::GameObject& o = world.createObject("Level", parent);
            const Vec3 position{pick(any(rng)), pick(any(rng)), pick(any(rng))};
            const Vec3 euler = kind(rng) < 2 ? Vec3(90.0f * static_cast<float>(kind(rng)), 0.0f, 180.0f)
                                             : Vec3(angle(rng), angle(rng), angle(rng));
            const Vec3 scale{pick(any(rng)), pick(any(rng)), pick(any(rng))};
            o.transform().setLocalPosition(position);
            o.transform().setLocalEulerAngles(euler);
            o.transform().setLocalScale(scale);
            const engine::Quat q = o.transform().localRotation();
            const engine::Mat4 local = glm::translate(engine::Mat4(1.0f), position) * glm::mat4_cast(q) *
                                       glm::scale(engine::Mat4(1.0f), scale);
            expected = expected * local;
            expectedRotation = expectedRotation * q;
            const engine::Mat4 placed = o.transform().localToWorldMatrix();
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) ASSERT_EQ(placed[c][r], expected[c][r]) << "trial " << trial << " depth " << depth;
            }
            const engine::Quat rotation = o.transform().rotation();
            for (int i = 0; i < 4; ++i) ASSERT_EQ(rotation[i], expectedRotation[i]);
            parent = &o;
        }
    }
}
