// CheckersPlanTest.cpp: the level checker's plan tapped through the real game over levels 1 to 200, the game's cover judgements against the checker's model, and the built-in player's word when it leaves its plan.
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "app/common/Autoplay.h"
#include "tests/support/GameRun.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Raft.h"
#include "app/common/GameApp.h"
#include "app/common/Options.h"
#include "engine/world/RunningWorld.h"
#include "engine/core/Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using testing_support::GameRun;

namespace {

raftline::Options planned(int levels, std::uint64_t seed) {
    raftline::Options options;
    options.autoplay = true;  // the planner: the checker's model solved, each tap once play has settled
    options.levels = levels;
    options.seed = seed;
    options.trace = engine::TraceLevel::Events;
    return options;
}

// Levels [first, first + count) on one shuffle seed, played one after another
// as `--autoplay --level first --levels count --seed seed` plays them.
struct Stretch {
    int first;
    int count;
    std::uint64_t seed;
};

void PrintTo(const Stretch& s, std::ostream* out) {
    *out << "levels " << s.first << " to " << s.first + s.count - 1 << ", seed " << s.seed;
}

std::string nameOf(const ::testing::TestParamInfo<Stretch>& info) {
    return "Levels" + std::to_string(info.param.first) + "To" + std::to_string(info.param.first + info.param.count - 1) + "Seed" +
           std::to_string(info.param.seed);
}

// Five seeds of levels 1 to 200 in stretches of 100, so the thousand games
// spread over ctest's workers.
std::vector<Stretch> thousandGames() {
    std::vector<Stretch> out;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        for (int first : {1, 101}) out.push_back({first, 100, seed});
    }
    return out;
}

class CheckersPlan : public ::testing::TestWithParam<Stretch> {};

// Every level won by its plan, tap for tap: the player never had to leave it
// (a plan left is said in the trace as plan_off, and played on greedily).
TEST_P(CheckersPlan, WinsEveryLevelWithoutLeavingThePlan) {
    const Stretch s = GetParam();
    GameRun run(s.first, planned(s.count, s.seed));
    run.world().trace().setLevel(engine::TraceLevel::Events);  // no counters lines: a thousand games' worth adds up
    ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 60.0 * s.count));
    const auto summaries = run.events("summary");
    ASSERT_EQ(summaries.size(), static_cast<std::size_t>(s.count));
    for (int i = 0; i < s.count; ++i) {
        EXPECT_EQ(summaries[i]["level"], s.first + i);
        EXPECT_EQ(summaries[i]["result"], "won") << "level " << s.first + i << " seed " << s.seed;
    }
    for (const auto& off : run.events("plan_off")) {
        ADD_FAILURE() << "seed " << s.seed << ": the plan was left on level " << off["level"] << " at raft " << off["raft"];
    }
}

INSTANTIATE_TEST_SUITE_P(ThousandGames, CheckersPlan, ::testing::ValuesIn(thousandGames()), nameOf);

