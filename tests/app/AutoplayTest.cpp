// AutoplayTest.cpp: the built-in player that taps the level checker's plan, and the greedy one beside it.
#include "app/common/Autoplay.h"
#include "tests/support/GameRun.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include <unistd.h>

using testing_support::GameRun;

namespace {

raftline::Options autoplayed(int levels, std::uint64_t seed, bool greedy) {
    raftline::Options options;
    options.autoplay = true;
    options.autoplayGreedy = greedy;
    options.levels = levels;
    options.seed = seed;
    return options;
}

std::vector<std::string> results(GameRun& run) {
    std::vector<std::string> out;
    for (const auto& summary : run.events("summary")) out.push_back(summary["result"]);
    return out;
}

}  // namespace

// Levels the greedy player loses on these shuffles (it cannot see hidden
// customers and does not look ahead); the planner wins every one.
TEST(Autoplay, ThePlannerWinsWhereTheGreedyPlayerLoses) {
    struct Case {
        int level;
        std::uint64_t seed;
    };
    const Case cases[] = {{11, 1}, {12, 2}, {15, 1}, {15, 2}, {23, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
        GameRun greedy(c.level, autoplayed(1, c.seed, true));
        ASSERT_TRUE(greedy.runUntil([&] { return greedy.app().finished(); }, 600.0));
        EXPECT_EQ(results(greedy), std::vector<std::string>{"lost"});
        GameRun planner(c.level, autoplayed(1, c.seed, false));
        ASSERT_TRUE(planner.runUntil([&] { return planner.app().finished(); }, 600.0));
        EXPECT_EQ(results(planner), std::vector<std::string>{"won"});
    }
}

// Level after level from the first, random stages with repeated raft names
// among them: every one won at the first try.
TEST(Autoplay, ThePlannerWinsTwelveLevelsInARow) {
    GameRun run(1, autoplayed(12, 7, false));  // level 8 is a random stage with two rafts named alike
    ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 3600.0));
    const std::vector<std::string> got = results(run);
    EXPECT_EQ(got, std::vector<std::string>(12, "won"));
    ASSERT_FALSE(run.events("summary").empty());
    EXPECT_EQ(run.events("summary").back()["level"], 12);
}

// The long runs' player: a loss moves it on to the next level (not a replay of
// the one it lost), and a record of such a run says so, so its replay does too.
TEST(Autoplay, PlayingOnwardALossLeadsToTheNextLevelAndReplaysSo) {
    const testing_support::TempFolder folder("onward");
    const auto record = folder / "record.txt";
    raftline::Options options = autoplayed(2, 1, true);  // greedy loses level 15 on seed 1 and wins 16
    options.autoplayOnward = true;
    options.record = record.string();
    std::vector<std::string> original;
    {
        GameRun run(15, options);
        ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 600.0));
        EXPECT_EQ(results(run), (std::vector<std::string>{"lost", "won"}));
        const auto summaries = run.events("summary");
        ASSERT_EQ(summaries.size(), 2u);
        EXPECT_EQ(summaries[1]["level"], 16);
        for (const auto& summary : summaries) original.push_back(summary["result"]);
    }
    raftline::Options replayOptions;
    replayOptions.replay = record.string();
    GameRun replay(std::nullopt, replayOptions);
    while (!replay.app().finished()) replay.app().frame(raftline::GameApp::kFixedStep);
    EXPECT_EQ(results(replay), original);
    ASSERT_EQ(replay.events("summary").size(), 2u);
    EXPECT_EQ(replay.events("summary")[1]["level"], 16);
}
