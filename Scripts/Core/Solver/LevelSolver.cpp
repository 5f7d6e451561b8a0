// LevelSolver.cpp: settling after a tap, the table of losing states, the count bound and the order of trying rafts.
#include "Scripts/Core/Solver/LevelSolver.h"

#include "Scripts/Core/Rules.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace raftline::levels {

namespace {

using Puzzle = LevelSolver::Puzzle;
constexpr int kDocks = LevelSolver::kMaxDocks;

// A settled state. The queue position follows from the rest (every departed
// raft took its seats, every docked one its load) but is kept to save the sum.
struct State {
    std::uint64_t cluster = 0;
    std::array<std::int8_t, kDocks> raft{-1, -1, -1, -1, -1, -1};
    std::array<std::int8_t, kDocks> load{};
    int next = 0;
};

struct Key {
    std::uint64_t cluster = 0;
    std::uint64_t docks = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t z = k.cluster * 0x9E3779B97F4A7C15ULL ^ (k.docks + 0xBF58476D1CE4E5B9ULL + (k.cluster << 6));
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(z ^ (z >> 31));
    }
};

class Search {
public:
    explicit Search(const Puzzle& puzzle) : p_(puzzle) {
        const int customers = static_cast<int>(p_.customerMatches.size());
        const int colours = colourCount();
        // From each place in the queue: how many customers still to come match each
        // colour, and where the next one that does stands.
        matchingFrom_.assign(static_cast<std::size_t>(customers + 1) * static_cast<std::size_t>(colours), 0);
        nextMatch_.assign(matchingFrom_.size(), customers);
        for (int q = customers - 1; q >= 0; --q) {
            for (int c = 0; c < colours; ++c) {
                const bool match = (p_.customerMatches[static_cast<std::size_t>(q)] >> c) & 1u;
                at(matchingFrom_, q, c) = at(matchingFrom_, q + 1, c) + (match ? 1 : 0);
                at(nextMatch_, q, c) = match ? q : at(nextMatch_, q + 1, c);
            }
        }
        // Rafts that differ in nothing the rules read (colour, seats, what covers
        // them, what they cover) are interchangeable: trying one is trying both.
        const int rafts = static_cast<int>(p_.seats.size());
        twin_.assign(static_cast<std::size_t>(rafts), -1);
        for (int a = 0; a < rafts; ++a) {
            for (int b = 0; b < a && twin_[static_cast<std::size_t>(a)] < 0; ++b) {
                if (interchangeable(a, b)) twin_[static_cast<std::size_t>(a)] = twin_[static_cast<std::size_t>(b)] < 0 ? b : twin_[static_cast<std::size_t>(b)];
            }
        }
    }

    LevelSolver::Result run() {
        LevelSolver::Result result;
        State start;
        for (std::size_t r = 0; r < p_.seats.size(); ++r) start.cluster |= std::uint64_t{1} << r;
        for (std::size_t d = 0; d < p_.docked.size() && d < static_cast<std::size_t>(p_.docks); ++d) {
            const DockModel& dock = p_.docked[d];
            if (dock.raft < 0) continue;
            start.cluster &= ~(std::uint64_t{1} << dock.raft);
            start.raft[d] = static_cast<std::int8_t>(dock.raft);
            start.load[d] = static_cast<std::int8_t>(dock.load);
        }
        settle(start);
        // A raft with no seats never leaves, and a level with no raft never sees
        // the departure that reports a win.
        const bool seatless = std::any_of(p_.seats.begin(), p_.seats.end(), [](int s) { return s <= 0; });
        if (!p_.seats.empty() && !seatless && p_.docks > 0 && !hopeless(start)) result.winnable = search(start);
        result.plan.assign(plan_.rbegin(), plan_.rend());
        result.states = visited_;
        return result;
    }

private:
    int colourCount() const {
        int colours = 0;
        for (int c : p_.raftColour) colours = std::max(colours, c + 1);
        return std::max(colours, 1);
    }
    int& at(std::vector<int>& table, int q, int c) const {
        return table[static_cast<std::size_t>(q) * static_cast<std::size_t>(colourCount()) + static_cast<std::size_t>(c)];
    }
    int seats(int r) const { return p_.seats[static_cast<std::size_t>(r)]; }
    int colour(int r) const { return p_.raftColour[static_cast<std::size_t>(r)]; }

