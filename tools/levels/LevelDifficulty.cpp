// LevelDifficulty.cpp: one pass over the settled states, each state's figures from those of the states its taps lead to.
#include "tools/levels/LevelDifficulty.h"

namespace raftline::levels {

// Most levels meet a few thousand settled states per queue.
constexpr std::size_t kStatesReserved = 4096;

LevelDifficulty::LevelDifficulty(const SettledPlay::Puzzle& puzzle) : play_(puzzle) { known_.reserve(kStatesReserved); }

LevelDifficulty::Node LevelDifficulty::at(const SettledPlay::State& s) {
    const SettledPlay::Key key = SettledPlay::keyOf(s);
    if (const auto found = known_.find(key); found != known_.end()) return found->second;
    const SettledPlay::Outcome outcome = play_.outcome(s);
    if (outcome == SettledPlay::Outcome::Won) return {1.0, 0.0, true, false};
    // A state where some colour has more free seats than customers to come loses
    // whatever follows: every order from it is a loss.
    if (outcome == SettledPlay::Outcome::Lost || play_.hopeless(s)) {
        const Node lost{0.0, 0.0, false, true};
        known_.emplace(key, lost);
        return lost;
    }

    // Alike rafts lead to states that differ only in which of them left: one
    // stands for all, weighted by how many there are.
    const SettledPlay::Moves moves = play_.moves(s);
    double chance = 0.0;
    double critical = 0.0;
    int winningTaps = 0;
    bool someTapLoses = false;
    bool canBeLost = false;
    for (int m = 0; m < moves.count; ++m) {
        const int alike = moves.alike[static_cast<std::size_t>(m)];
        const Node next = at(play_.tap(s, moves.raft[static_cast<std::size_t>(m)]));
        chance += alike * next.randomWin;
        canBeLost = canBeLost || next.canBeLost;
        if (next.winnable) {
            winningTaps += alike;
            critical += alike * next.expectedCritical;
        } else {
            someTapLoses = true;
        }
    }
    Node node;
    node.randomWin = chance / moves.taps;
    node.winnable = winningTaps > 0;
    node.canBeLost = canBeLost;
    node.expectedCritical = node.winnable ? (someTapLoses ? 1.0 : 0.0) + critical / winningTaps : 0.0;
    known_.emplace(key, node);
    return node;
}

LevelDifficulty::Figures LevelDifficulty::figures() {
    Figures f;
    const SettledPlay::State start = play_.start();
    const Node node = at(start);
    f.winnable = node.winnable;
    f.randomWin = node.randomWin;
    f.expectedCritical = node.expectedCritical;
    f.canBeLost = node.canBeLost;
    if (play_.outcome(start) == SettledPlay::Outcome::Open) {
        const SettledPlay::Moves moves = play_.moves(start);
        f.firstMoves = moves.taps;
        for (int m = 0; m < moves.count; ++m) {
            const auto move = static_cast<std::size_t>(m);
            if (at(play_.tap(start, moves.raft[move])).winnable) f.winningFirstMoves += moves.alike[move];
        }
    }
    f.states = known_.size();
    return f;
}

}  // namespace raftline::levels
