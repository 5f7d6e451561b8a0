// ChaosTest.cpp: taps in most frames, anywhere, through intros, boardings, departures and result screens.
#include "tests/support/ChaosReferee.h"
#include "tests/support/ChaosTapper.h"
#include "app/common/GameApp.h"
#include "tests/support/GameRun.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/TempFolder.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "engine/core/EventHub.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using testing_support::ChaosReferee;
using testing_support::ChaosTapper;
using testing_support::GameRun;

// The level's rules hold after every frame (the harness checks them), every
// level ends in a win or a loss or is replayed within its time, and no tap is
// acted on twice: each raft that docks was tapped once, and at most one jump
// per dock is ever in flight. A failing run leaves its record
// for a replay.
TEST(Chaos, RandomTapsNeverBreakALevel) {
    for (std::int32_t seed : {1, 2}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testing_support::TempFolder folder("chaos");
        const auto record = folder / ("seed-" + std::to_string(seed) + ".txt");
        raftline::Options options;
        options.seed = static_cast<std::uint64_t>(seed);
        options.record = record.string();
        const bool failedBefore = ::testing::Test::HasFailure();
        {
            GameRun run(1 + seed * 4, options);
            ChaosTapper chaos(seed);
            ChaosReferee referee(run.world(),
                                 [](double now, const std::string& what) { ADD_FAILURE() << "at t=" << now << ": " << what; });
            int presses = 0;
            for (int frame = 0; frame < 60 * 60; ++frame) {
                presses += chaos.beforeFrame(run.world()) ? 1 : 0;
                run.step();
                referee.afterFrame(run.world());
            }
            EXPECT_GT(presses, 500);
            EXPECT_GE(referee.starts(), 2) << "the taps should reach Next, Retry or Restart now and then";
        }
        if (::testing::Test::HasFailure() && !failedBefore) {
            folder.keep();
            ADD_FAILURE() << "the failing run is recorded: build/dev/raftline --replay " << record.string() << " --trace";
        }
    }
}

// The referee judges taps raft by raft, not by counts that a docking of the
// wrong raft would still balance: a raft that docks with no tap of its own,
// and a raft tapped again while its jump is under way, are each named.
TEST(Chaos, TheRefereeNamesARaftThatDocksUntappedOrIsTappedTwice) {
    GameRun run(2);
    run.untilPlayable();
    std::vector<std::string> breaks;
    ChaosReferee referee(run.world(), [&breaks](double, const std::string& what) { breaks.push_back(what); });
    engine::GameObject* cluster = raftline::levelComponent<raftline::DockManager>(run.world())->raftParentObject;
    ASSERT_GE(cluster->childCount(), 2);
    const engine::GameObject& tapped = *cluster->child(0);
    const engine::GameObject& other = *cluster->child(1);
    engine::EventHub& events = run.world().events();

    events.publish(raftline::RaftTapped{tapped});
    events.publish(raftline::RaftDocked{other, nullptr});
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0], "raft \"" + other.name() + "\" docked without a tap");

    events.publish(raftline::RaftTapped{tapped});
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[1], "raft \"" + tapped.name() + "\" was tapped again after its tap was acted on");

    events.publish(raftline::RaftDocked{tapped, nullptr});
    referee.afterFrame(run.world());
    EXPECT_EQ(breaks.size(), 2u) << "a tapped raft that docks once is fair play";
}