    bool interchangeable(int a, int b) const {
        if (colour(a) != colour(b) || seats(a) != seats(b)) return false;
        const std::uint64_t bitA = std::uint64_t{1} << a;
        const std::uint64_t bitB = std::uint64_t{1} << b;
        if ((p_.coveredBy[static_cast<std::size_t>(a)] & ~bitB) != (p_.coveredBy[static_cast<std::size_t>(b)] & ~bitA)) return false;
        if (p_.coveredBy[static_cast<std::size_t>(a)] & bitB || p_.coveredBy[static_cast<std::size_t>(b)] & bitA) return false;
        for (std::size_t x = 0; x < p_.coveredBy.size(); ++x) {
            if (((p_.coveredBy[x] & bitA) != 0) != ((p_.coveredBy[x] & bitB) != 0)) return false;
        }
        return true;
    }

    static Key keyOf(const State& s) {
        Key k;
        k.cluster = s.cluster;
        for (int d = 0; d < kDocks; ++d) {
            const auto slot = static_cast<std::uint64_t>((s.raft[static_cast<std::size_t>(d)] + 1) << 4 | s.load[static_cast<std::size_t>(d)]);
            k.docks |= slot << (10 * d);
        }
        return k;
    }

    // Boarding until the head matches no landed raft with a free seat; a full
    // raft leaves and frees its dock at once (settled play waits for it).
    void settle(State& s) const {
        const int customers = static_cast<int>(p_.customerMatches.size());
        while (s.next < customers) {
            const std::uint32_t head = p_.customerMatches[static_cast<std::size_t>(s.next)];
            int dock = -1;
            for (int d = 0; d < p_.docks && dock < 0; ++d) {
                const int r = s.raft[static_cast<std::size_t>(d)];
                if (r >= 0 && s.load[static_cast<std::size_t>(d)] < seats(r) && ((head >> colour(r)) & 1u)) dock = d;
            }
            if (dock < 0) return;
            ++s.next;
            const auto slot = static_cast<std::size_t>(dock);
            if (++s.load[slot] == seats(s.raft[slot])) {
                s.raft[slot] = -1;
                s.load[slot] = 0;
            }
        }
    }

    // Every raft left must fill, so each colour needs at least its free seats
    // among the customers still to come.
    bool hopeless(const State& s) {
        std::array<int, LevelSolver::kMaxColours> free{};
        for (std::size_t r = 0; r < p_.seats.size(); ++r) {
            if (s.cluster >> r & 1u) free[static_cast<std::size_t>(colour(static_cast<int>(r)))] += seats(static_cast<int>(r));
        }
        for (int d = 0; d < p_.docks; ++d) {
            const int r = s.raft[static_cast<std::size_t>(d)];
            if (r >= 0) free[static_cast<std::size_t>(colour(r))] += seats(r) - s.load[static_cast<std::size_t>(d)];
        }
        for (int c = 0; c < colourCount(); ++c) {
            if (free[static_cast<std::size_t>(c)] > at(matchingFrom_, s.next, c)) return true;
        }
        return false;
    }