// The checker's model says a raft is selectable once none of the rafts over it
// (as the checker's casts found them, each raft as the level placed it) is left
// in the cluster. After every frame of the level, whatever the sway has done
// meanwhile, each raft in the cluster is selectable exactly when the model
// says so. The greedy player taps in orders the plan would not.
TEST(CoverJudgement, EveryRaftIsSelectableExactlyWhenTheCheckersModelSaysSo) {
    raftline::Options options = planned(200, 1);
    options.autoplayGreedy = true;
    options.autoplayOnward = true;  // a loss goes on to the next level
    GameRun run(1, options);
    run.world().trace().setLevel(engine::TraceLevel::Events);

    struct Level {
        std::int32_t number = 0;
        std::map<const raftline::Raft*, engine::Quat> placed;
        bool placedTaken = false;
        bool modelRead = false;
        raftline::levels::LevelModel model;
        std::vector<const engine::GameObject*> rafts;  // the model's rafts, in its order
    } level;
    engine::EventSubscriptions subscriptions(run.world().events());
    subscriptions.add<raftline::LevelStarted>([&](const raftline::LevelStarted& e) {
        level = {};
        level.number = e.level;
    });

    int judged = 0;
    while (!run.app().finished()) {
        run.step();
        if (::testing::Test::HasFailure()) return;
        if (level.number == 0) continue;
        engine::World& world = run.world();
        if (!level.placedTaken) {
            // The frame after the level scene was built: the rafts as placed, as the checker takes them.
            level.placed = raftline::levels::placedRotations(world);
            level.placedTaken = true;
            continue;
        }
        raftline::DockManager* docks = raftline::levelComponent<raftline::DockManager>(world);
        const raftline::Player* player = raftline::levelComponent<raftline::Player>(world);
        if (!level.modelRead) {
            if (!docks || !player || !player->isActiveAndEnabled()) continue;
            // Taps have just opened and nothing has left the cluster yet: read it as the checker does.
            std::string error;
            ASSERT_TRUE(raftline::levels::readLevelModel(world, level.number, "", level.placed, level.model, error)) << error;
            for (int i = 0; i < docks->raftParentObject->childCount(); ++i)
                level.rafts.push_back(docks->raftParentObject->child(i));
            level.modelRead = true;
        }
        std::uint64_t inCluster = 0;
        for (std::size_t i = 0; i < level.rafts.size(); ++i) {
            if (level.rafts[i]->parent() == docks->raftParentObject) inCluster |= std::uint64_t{1} << i;
        }
        for (std::size_t i = 0; i < level.rafts.size(); ++i) {
            if (!(inCluster & (std::uint64_t{1} << i))) continue;
            const bool expected = (level.model.rafts[i].coveredBy & inCluster) == 0;
            const bool shown = level.rafts[i]->getComponent<raftline::Raft>()->isEnabledToBeSelected();
            ASSERT_EQ(shown, expected) << "level " << level.number << ", raft " << i << " \"" << level.rafts[i]->name()
                                       << "\" at t=" << world.time();
            ++judged;
        }
    }
    EXPECT_EQ(run.events("summary").size(), 200u);
    EXPECT_GT(judged, 0);
}

}  // namespace

namespace {

engine::GameObject* clusterRaftNamed(GameRun& run, const std::string& name) {
    engine::GameObject* cluster = raftline::levelComponent<raftline::DockManager>(run.world())->raftParentObject;
    for (int i = 0; i < cluster->childCount(); ++i) {
        if (cluster->child(i)->name() == name) return cluster->child(i);
    }
    return nullptr;
}

}  // namespace

// The raft the plan taps second is sent away behind the player's back: at the
// next settled moment the game no longer stands where the model of settled play
// had the plan's taps leave it, so the player says so, naming the raft and why,
// and plays on by sight, to the level's end.
TEST(Autoplay, APlanLeftIsTracedWithTheLevelAndTheRaftAndPlayedOnGreedily) {
    std::vector<std::string> planTaps;
    {
        GameRun run(2, planned(1, 1));
        ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 120.0));
        for (const auto& tap : run.events("tap")) planTaps.push_back(tap["raft"]);
        EXPECT_TRUE(run.events("plan_off").empty());
    }
    ASSERT_GE(planTaps.size(), 3u);
    GameRun run(2, planned(1, 1));
    ASSERT_TRUE(run.runUntil([&] { return !run.events("tap").empty(); }, 60.0));
    engine::GameObject* second = clusterRaftNamed(run, planTaps[1]);
    ASSERT_NE(second, nullptr);
    raftline::levelComponent<raftline::DockManager>(run.world())->SetRaftToDoc(second);
    ASSERT_TRUE(run.runUntil([&] { return run.app().finished(); }, 120.0));
    const auto off = run.events("plan_off");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0]["level"], 2);
    EXPECT_EQ(off[0]["raft"], planTaps[1]);
    // The game no longer stands where the model's taps left it.
    EXPECT_NE(off[0]["why"].get<std::string>().find(planTaps[1]), std::string::npos) << off[0]["why"];
    const auto taps = run.events("tap");
    ASSERT_GE(taps.size(), 2u);
    EXPECT_NE(taps[1]["raft"], planTaps[1]) << "the raft sent away is not tapped again";
    ASSERT_EQ(run.events("summary").size(), 1u);
    EXPECT_EQ(run.events("summary")[0]["result"], "won");
}
