// SteadyFrameTest.cpp: a frame in which nothing happens allocates nothing.
#include "tests/allocation/CountingNew.h"
#include "tests/allocation/SteadyFrames.h"

#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/UI/SettingsPanel.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

// A failed ASSERT returns from this helper, so allocations are judged only for a game that started
// and stayed steady.
void expectSteadyAndAllocationFree(const allocation_count::SteadyFrames& watched) {
    ASSERT_EQ(watched.error, "");
    // The frames must really be steady, or the count says nothing.
    ASSERT_EQ(watched.scenesLoaded, 0);
    ASSERT_EQ(watched.objectsCreated, 0);
    // These are differences of active counts: a tween ending during the frames gives -1, which is
    // acceptable, hence at most zero rather than exactly zero.
    ASSERT_LE(watched.tweensStarted, 0);
    ASSERT_LE(watched.routinesStarted, 0);
    EXPECT_EQ(watched.allocations, 0);
}

TEST(SteadyFrame, LevelOneStandingIdleAllocatesNothingOverSixtyFrames) {
    expectSteadyAndAllocationFree(allocation_count::watchSteadyFrames(allocation_count::soFar, 60));
}

TEST(SteadyFrame, TheSettingsPanelOpenOverALevelWithMarksOnAllocatesNothing) {
    const allocation_count::SteadyFrames watched = allocation_count::watchSteadyFrames(
        allocation_count::soFar, 60, 10.0, [](raftline::GameApp& app) {
            engine::World& world = app.world();
            raftline::settings::setOn(world, raftline::settings::kSymbols, true);
            // Opening the panel may allocate; watchSteadyFrames runs one more second before it
            // starts counting, which keeps that out of the sixty frames.
            world.findFirstActiveInScene<raftline::SettingsPanel>()->Open();
        });
    expectSteadyAndAllocationFree(watched);
}

}  // namespace
