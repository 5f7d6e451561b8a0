// LevelDifficultyTest.cpp: the exact difficulty figures against a plain walk over every tap order, and the spreads over shuffles.
#include "Scripts/Core/Play/SettledPlay.h"
#include "tools/levels/LevelCheck.h"
#include "tools/levels/LevelDifficulty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using raftline::levels::LevelDifficulty;
using raftline::levels::SettledPlay;

namespace {

// Every order of taps, one by one, each tap as likely as the others: no table,
// no alike rafts taken together, no early stop on a state that cannot be won.
LevelDifficulty::Node walkEveryOrder(const SettledPlay& play, const SettledPlay::State& s) {
    const SettledPlay::Outcome outcome = play.outcome(s);
    if (outcome == SettledPlay::Outcome::Won) return {1.0, 0.0, true, false};
    if (outcome == SettledPlay::Outcome::Lost) return {0.0, 0.0, false, true};
    std::vector<LevelDifficulty::Node> next;
    for (int r = 0; r < static_cast<int>(play.puzzle().seats.size()); ++r) {
        if (play.tappable(s, r)) next.push_back(walkEveryOrder(play, play.tap(s, r)));
    }
    LevelDifficulty::Node node;
    int winning = 0;
    double critical = 0.0;
    for (const LevelDifficulty::Node& n : next) {
        node.randomWin += n.randomWin / static_cast<double>(next.size());
        node.canBeLost = node.canBeLost || n.canBeLost;
        if (n.winnable) {
            ++winning;
            critical += n.expectedCritical;
        }
    }
    node.winnable = winning > 0;
    if (node.winnable) node.expectedCritical = (winning < static_cast<int>(next.size()) ? 1.0 : 0.0) + critical / winning;
    return node;
}

// A small level of rafts that may lie on later rafts, alike rafts among them,
// and a queue that brings exactly their seats in a random order.
SettledPlay::Puzzle randomPuzzle(std::mt19937& random) {
    SettledPlay::Puzzle p;
    const int rafts = std::uniform_int_distribution<int>(3, 7)(random);
    const int colors = std::uniform_int_distribution<int>(1, 3)(random);
    p.docks = std::uniform_int_distribution<int>(1, 3)(random);
    std::vector<int> seats;
    for (int r = 0; r < rafts; ++r) {
        p.raftColor.push_back(std::uniform_int_distribution<int>(0, colors - 1)(random));
        p.seats.push_back(std::uniform_int_distribution<int>(1, 3)(random));
        std::uint64_t covered = 0;
        for (int above = r + 1; above < rafts; ++above) {
            if (std::uniform_int_distribution<int>(0, 3)(random) == 0) covered |= std::uint64_t{1} << above;
        }
        p.coveredBy.push_back(covered);
        for (int s = 0; s < p.seats.back(); ++s) seats.push_back(p.raftColor.back());
    }
    std::shuffle(seats.begin(), seats.end(), random);
    for (int c : seats) p.customerMatches.push_back(std::uint32_t{1} << c);
    return p;
}

}  // namespace

// The figures come from one pass with a table of states, alike rafts taken once
// with their weight, and states that cannot be won cut short; a plain walk over
// every order must give the same, on levels small enough to walk.
TEST(LevelDifficulty, FiguresEqualAPlainWalkOverEveryTapOrder) {
    std::mt19937 random(20240528);
    int someLoss = 0, someWin = 0, mixed = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE("puzzle " + std::to_string(i));
        const SettledPlay::Puzzle puzzle = randomPuzzle(random);
        const SettledPlay play(puzzle);
        const LevelDifficulty::Node expected = walkEveryOrder(play, play.start());
        const LevelDifficulty::Figures figures = LevelDifficulty::measure(puzzle);
        EXPECT_NEAR(figures.randomWin, expected.randomWin, 1e-12);
        EXPECT_EQ(figures.winnable, expected.winnable);
        EXPECT_EQ(figures.canBeLost, expected.canBeLost);
        EXPECT_NEAR(figures.expectedCritical, expected.expectedCritical, 1e-9);
        int firstMoves = 0, winningFirst = 0;
        for (int r = 0; r < static_cast<int>(puzzle.seats.size()); ++r) {
            if (!play.tappable(play.start(), r)) continue;
            ++firstMoves;
            winningFirst += walkEveryOrder(play, play.tap(play.start(), r)).winnable ? 1 : 0;
        }
        EXPECT_EQ(figures.firstMoves, firstMoves);
        EXPECT_EQ(figures.winningFirstMoves, winningFirst);
        someLoss += expected.canBeLost ? 1 : 0;
        someWin += expected.winnable ? 1 : 0;
        mixed += expected.randomWin > 0.0 && expected.randomWin < 1.0 ? 1 : 0;
    }
    // The cases must hold wins, losses and the levels in between.
    EXPECT_GT(someLoss, 50);
    EXPECT_GT(someWin, 50);
    EXPECT_GT(mixed, 50);
}

// Hand-worked: one dock, two rafts under a third. The top raft goes first (it is
// all there is to tap); of the two below, the one the queue wants next wins,
// the other loses: a random tapper wins half the time, and a player who keeps to
// winning taps meets that one choice.
TEST(LevelDifficulty, OneChoiceOfTwoUnderACoverGivesHalfAndOneCriticalChoice) {
    SettledPlay::Puzzle p;
    p.docks = 1;
    p.raftColor = {0, 1, 2};
    p.seats = {2, 2, 3};
    p.coveredBy = {0b100, 0b100, 0};
    for (int c : {2, 2, 2, 1, 1, 0, 0}) p.customerMatches.push_back(std::uint32_t{1} << c);
    const LevelDifficulty::Figures f = LevelDifficulty::measure(p);
    EXPECT_TRUE(f.winnable);
    EXPECT_DOUBLE_EQ(f.randomWin, 0.5);
    EXPECT_DOUBLE_EQ(f.expectedCritical, 1.0);
    EXPECT_EQ(f.firstMoves, 1);
    EXPECT_EQ(f.winningFirstMoves, 1);
    EXPECT_TRUE(f.canBeLost);
}

TEST(LevelDifficulty, SpreadsAreTheTenthPercentileMedianAndNinetiethBetweenShuffles) {
    struct Case {
        std::vector<double> values;
        double p10, median, p90;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0, 0.0},
        {{0.25}, 0.25, 0.25, 0.25},
        {{4, 1, 3, 2}, 1.3, 2.5, 3.7},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.9, 5.5, 9.1},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 0.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const raftline::levels::Spread s = raftline::levels::spreadOf(c.values);
        EXPECT_NEAR(s.p10, c.p10, 1e-12);
        EXPECT_NEAR(s.median, c.median, 1e-12);
        EXPECT_NEAR(s.p90, c.p90, 1e-12);
    }
}
