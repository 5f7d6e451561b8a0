// SettledPlayTest.cpp: the model of settled play on small levels, a piece's facts read into it, and the real game played against it tap by tap over levels 1 to 200.
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Play/RaftFacts.h"
#include "Scripts/Core/Play/SettledPlay.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/TapPoint.h"
#include "app/common/Options.h"
#include "engine/core/Component.h"
#include "engine/core/EventHub.h"
#include "engine/core/GameObject.h"
#include "engine/world/RunningWorld.h"
#include "tests/support/Dice.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using raftline::levels::SettledPlay;
using Puzzle = SettledPlay::Puzzle;

// Customers who board colour c alone.
constexpr std::uint32_t boards(int c) { return std::uint32_t{1} << c; }

}  // namespace

TEST(SettledPlay, ATapDocksTheRaftAndTheHeadBoardsUntilNobodyCan) {
    // Two docks; raft 0 (colour 0, 2 seats) lies over raft 1 (colour 1, 1 seat).
    const Puzzle puzzle{2, {0, 1}, {2, 1}, {0, 0b01}, {boards(1), boards(0), boards(0)}, {}};
    const SettledPlay play(puzzle);
    SettledPlay::State s = play.start();
    EXPECT_TRUE(play.tappable(s, 0));
    EXPECT_FALSE(play.tappable(s, 1)) << "raft 0 lies over it";
    EXPECT_EQ(play.outcome(s), SettledPlay::Outcome::Open);

    s = play.tap(s, 0);  // the head wants colour 1: nobody boards raft 0
    EXPECT_EQ(s.raft[0], 0);
    EXPECT_EQ(s.load[0], 0);
    EXPECT_EQ(s.next, 0);
    EXPECT_TRUE(play.tappable(s, 1)) << "what lay over it has gone";

    s = play.tap(s, 1);  // the head boards raft 1, which fills and leaves; then both others fill raft 0
    EXPECT_EQ(s.next, 3);
    EXPECT_EQ(s.raft[0], -1);
    EXPECT_EQ(s.raft[1], -1);
    EXPECT_EQ(play.outcome(s), SettledPlay::Outcome::Won);
}

TEST(SettledPlay, EveryDockWaitingInVainIsALossAndAFreeDockIsNot) {
    // One dock, two rafts side by side; the head wants the raft not yet docked.
    const Puzzle puzzle{1, {0, 1}, {1, 1}, {0, 0}, {boards(1), boards(0)}, {}};
    const SettledPlay play(puzzle);
    const SettledPlay::State start = play.start();
    EXPECT_EQ(play.outcome(play.tap(start, 0)), SettledPlay::Outcome::Lost)
        << "its one dock waits for a customer who never comes first";
    const SettledPlay::State right = play.tap(start, 1);
    EXPECT_EQ(play.outcome(right), SettledPlay::Outcome::Open);
    EXPECT_EQ(play.outcome(play.tap(right, 0)), SettledPlay::Outcome::Won);
    EXPECT_TRUE(play.lostNow(play.tap(start, 0))) << "the game ends it this very frame";
    EXPECT_FALSE(play.lostNow(right));

    // A raft left waiting for a customer the queue never brings, beside a free
    // dock: no tap is left, so the level cannot go on, but the game, with a
    // dock free, does not call it lost.
    const Puzzle shortQueue{2, {0}, {2}, {0}, {boards(0)}, {}};
    const SettledPlay stranded(shortQueue);
    const SettledPlay::State waiting = stranded.tap(stranded.start(), 0);
    EXPECT_EQ(stranded.outcome(waiting), SettledPlay::Outcome::Lost);
    EXPECT_FALSE(stranded.lostNow(waiting));
}

TEST(SettledPlay, PlayInProgressStartsWhereItStandsAndBoardsWhoCanBoardAtOnce) {
    // A raft of colour 0 already docked with one of its two seats taken; the head matches it.
    const Puzzle puzzle{2, {0, 1}, {2, 1}, {0, 0}, {boards(0), boards(1)}, {{0, 1}, {-1, 0}}};
    const SettledPlay play(puzzle);
    const SettledPlay::State s = play.start();
    EXPECT_EQ(s.cluster, 0b10u) << "the docked raft is out of the cluster";
    EXPECT_EQ(s.next, 1);
    EXPECT_EQ(s.raft[0], -1) << "its last seat taken, it has sailed";
    EXPECT_EQ(SettledPlay::unsupported(puzzle), "");
    const Puzzle overfull{2, {0}, {2}, {0}, {boards(0)}, {{0, 2}}};
    EXPECT_NE(SettledPlay::unsupported(overfull), "") << "a dock's load must be below its raft's seats";
}

namespace {

// A piece of a test's own that makes its raft wait for another, as a new piece
// of the game would state it to the model.
class WaitsFor final : public engine::Component, public raftline::levels::RaftFacts {
public:
    const engine::GameObject* key = nullptr;
    void describe(raftline::levels::RaftModel& raft, const IndexOf& indexOf) const override {
        raft.coveredBy |= std::uint64_t{1} << indexOf(*key);
    }
};

}  // namespace

