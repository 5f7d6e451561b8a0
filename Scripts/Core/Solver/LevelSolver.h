// LevelSolver.h: an exhaustive search for a winning order of taps under settled play.
#pragma once

#include "Scripts/Core/Solver/LevelModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace raftline::levels {

// Settled play: the player taps only when nothing moves. The tapped raft takes
// the first free dock in fill order; then, as long as the head customer matches a
// landed raft with a free seat, the head boards the first such raft in fill
// order; a raft whose last seat is taken leaves and frees its dock. The level is
// won when the cluster and every dock are empty, and lost when every dock holds a
// raft that the head does not match (or the queue has run out).
//
// The search is a depth-first walk over settled states with a table of states
// already shown to lose, so it is exact: "unwinnable" means no order of taps wins.
class LevelSolver {
public:
    // The level reduced to small numbers: raft colours as indices into the
    // distinct raft colours, and for each customer the set of those it matches.
    struct Puzzle {
        int docks = 0;
        std::vector<int> raftColour;
        std::vector<int> seats;
        std::vector<std::uint64_t> coveredBy;
        std::vector<std::uint32_t> customerMatches;  // bit c: this customer may board a raft of colour c
        // Where play stands, when it has begun: each dock's raft and load (none:
        // every raft in the cluster, every dock free). A docked raft is out of the cluster.
        std::vector<DockModel> docked;
    };

    struct Result {
        bool winnable = false;
        std::vector<int> plan;       // raft indices in tap order, when winnable
        std::size_t states = 0;      // settled states visited
        std::string unsupported;     // set when the level is beyond the solver's limits
    };

    // The queue from its head as it stands; with a model read in play, the
    // customers already seated are not in it.
    static Puzzle puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue);
    static Result solve(const Puzzle& puzzle);

    // Limits of the packed state: rafts per level, docks, seats per raft, raft colours.
    static constexpr int kMaxRafts = 63;
    static constexpr int kMaxDocks = 6;
    static constexpr int kMaxSeats = 15;
    static constexpr int kMaxColours = 32;
};

}  // namespace raftline::levels
