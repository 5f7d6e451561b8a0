// PathTest.cpp: the path's curve and arc-length percentage, and the follower that stands on it.
#include "engine/motion/TweenScheduler.h"
#include "tests/support/Expect.h"
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/MotionComponents.h"
#include "engine/motion/PathFollower.h"
#include "engine/motion/SplinePath.h"
#include "engine/scene/SceneLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using testing_support::expectNear;

using engine::PathFollower;
using engine::SplinePath;
using engine::Vec3;

namespace {


// Unevenly spaced points around a bend: short hops, then long ones.
const std::vector<Vec3> kQueuePoints = {{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 0.5f}, {6, 0, 2}, {10, 0, 10}, {10, 0, 20}};

// GoogleTest builds a fresh fixture for each test, so a test may rewrite the points or remove a
// component without touching the next. Members initialise in declaration order: the world has to
// come first, because the references after it are bound to what it creates. Once a test removes a
// component, its reference here must not be used again.
struct PathFixture : testing::Test {
    engine::RunningWorld world;
    engine::GameObject& pathObject = world.createObject("Path");
    SplinePath& path = pathObject.addComponent<SplinePath>();
    engine::GameObject& customer = world.createObject("Customer");
    PathFollower& follower = customer.addComponent<PathFollower>();

    PathFixture() {
        path.points = kQueuePoints;
        follower.setPath(&path);
    }
};

using SplinePathCurve = PathFixture;
using PathFollowing = PathFixture;

}  // namespace

// --- the curve ---

TEST_F(SplinePathCurve, EqualPercentagesCoverEqualLengthsOfTheCurve) {
    // Walks the curve in 1000 equal percentage steps and compares the straight hops between
    // samples. The control points lie from about 0.7 to 10 apart, so a percentage shared out
    // evenly per segment would give very uneven hops and break the 1% limit.
    constexpr int kSteps = 1000;
    std::vector<float> hops;
    Vec3 previous = path.localPointAt(0.0);
    for (int i = 1; i <= kSteps; ++i) {
        const Vec3 p = path.localPointAt(static_cast<double>(i) / kSteps);
        hops.push_back(glm::length(p - previous));
        previous = p;
    }
    const auto [shortest, longest] = std::minmax_element(hops.begin(), hops.end());
    EXPECT_LT(*longest / *shortest, 1.01f);
    float sum = 0.0f;
    for (float h : hops) sum += h;
    // Chords cut slightly inside a bend, so their sum may fall a little short of the measured
    // length; a thousandth of that length is allowed for it.
    EXPECT_NEAR(sum, path.localLength(), path.localLength() * 1e-3f);
}

TEST_F(SplinePathCurve, PassesThroughEveryControlPointAndEndsOnTheLast) {
    expectNear(path.localPointAt(0.0), kQueuePoints.front());
    expectNear(path.localPointAt(1.0), kQueuePoints.back());
    for (const Vec3& control : kQueuePoints) {
        float nearest = std::numeric_limits<float>::max();
        // The straight hops between the points add up to about 25.4, so 4001 samples on a curve of
        // about that length lie some 0.006 apart. The nearest one is then about 0.003 from a
        // control point at worst, well within the 0.01 allowed.
        for (int i = 0; i <= 4000; ++i) nearest = std::min(nearest, glm::length(path.localPointAt(i / 4000.0) - control));
        EXPECT_LT(nearest, 0.01f) << control.x << "," << control.z;
    }
}

TEST_F(SplinePathCurve, StraightPointsMakeAStraightEvenlyMeasuredLine) {
    // Gaps of 1, 4 and 1 make a length of 6, so 0.25 has to land at x = 1.5, inside the long
    // middle gap, however uneven the spacing.
    path.points = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    EXPECT_NEAR(path.localLength(), 6.0f, 1e-3f);
    for (double p : {0.1, 0.25, 0.5, 0.9}) expectNear(path.localPointAt(p), Vec3(6.0f * static_cast<float>(p), 0, 0), 1e-3f);
}

