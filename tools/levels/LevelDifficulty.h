// LevelDifficulty.h: exact difficulty measures of one level and queue under settled play: how a random tapper fares, and how many choices can lose.
#pragma once

#include "Scripts/Core/Play/SettledPlay.h"

#include <cstddef>
#include <memory_resource>
#include <unordered_map>
#include <vector>

namespace raftline::levels {

// Every settled state the level can reach is met once (a table keeps what each
// one gives), so the figures are exact, not sampled:
// - random-tap win share: the chance that a player who taps one of the rafts he
//   may tap, each as likely as the others, wins;
// - first moves: the rafts he may tap at the start, and how many of them still
//   leave a win open;
// - E[crit]: for a player who picks, each as likely, among the taps that still
//   leave a win open, the expected number of choices he meets where some tap
//   would lose (the choices that ask for thought);
// - whether any order of taps loses at all.
class LevelDifficulty {
public:
    struct Figures {
        bool winnable = false;
        double randomWin = 0.0;
        int firstMoves = 0;
        int winningFirstMoves = 0;
        double expectedCritical = 0.0;
        bool canBeLost = false;
        std::size_t states = 0;  // settled states met
    };

    // What one state gives: the random tapper's chance from here, whether some
    // order still wins, whether some order loses, and the critical choices still
    // to come for a player who keeps to winning taps.
    struct Node {
        double randomWin = 0.0;
        double expectedCritical = 0.0;
        bool winnable = false;
        bool canBeLost = false;
    };

    // The puzzle must fit the packed state (SettledPlay::unsupported is empty)
    // and outlive this object.
    explicit LevelDifficulty(const SettledPlay::Puzzle& puzzle);

    Figures figures();
    // A state's node, reached or not before.
    Node at(const SettledPlay::State& s);
    const SettledPlay& play() const { return play_; }

    static Figures measure(const SettledPlay::Puzzle& puzzle) { return LevelDifficulty(puzzle).figures(); }

private:
    SettledPlay play_;
    // The table's entries live as long as the table and go together, so they
    // come from one growing buffer rather than one allocation each.
    std::pmr::monotonic_buffer_resource memory_;
    std::pmr::unordered_map<SettledPlay::Key, Node, SettledPlay::KeyHash> known_{&memory_};
};

}  // namespace raftline::levels
