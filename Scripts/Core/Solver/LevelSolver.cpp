// LevelSolver.cpp: the search, its table of losing states and the order of trying rafts.
#include "Scripts/Core/Solver/LevelSolver.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

namespace raftline::levels {

namespace {

class Search {
public:
    explicit Search(const SettledPlay::Puzzle& puzzle) : play_(puzzle) {}

    LevelSolver::Result run() {
        LevelSolver::Result result;
        const SettledPlay::State start = play_.start();
        // A raft with no seats never leaves, and a level with no raft never sees
        // the departure that reports a win.
        const auto& seats = play_.puzzle().seats;
        const bool seatless = std::any_of(seats.begin(), seats.end(), [](int s) { return s <= 0; });
        if (!seats.empty() && !seatless && play_.puzzle().docks > 0 && !play_.hopeless(start)) result.winnable = search(start);
        result.plan.assign(plan_.rbegin(), plan_.rend());
        result.states = visited_;
        return result;
    }

private:
    bool search(const SettledPlay::State& s) {
        ++visited_;
        switch (play_.outcome(s)) {
            case SettledPlay::Outcome::Won: return true;
            case SettledPlay::Outcome::Lost: return false;
            case SettledPlay::Outcome::Open: break;
        }
        const SettledPlay::Key key = SettledPlay::keyOf(s);
        if (losing_.count(key)) return false;

        // The rafts a player may tap, the colour the queue wants soonest first.
        const SettledPlay::Moves moves = play_.moves(s);
        std::array<std::pair<int, int>, SettledPlay::kMaxRafts> order{};
        for (int m = 0; m < moves.count; ++m) {
            const int r = moves.raft[static_cast<std::size_t>(m)];
            order[static_cast<std::size_t>(m)] = {play_.nextMatchFor(s, play_.puzzle().raftColor[static_cast<std::size_t>(r)]),
                                                  r};
        }
        std::sort(order.begin(), order.begin() + moves.count);
        for (int m = 0; m < moves.count; ++m) {
            const int r = order[static_cast<std::size_t>(m)].second;
            const SettledPlay::State after = play_.tap(s, r);
            if (play_.hopeless(after)) continue;
            if (search(after)) {
                plan_.push_back(r);
                return true;
            }
        }
        losing_.insert(key);
        return false;
    }

    SettledPlay play_;
    std::unordered_set<SettledPlay::Key, SettledPlay::KeyHash> losing_;
    std::vector<int> plan_;  // filled backwards as the winning path unwinds
    std::size_t visited_ = 0;
};

}  // namespace

LevelSolver::Result LevelSolver::solve(const Puzzle& puzzle) {
    Result result;
    result.unsupported = SettledPlay::unsupported(puzzle);
    if (!result.unsupported.empty()) return result;
    return Search(puzzle).run();
}

}  // namespace raftline::levels
