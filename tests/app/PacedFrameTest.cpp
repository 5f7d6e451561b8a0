// PacedFrameTest.cpp: the frame every front end with a screen runs: the step, then a drawing or an observation.
#include "app/common/GameApp.h"
#include "app/common/PacedFrame.h"
#include "engine/core/FrameStep.h"
#include "engine/render/Camera.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

namespace {

// Counts what the frame asked of it; a drawing shows the scene once there is a camera.
struct CountingScreen final : raftline::PacedFrame::Screen {
    int drawn = 0;
    int observed = 0;
    bool draw(engine::World& world) override {
        ++drawn;
        return engine::Camera::main(world) != nullptr;
    }
    void observe(engine::World&) override { ++observed; }
};

std::int64_t framesStepped(testing_support::GameRun& run, raftline::PacedFrame& frame, CountingScreen& screen, double now) {
    const std::int64_t before = run.world().frameCount();
    frame.run(run.app(), engine::kFixedStep, now, screen);
    return run.world().frameCount() - before;
}

}  // namespace

TEST(PacedFrame, TheScenesBeforeTheLevelAreSteppedBackToBackUntilAFrameShowsTheScene) {
    for (const int steps : {0, 4}) {
        SCOPED_TRACE(steps);
        testing_support::GameRun run;  // from the start-up scene, which has no camera
        raftline::PacedFrame frame;
        frame.setStepsBeforeTheScene(steps);
        CountingScreen screen;
        double now = 0.0;
        const std::int64_t first = framesStepped(run, frame, screen, now += engine::kFixedStep);
        if (steps == 0) {
            EXPECT_EQ(first, 1);
            EXPECT_EQ(engine::Camera::main(run.world()), nullptr) << "one step does not reach the level";
        } else {
            EXPECT_GT(first, 1);
            EXPECT_LE(first, 1 + steps);
            EXPECT_NE(engine::Camera::main(run.world()), nullptr) << "the level is there for the first frame drawn";
        }
        while (!engine::Camera::main(run.world())) framesStepped(run, frame, screen, now += engine::kFixedStep);
        framesStepped(run, frame, screen, now += engine::kFixedStep);  // draws the level
        // Once the scene has been shown, each frame is one step again.
        EXPECT_EQ(framesStepped(run, frame, screen, now += engine::kFixedStep), 1);
    }
}

TEST(PacedFrame, EveryFrameIsDrawnOrObservedAndAtRestMostAreObserved) {
    testing_support::GameRun run(1);
    run.untilPlayable();
    raftline::PacedFrame frame;
    CountingScreen screen;
    double now = 0.0;
    constexpr int kFrames = 120;  // two seconds of a level waiting for its first tap
    for (int i = 0; i < kFrames; ++i) frame.run(run.app(), engine::kFixedStep, now += engine::kFixedStep, screen);
    EXPECT_EQ(screen.drawn + screen.observed, kFrames);
    EXPECT_GT(screen.observed, screen.drawn);
    EXPECT_TRUE(frame.pacing().resting());
    // The first sign of the player draws that very frame.
    const int drawnBefore = screen.drawn;
    frame.noteInput();
    frame.run(run.app(), engine::kFixedStep, now += engine::kFixedStep, screen);
    EXPECT_EQ(screen.drawn, drawnBefore + 1);
}
