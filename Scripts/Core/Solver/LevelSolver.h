// LevelSolver.h: an exhaustive search for a winning order of taps under settled play.
#pragma once

#include "Scripts/Core/Play/SettledPlay.h"

#include <cstddef>
#include <string>
#include <vector>

namespace raftline::levels {

// A depth-first walk over the settled states of SettledPlay (the one model of
// the rules: what a tap does is its tap()), with a table of states already shown
// to lose, so it is exact: "unwinnable" means no order of taps wins. Rafts
// that differ in nothing the rules read are tried once, a state is dropped when
// some colour has more free seats than customers still to come, and the raft
// whose colour the queue wants soonest is tried first.
class LevelSolver {
public:
    using Puzzle = SettledPlay::Puzzle;

    struct Result {
        bool winnable = false;
        std::vector<int> plan;    // raft indices in tap order, when winnable
        std::size_t states = 0;   // settled states visited
        std::string unsupported;  // set when the level is beyond the solver's limits
    };

    // The queue from its head as it stands; with a model read in play, the
    // customers already seated are not in it.
    static Puzzle puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue) {
        return SettledPlay::puzzleFor(model, queue);
    }
    static Result solve(const Puzzle& puzzle);

    // The model's limits, which the solver holds to.
    static constexpr int kMaxRafts = SettledPlay::kMaxRafts;
    static constexpr int kMaxDocks = SettledPlay::kMaxDocks;
    static constexpr int kMaxSeats = SettledPlay::kMaxSeats;
    static constexpr int kMaxColors = SettledPlay::kMaxColors;
};

}  // namespace raftline::levels
