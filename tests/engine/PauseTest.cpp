// PauseTest.cpp: a paused world holds its routines, tweens and delayed calls, and they take up where they stood.
#include "engine/core/FrameStep.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/RoutineScheduler.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/core/Scene.h"
#include "tests/support/Probe.h"

#include <gtest/gtest.h>

namespace {

engine::Routine waitThenNote(float seconds, double& noted, const engine::World& world) {
    co_await engine::waitSeconds(seconds);
    noted = world.time();
}

struct PausedWorld : testing::Test {
    engine::RunningWorld world;
    engine::GameObject& object = world.createObject("Owner");
    testing_support::Probe& probe = object.addComponent<testing_support::Probe>();

    // Runs whole frames on the fixed step until time() has moved by `seconds`.
    void run(double seconds) {
        const double end = world.time() + seconds - 1e-9;
        while (world.time() < end) world.frame(engine::kFixedStep);
    }
};

TEST_F(PausedWorld, EveryClockOfTheGameStandsStillWhileTheFrontEndsClockGoesOn) {
    double routineDone = -1.0, callDone = -1.0;
    float value = 0.0f;
    world.routines().start(probe, waitThenNote(1.0f, routineDone, world));
    world.tweens().delayedCall(object, 1.0f, [&] { callDone = world.time(); });
    world.tweens()
        .floatTo(
            &value, object, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
        .ease(engine::Ease::Linear);

    run(0.5);
    const float halfway = value;
    EXPECT_NEAR(halfway, 0.5f, 0.05f);
    world.setPaused(true);
    run(2.0);
    EXPECT_EQ(value, halfway);
    EXPECT_LT(routineDone, 0.0);
    EXPECT_LT(callDone, 0.0);
    EXPECT_EQ(world.deltaTime(), 0.0f);
    EXPECT_NEAR(world.time(), 2.5, 1e-6) << "the traces' clock keeps counting";
    EXPECT_NEAR(world.playTime(), 0.5, 1e-6);

    world.setPaused(false);
    run(0.6);
    // Each had half a second left: it ends half a second of play after the pause, not at once.
    EXPECT_NEAR(routineDone, 3.0, 2.5 * engine::kFixedStep);
    EXPECT_NEAR(callDone, 3.0, 2.5 * engine::kFixedStep);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(PausedWorld, ComponentsStillUpdateSoTheInterfaceAnswers) {
    world.frame(engine::kFixedStep);
    const int before = probe.updates;
    world.setPaused(true);
    for (int i = 0; i < 3; ++i) world.frame(engine::kFixedStep);
    EXPECT_EQ(probe.updates, before + 3);
}

TEST(PausedWorldLoad, ASceneLoadEndsThePause) {
    engine::RunningWorld world;
    world.setSceneList({{"Empty", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
    ASSERT_TRUE(world.loadSceneNow(0));
    world.setPaused(true);
    world.requestReloadActiveScene();
    world.frame(engine::kFixedStep);
    EXPECT_FALSE(world.paused());
}

}  // namespace