    bool search(const State& s) {
        ++visited_;
        int freeDock = -1;
        bool docksEmpty = true;
        for (int d = p_.docks - 1; d >= 0; --d) {
            if (s.raft[static_cast<std::size_t>(d)] < 0) {
                freeDock = d;
            } else {
                docksEmpty = false;
            }
        }
        if (s.cluster == 0 && docksEmpty) return true;
        if (freeDock < 0 || s.cluster == 0) return false;
        const Key key = keyOf(s);
        if (losing_.count(key)) return false;

        // Rafts nothing covers any more, the colour the queue wants soonest first.
        std::array<std::pair<int, int>, LevelSolver::kMaxRafts> moves{};
        int count = 0;
        for (std::size_t r = 0; r < p_.seats.size(); ++r) {
            if (!(s.cluster >> r & 1u) || (p_.coveredBy[r] & s.cluster)) continue;
            const int twin = twin_[r];
            bool duplicate = false;
            for (int m = 0; m < count && !duplicate; ++m) {
                const int other = moves[static_cast<std::size_t>(m)].second;
                duplicate = twin >= 0 && (other == twin || twin_[static_cast<std::size_t>(other)] == twin);
            }
            if (duplicate) continue;
            moves[static_cast<std::size_t>(count++)] = {at(nextMatch_, s.next, colour(static_cast<int>(r))), static_cast<int>(r)};
        }
        std::sort(moves.begin(), moves.begin() + count);
        for (int m = 0; m < count; ++m) {
            const int r = moves[static_cast<std::size_t>(m)].second;
            State after = s;
            after.cluster &= ~(std::uint64_t{1} << r);
            after.raft[static_cast<std::size_t>(freeDock)] = static_cast<std::int8_t>(r);
            after.load[static_cast<std::size_t>(freeDock)] = 0;
            settle(after);
            if (hopeless(after)) continue;
            if (search(after)) {
                plan_.push_back(r);
                return true;
            }
        }
        losing_.insert(key);
        return false;
    }

    const Puzzle& p_;
    std::vector<int> matchingFrom_;
    std::vector<int> nextMatch_;
    std::vector<int> twin_;
    std::unordered_set<Key, KeyHash> losing_;
    std::vector<int> plan_;  // filled backwards as the winning path unwinds
    std::size_t visited_ = 0;
};

}  // namespace

LevelSolver::Puzzle LevelSolver::puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue) {
    Puzzle puzzle;
    puzzle.docks = model.docks;
    std::vector<engine::Color> colours;
    for (const RaftModel& raft : model.rafts) {
        auto it = std::find(colours.begin(), colours.end(), raft.colour);
        if (it == colours.end()) it = colours.insert(colours.end(), raft.colour);
        puzzle.raftColour.push_back(static_cast<int>(it - colours.begin()));
        puzzle.seats.push_back(raft.seats);
        puzzle.coveredBy.push_back(raft.coveredBy);
    }
    puzzle.docked = model.docked;
    for (const engine::Color& customer : queue) {
        std::uint32_t matches = 0;
        for (std::size_t c = 0; c < colours.size() && c < kMaxColours; ++c) {
            if (rules::coloursMatch(customer, colours[c])) matches |= std::uint32_t{1} << c;
        }
        puzzle.customerMatches.push_back(matches);
    }
    return puzzle;
}

LevelSolver::Result LevelSolver::solve(const Puzzle& puzzle) {
    Result result;
    int colours = 0;
    for (int c : puzzle.raftColour) colours = std::max(colours, c + 1);
    const bool seatsFit = std::all_of(puzzle.seats.begin(), puzzle.seats.end(), [](int s) { return s <= kMaxSeats; });
    const int rafts = static_cast<int>(puzzle.seats.size());
    const bool dockedFits = std::all_of(puzzle.docked.begin(), puzzle.docked.end(), [&](const DockModel& d) {
        return d.raft < rafts && (d.raft < 0 || (d.load >= 0 && d.load < puzzle.seats[static_cast<std::size_t>(d.raft)]));
    });
    if (!dockedFits) {
        result.unsupported = "a dock holds a raft the level does not list, or a load that is not below its seats";
        return result;
    }
    if (puzzle.seats.size() > static_cast<std::size_t>(kMaxRafts) || puzzle.docks > kMaxDocks || !seatsFit || colours > kMaxColours) {
        result.unsupported = "the level has more rafts, docks, seats per raft or raft colours than the checker packs (" +
                             std::to_string(kMaxRafts) + ", " + std::to_string(kMaxDocks) + ", " + std::to_string(kMaxSeats) +
                             ", " + std::to_string(kMaxColours) + ")";
        return result;
    }
    return Search(puzzle).run();
}

}  // namespace raftline::levels