// What a raft's piece states about the rafts it waits for is kept beside the
// covers the reader finds, whether it reads the level as taps open (casting
// the covers again) or as it stands.
TEST(LevelReader, AWaitAPieceStatesIsKeptBesideTheCoversFound) {
    testing_support::GameRun run(2);
    engine::World& world = run.world();
    run.untilLevelLoaded();
    const auto placed = raftline::levels::placedRotations(world);
    ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(world); }, 30.0));
    engine::GameObject& cluster = *raftline::levelComponent<raftline::DockManager>(world)->raftParentObject;
    int covered = -1;
    for (int i = 0; i < cluster.childCount() && covered < 0; ++i) {
        if (!cluster.child(i)->getComponent<raftline::Raft>()->isEnabledToBeSelected()) covered = i;
    }
    ASSERT_GE(covered, 0) << "level 2 has a covered raft";
    raftline::levels::LevelModel before;
    std::string error;
    ASSERT_TRUE(raftline::levels::readLevelModel(world, 2, "", placed, before, error)) << error;
    const std::uint64_t cast = before.rafts[static_cast<std::size_t>(covered)].coveredBy;
    ASSERT_NE(cast, 0u);
    int key = 0;
    while (key == covered || ((cast >> key) & 1u)) ++key;
    ASSERT_LT(key, cluster.childCount());
    cluster.child(covered)->addComponent<WaitsFor>().key = cluster.child(key);
    const std::uint64_t both = cast | std::uint64_t{1} << key;

    raftline::levels::LevelModel model;
    ASSERT_TRUE(raftline::levels::readLevelModel(world, 2, "", placed, model, error)) << error;
    EXPECT_EQ(model.rafts[static_cast<std::size_t>(covered)].coveredBy, both);
    raftline::levels::LiveLevel live;
    ASSERT_TRUE(raftline::levels::readLiveLevel(world, live, error)) << error;
    EXPECT_EQ(live.model.rafts[static_cast<std::size_t>(covered)].coveredBy, both);
}

namespace {

// The real game, level by level, tapped at random where a finger can reach
// once play has settled; after every tap, once play has settled again, the
// game must stand exactly where the model's tap() says: the same rafts in the
// cluster, the same ones tappable, every dock's raft and load, the customers
// still queued; and the level must end as the model's outcome says.
void playAgainstTheModel(std::int32_t level, unsigned seed) {
    SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
    raftline::Options options;
    options.seed = static_cast<std::uint64_t>(level);  // the shuffle of the queue
    testing_support::GameRun run(level, options);
    std::optional<bool> won;
    engine::EventSubscriptions subscriptions(run.world().events());
    subscriptions.add<raftline::LevelFinished>([&won](const raftline::LevelFinished& e) { won = e.won; });
    engine::World& world = run.world();
    run.untilLevelLoaded();
    ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(world); }, 30.0)) << "play never settled";

    raftline::levels::LiveLevel live;
    std::string error;
    ASSERT_TRUE(raftline::levels::readLiveLevel(world, live, error)) << error;
    const SettledPlay::Puzzle puzzle = SettledPlay::puzzleFor(live.model, live.queue);
    ASSERT_EQ(SettledPlay::unsupported(puzzle), "");
    const SettledPlay play(puzzle);
    SettledPlay::State expected = play.start();
    testing_support::Dice dice(seed + static_cast<unsigned>(level));
    for (int taps = 0; play.outcome(expected) == SettledPlay::Outcome::Open; ++taps) {
        const std::string apart = raftline::levels::disagreement(world, play, expected, live.rafts);
        ASSERT_EQ(apart, "") << "after " << taps << " taps";
        std::vector<std::pair<int, engine::Vec2>> reachable;
        for (int r = 0; r < play.rafts(); ++r) {
            const auto* raft = live.rafts[static_cast<std::size_t>(r)]->getComponent<raftline::Raft>();
            if (!play.tappable(expected, r)) continue;
            if (auto point = raftline::tapPointOn(world, *raft)) reachable.push_back({r, *point});
        }
        ASSERT_FALSE(reachable.empty()) << "no tappable raft is in a finger's reach after " << taps << " taps";
        const auto& [raft, point] = reachable[static_cast<std::size_t>(dice.below(static_cast<int>(reachable.size())))];
        expected = play.tap(expected, raft);
        run.tapAt(point);
        run.runUntil([&] { return won.has_value() || raftline::levelSettled(world); }, 30.0);
        if (won) break;
    }
    if (!won) run.runUntil([&] { return won.has_value(); }, 30.0);
    ASSERT_TRUE(won.has_value()) << "the level never ended, where the model has it end";
    EXPECT_EQ(*won, play.outcome(expected) == SettledPlay::Outcome::Won)
        << "the game's result and the model's differ: " << raftline::levels::disagreement(world, play, expected, live.rafts);
}

struct Band {
    std::int32_t first, last;
};

void PrintTo(const Band& band, std::ostream* out) { *out << "levels " << band.first << " to " << band.last; }

class SettledPlayAgreement : public ::testing::TestWithParam<Band> {};

std::string nameOf(const ::testing::TestParamInfo<Band>& info) {
    return "Levels" + std::to_string(info.param.first) + "To" + std::to_string(info.param.last);
}

}  // namespace

// RAFTLINE_SEED replays another choice of taps.
TEST_P(SettledPlayAgreement, EveryTapLeavesTheGameWhereTheModelSays) {
    const char* fixed = std::getenv("RAFTLINE_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : 29u;
    std::printf("seed %u\n", seed);
    for (std::int32_t level = GetParam().first; level <= GetParam().last && !HasFatalFailure(); ++level) {
        playAgainstTheModel(level, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SettledPlayAgreement,
                         ::testing::Values(Band{1, 25}, Band{26, 50}, Band{51, 75}, Band{76, 100}, Band{101, 125}, Band{126, 150},
                                           Band{151, 175}, Band{176, 200}),
                         nameOf);