// No points give the origin and a single point gives itself. Doubled end points add segments of no
// length, which must neither count towards the length nor yield NaN: a quarter of the remaining 4
// units is x = 1.
TEST_F(SplinePathCurve, FewOrRepeatedPointsStillGiveAPlace) {
    path.points = {};
    expectNear(path.localPointAt(0.5), Vec3(0.0f));
    path.points = {{2, 3, 4}};
    expectNear(path.localPointAt(0.5), Vec3(2, 3, 4));
    path.points = {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
    expectNear(path.localPointAt(0.25), Vec3(1, 0, 0), 1e-3f);
}

TEST_F(SplinePathCurve, PointsAreLocalToThePathsObject) {
    pathObject.transform().setPosition(Vec3(0, 5, 0));
    pathObject.transform().setEulerAngles(Vec3(0, 90, 0));
    // The object's rotation applies to the local point first and its position is added after; the
    // other order would swing the offset round as well.
    expectNear(path.pointAt(1.0), Vec3(0, 5, 0) + engine::quatFromEuler(Vec3(0, 90, 0)) * kQueuePoints.back());
}

// --- the follower ---

TEST_F(PathFollowing, PercentIsClampedToZeroAndOne) {
    struct Case {
        double asked;
        double kept;
    };
    // NaN fails every ordered comparison, so a plain clamp would let it through; here it has to
    // become 0. The last case is a countdown in float that overshoots to about -0.03.
    const Case cases[] = {{0.3, 0.3},
                          {-0.5, 0.0},
                          {1.7, 1.0},
                          {0.0, 0.0},
                          {1.0, 1.0},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0},
                          {0.99f - 0.03f * 34.0f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        follower.setPercent(c.asked);
        // Exact equality holds for 0.3 only while the percentage is kept as a double, since a trip
        // through float would change it.
        EXPECT_EQ(follower.percent(), c.kept);
        // No frame has run, so setPercent itself must have placed the object.
        expectNear(customer.transform().position(), path.pointAt(c.kept));
    }
}

TEST_F(PathFollowing, FollowsThePathWhenThePathMoves) {
    follower.setPercent(0.5);
    const Vec3 before = customer.transform().position();
    pathObject.transform().setPosition(Vec3(0, 0, 3));
    // Moving the path's object calls nothing on the follower; the frame is what carries the
    // customer along.
    world.frame(engine::kFixedStep);
    expectNear(customer.transform().position(), before + Vec3(0, 0, 3));
}

// Points written directly (scene data and game code may) are followed by the
// next frame, by every follower, whether or not anything asked the path in between.
TEST_F(PathFollowing, FollowsThePathWhenItsPointsChange) {
    engine::GameObject& second = world.createObject("Second");
    PathFollower& other = second.addComponent<PathFollower>();
    other.setPath(&path);
    follower.setPercent(0.5);
    other.setPercent(0.25);
    // In the second round pointAt reads the changed points before the frame does. Followers that
    // relied on the path noticing a change just once would then miss it, and two of them show that
    // the first to update does not use it up for the other.
    for (const bool askedBetween : {false, true}) {
        SCOPED_TRACE(askedBetween);
        for (Vec3& p : path.points) p += Vec3(0, 2, 0);
        if (askedBetween) (void)path.pointAt(0.1);
        world.frame(engine::kFixedStep);
        expectNear(customer.transform().position(), path.pointAt(0.5));
        expectNear(second.transform().position(), path.pointAt(0.25));
    }
    // The checks above compare with the path itself and would pass if both were stale. Two rounds
    // of 2 on points that began at y = 0 pin the height at 4.
    EXPECT_NEAR(customer.transform().position().y, 4.0f, 1e-4f);
}

TEST_F(PathFollowing, DisabledFollowerRecordsThePercentButLeavesItsObjectAlone) {
    follower.setPercent(0.2);
    follower.setEnabled(false);
    customer.transform().setPosition(Vec3(-7, 0, 0));
    follower.setPercent(0.8);
    pathObject.transform().setPosition(Vec3(0, 0, 3));
    world.frame(engine::kFixedStep);
    EXPECT_EQ(customer.transform().position(), Vec3(-7, 0, 0));
    EXPECT_EQ(follower.percent(), 0.8);
    // Enabling places the object at once from the recorded 0.8, on the path as it now stands, with
    // no frame in between.
    follower.setEnabled(true);
    expectNear(customer.transform().position(), path.pointAt(0.8));
}

TEST_F(PathFollowing, CanBeRemovedWhileTheGameRuns) {
    // A customer boarding: its glide stops, its follower goes, and a jump takes it away.
    follower.setPercent(0.5);
    // The callback reaches the follower through the fixture, so the glide must be stopped before
    // the follower is removed, or a later frame would call into a component that is gone.
    const engine::TweenHandle glide = world.tweens().value(customer, 0.5f, 0.9f, 0.18f,
                                                           [this](float p) { follower.setPercent(p); });
    world.frame(engine::kFixedStep);
    world.tweens().stop(glide);
    follower.setEnabled(false);
    customer.removeComponent(follower);
    EXPECT_EQ(customer.getComponent<PathFollower>(), nullptr);
    world.tweens().jump(customer.transform(), Vec3(20, 0, 0), 3.0f, 1, 0.4f);
    // The path shifts on every pass, so a leftover tie to it would drag the customer off the
    // jump's exact landing place.
    for (int i = 0; i < 30; ++i) {
        world.frame(engine::kFixedStep);
        pathObject.transform().setPosition(Vec3(0, 0, static_cast<float>(i)));
    }
    EXPECT_EQ(customer.transform().position(), Vec3(20, 0, 0));
}

// Removing the path must clear the follower's pointer, not leave it dangling. After that a new
// percentage is still recorded, but neither setPercent nor a frame moves the object.
TEST_F(PathFollowing, APathThatGoesAwayLeavesItsFollowersUnbound) {
    follower.setPercent(0.5);
    pathObject.removeComponent(path);
    EXPECT_EQ(follower.path, nullptr);
    const Vec3 where = customer.transform().position();
    follower.setPercent(0.9);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(follower.percent(), 0.9);
    EXPECT_EQ(customer.transform().position(), where);
}

TEST(PathSceneData, PathAndFollowerAreBuiltFromSceneData) {
    engine::ComponentRegistry registry;
    engine::registerMotionComponents(registry);
    engine::SceneLibrary library(registry);
    std::string error;
    const std::vector<engine::DataFile> files = {
        {"build.json", R"({"scenes": ["Queue"]})"},
        {"Queue.scene.json", R"({"scene": "Queue", "objects": [
            {"name": "Path", "id": "path", "position": [0, 1, 0],
             "components": [{"type": "SplinePath", "points": [[0, 0, 0], [4, 0, 0], [8, 0, 0]]}]},
            {"name": "Customer", "components": [{"type": "PathFollower", "path": "#path", "percent": 0.75}]}]})"},
    };
    ASSERT_TRUE(library.load(files, error)) << error;
    engine::RunningWorld world;
    world.setSceneList(library.sceneList());
    ASSERT_TRUE(world.loadSceneNow(0));
    // Roots keep the order of the scene's object list, so index 1 is the customer.
    engine::GameObject* customer = world.activeScene()->root(1);
    PathFollower* follower = customer->getComponent<PathFollower>();
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(follower->path, nullptr);
    EXPECT_EQ(follower->percent(), 0.75);
    // The local length is 8, so 0.75 gives x = 6, and the path object's own position lifts it to y
    // = 1. Loading alone has to place the customer, as no frame is run.
    expectNear(customer->transform().position(), Vec3(6, 1, 0), 1e-3f);
}
