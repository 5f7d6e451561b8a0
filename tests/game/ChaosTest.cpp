// ChaosTest.cpp: taps in most frames, anywhere, through intros, boardings, departures and result screens.
#include "tests/support/ChaosReferee.h"
#include "tests/support/ChaosTapper.h"
#include "app/common/GameApp.h"
#include "tests/support/GameRun.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using testing_support::ChaosReferee;
using testing_support::ChaosTapper;
using testing_support::GameRun;

// The level's rules hold after every frame (the harness checks them), every
// level ends in a win or a loss or is replayed within its time, and no tap is
// acted on twice: each level docks at most as many rafts as were tapped, and
// at most one jump per dock is ever in flight. A failing run leaves its record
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
