// InputPointerTest.cpp: the pointer's per-frame state from pushed and scripted events.
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plain copies of what the input reported after one frame. They have to be copies, because the
// next frame replaces the one-frame flags and a test compares several frames afterwards.
struct Sample {
    bool down, held, up;
    engine::Vec2 position;
};

// Runs frames and records what game code would see in each.
std::vector<Sample> run(engine::RunningWorld& world, int frames) {
    std::vector<Sample> seen;
    // Input is read after frame() returns, as game code would see it. On a new world frames count
    // from 1, so frame n is at seen[n - 1].
    for (int i = 0; i < frames; ++i) {
        world.frame(engine::kFixedStep);
        const engine::Input& in = world.input();
        seen.push_back({in.pointerWentDown(), in.pointerHeld(), in.pointerWentUp(), in.pointerPosition()});
    }
    return seen;
}

}  // namespace

TEST(InputPointer, ScriptedTapIsDownOnlyInItsFrameAndUpInTheNext) {
    engine::RunningWorld world;
    engine::ScriptedInput script;
    script.tap(3, {100.0f, 200.0f});
    // The world takes the script's address and reads it during later frames, so the script must
    // live until the last frame has run.
    world.input().setSource(&script);
    const std::vector<Sample> seen = run(world, 5);
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        const Sample& s = seen[frame - 1];
        EXPECT_EQ(s.down, frame == 3);
        // A tap is held for its own frame alone: in frame 4 the release shows as up, with held
        // already false.
        EXPECT_EQ(s.held, frame == 3);
        EXPECT_EQ(s.up, frame == 4);
    }
    EXPECT_EQ(seen[2].position, engine::Vec2(100.0f, 200.0f));
    EXPECT_EQ(world.input().frame(), world.frameCount());
    EXPECT_TRUE(script.finishedBy(world.frameCount()));
}

TEST(InputPointer, PressAndReleaseBetweenTwoFramesSpreadOverTwoFrames) {
    engine::RunningWorld world;
    // All three events are queued before any frame runs. Frame 1 takes the press and stops there,
    // since down and up in one frame would blur the tap; frame 2 takes the release and the move
    // queued behind it.
    world.input().pushPointerDown({10.0f, 20.0f});
    world.input().pushPointerUp({10.0f, 20.0f});
    world.input().pushPointerMove({50.0f, 60.0f});
    const std::vector<Sample> seen = run(world, 3);
    EXPECT_TRUE(seen[0].down);
    EXPECT_FALSE(seen[0].up);
    EXPECT_EQ(seen[0].position, engine::Vec2(10.0f, 20.0f)) << "the press keeps its position in its frame";
    EXPECT_FALSE(seen[1].down);
    EXPECT_TRUE(seen[1].up);
    EXPECT_EQ(seen[1].position, engine::Vec2(50.0f, 60.0f));
    EXPECT_FALSE(seen[2].down || seen[2].up || seen[2].held);
}

TEST(InputPointer, HeldPointerFollowsMovesWithoutNewPresses) {
    engine::RunningWorld world;
    world.input().pushPointerDown({0.0f, 0.0f});
    // This frame uses up the first press, so the pointer is already held when the next events are
    // pushed.
    run(world, 1);
    world.input().pushPointerMove({5.0f, 5.0f});
    world.input().pushPointerDown({6.0f, 6.0f});  // a second touch's down is no new press
    const std::vector<Sample> seen = run(world, 1);
    EXPECT_FALSE(seen[0].down);
    EXPECT_TRUE(seen[0].held);
    // The second down is no press but still moves the pointer: (5, 5) from the move, then (6, 6)
    // from the down, all in one frame.
    EXPECT_EQ(seen[0].position, engine::Vec2(6.0f, 6.0f));
}

TEST(InputPointer, TypedTextAndKeysLastOneFrame) {
    engine::RunningWorld world;
    engine::ScriptedInput script;
    script.type(2, "lvl");
    script.key(2, engine::Key::Enter);
    world.input().setSource(&script);
    world.frame(engine::kFixedStep);
    // Frame 1 comes before the scripted frame 2, so nothing may show early.
    EXPECT_EQ(world.input().typedText(), "");
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.input().typedText(), "lvl");
    EXPECT_TRUE(world.input().keyWentDown(engine::Key::Enter));
    EXPECT_FALSE(world.input().keyWentDown(engine::Key::Backspace));
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.input().typedText(), "");
    EXPECT_FALSE(world.input().keyWentDown(engine::Key::Enter));
}

TEST(InputPointer, WheelNotchesOfAFrameAddUpAndLastThatFrame) {
    engine::RunningWorld world;
    engine::ScriptedInput script;
    script.wheel(2, -1.0f);
    // Two turns in the same frame are summed: -1.0 + -0.5 = -1.5. These values are exact in
    // binary, so comparing floats with EXPECT_EQ is sound.
    script.wheel(2, -0.5f);
    world.input().setSource(&script);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.input().wheelNotches(), 0.0f);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.input().wheelNotches(), -1.5f);
    world.frame(engine::kFixedStep);
    EXPECT_EQ(world.input().wheelNotches(), 0.0f);
}

TEST(InputPointer, ScreenIsAPortraitPhoneUntilTheFrontEndSaysOtherwise) {
    engine::RunningWorld world;
    EXPECT_EQ(world.input().screenSize(), engine::Vec2(540.0f, 960.0f));
    world.input().setScreenSize({1080.0f, 2400.0f});
    EXPECT_EQ(world.input().screenSize(), engine::Vec2(1080.0f, 2400.0f));
}
