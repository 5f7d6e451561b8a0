// SettledPlay.cpp: the tables read from the queue, interchangeable rafts, docking, settling, the outcome and the count bound.
#include "Scripts/Core/Play/SettledPlay.h"

#include "Scripts/Core/Rules.h"

#include <algorithm>
#include <span>
#include <string>

namespace raftline::levels {

namespace {

using DockViews = std::array<rules::DockView, SettledPlay::kMaxDocks>;

// The docks as the rules read them in a settled state, where every docked raft
// has landed; `head` is the head customer's matches, none past the queue's end.
std::span<const rules::DockView> dockViews(const SettledPlay::Puzzle& p, const SettledPlay::State& s, std::uint32_t head,
                                           DockViews& views) {
    // The result is a view into the caller's `views`, so it holds only while that array lives and
    // until the next call refills it.
    for (int d = 0; d < p.docks; ++d) {
        const auto slot = static_cast<std::size_t>(d);
        const int r = s.raft[slot];
        // The caller may pass the same array again, as settle does on each pass, so a slot is
        // cleared before a free dock is skipped; otherwise it would still show a raft that has
        // left.
        views[slot] = {};
        if (r < 0) continue;
        const auto raft = static_cast<std::size_t>(r);
        views[slot].holdsRaft = true;
        views[slot].raftHasSpace = rules::hasSpace(true, s.load[slot], p.seats[raft]);
        // `head` has one bit per raft colour: with head 0b101, rafts of colours 0 and 2 are
        // boarded and one of colour 1 is not. A head of 0 boards nothing.
        views[slot].headBoards = (head >> p.raftColor[raft]) & 1u;
    }
    return {views.data(), static_cast<std::size_t>(p.docks)};
}

}  // namespace

// Mixes both words of the key with wrapping unsigned arithmetic. The right shifts fold high bits
// into low ones, so keys that differ only high up, in a late dock or raft, still spread over a
// table's buckets.
std::size_t SettledPlay::KeyHash::operator()(const Key& k) const {
    std::uint64_t z = k.cluster * 0x9E3779B97F4A7C15ULL ^ (k.docks + 0xBF58476D1CE4E5B9ULL + (k.cluster << 6));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(z ^ (z >> 31));
}

// Fills two tables with a row per queue place and a column per colour, plus one last row for the
// end of the queue, holding 0 matches and the queue's length. Lookups with `next` equal to
// customers() therefore stay in range.
SettledPlay::SettledPlay(const Puzzle& puzzle) : p_(puzzle) {
    for (int c : p_.raftColor) colors_ = std::max(colors_, c + 1);
    const int queue = customers();
    matchingFrom_.assign(static_cast<std::size_t>(queue + 1) * static_cast<std::size_t>(colors_), 0);
    nextMatch_.assign(matchingFrom_.size(), queue);
    const auto cell = [this](int q, int c) {
        return static_cast<std::size_t>(q) * static_cast<std::size_t>(colors_) + static_cast<std::size_t>(c);
    };
    // Runs from the tail because each row builds on the one after it. If customers match colours
    // 0, 1, 0 in turn, colour 0's counts read 2, 1, 1, 0 and its next places 0, 2, 2, 3.
    for (int q = queue - 1; q >= 0; --q) {
        for (int c = 0; c < colors_; ++c) {
            const bool match = (p_.customerMatches[static_cast<std::size_t>(q)] >> c) & 1u;
            matchingFrom_[cell(q, c)] = matchingFrom_[cell(q + 1, c)] + (match ? 1 : 0);
            nextMatch_[cell(q, c)] = match ? q : nextMatch_[cell(q + 1, c)];
        }
    }
    // Rafts that differ in nothing the rules read (colour, seats, what covers
    // them, what they cover) are interchangeable: trying one is trying both.
    twin_.assign(static_cast<std::size_t>(rafts()), -1);
    // Each twin entry names the lowest raft of its set, never a chain: if rafts 0, 2 and 5 are
    // alike, entries 2 and 5 both hold 0 and entry 0 stays -1. moves relies on this to recognise a
    // set by one number.
    for (int a = 0; a < rafts(); ++a) {
        for (int b = 0; b < a && twin_[static_cast<std::size_t>(a)] < 0; ++b) {
            if (interchangeable(a, b))
                twin_[static_cast<std::size_t>(a)] = twin_[static_cast<std::size_t>(b)] < 0 ? b
                                                                                            : twin_[static_cast<std::size_t>(b)];
        }
    }
}

std::string SettledPlay::unsupported(const Puzzle& puzzle) {
    int colors = 0;
    for (int c : puzzle.raftColor) colors = std::max(colors, c + 1);
    const bool seatsFit = std::all_of(puzzle.seats.begin(), puzzle.seats.end(), [](int s) { return s <= kMaxSeats; });
    if (puzzle.seats.size() > static_cast<std::size_t>(kMaxRafts) || puzzle.docks > kMaxDocks || !seatsFit ||
        colors > kMaxColors) {
        return "the level has more rafts, docks, seats per raft or raft colours than the checker packs (" +
               std::to_string(kMaxRafts) + ", " + std::to_string(kMaxDocks) + ", " + std::to_string(kMaxSeats) + ", " +
               std::to_string(kMaxColors) + ")";
    }
    const int rafts = static_cast<int>(puzzle.seats.size());
    // A negative raft marks a free dock, and its load is not looked at. A load equal to the seats
    // is refused because settle sends a raft away only just after a boarding, so one that started
    // full would never leave: with 4 seats, loads 0 to 3 pass.
    const bool dockedFits = std::all_of(puzzle.docked.begin(), puzzle.docked.end(), [&](const DockModel& d) {
        return d.raft < rafts && (d.raft < 0 || (d.load >= 0 && d.load < puzzle.seats[static_cast<std::size_t>(d.raft)]));
    });
    if (!dockedFits) return "a dock holds a raft the level does not list, or a load that is not below its seats";
    return {};
}

SettledPlay::Puzzle SettledPlay::puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue) {
    Puzzle puzzle;
    puzzle.docks = model.docks;
    std::vector<engine::Color> colors;
    for (const RaftModel& raft : model.rafts) {
        // Colour indices follow first appearance: rafts red, blue, red become 0, 1, 0. Rafts share
        // an index only when their stored colours compare equal, while customers are compared
        // through the rules' colorsMatch and may set several bits.
        auto it = std::find(colors.begin(), colors.end(), raft.color);
        if (it == colors.end()) it = colors.insert(colors.end(), raft.color);
        puzzle.raftColor.push_back(static_cast<int>(it - colors.begin()));
        puzzle.seats.push_back(raft.seats);
        puzzle.coveredBy.push_back(raft.coveredBy);
    }
    puzzle.docked = model.docked;
    for (const engine::Color& customer : queue) {
        std::uint32_t matches = 0;
        // Stopping at kMaxColors keeps the shift within the 32 bits of the mask; a puzzle with
        // more colours is reported by `unsupported`.
        for (std::size_t c = 0; c < colors.size() && c < kMaxColors; ++c) {
            if (rules::colorsMatch(customer, colors[c])) matches |= std::uint32_t{1} << c;
        }
        puzzle.customerMatches.push_back(matches);
    }
    return puzzle;
}

bool SettledPlay::interchangeable(int a, int b) const {
    if (color(a) != color(b) || seats(a) != seats(b)) return false;
    const std::uint64_t bitA = std::uint64_t{1} << a;
    const std::uint64_t bitB = std::uint64_t{1} << b;
    // Each raft's own bit is masked out of the other's covers, so the two sets are compared
    // without regard to the pair itself; the next test then refuses a pair where one lies over the
    // other.
    if ((p_.coveredBy[static_cast<std::size_t>(a)] & ~bitB) != (p_.coveredBy[static_cast<std::size_t>(b)] & ~bitA)) return false;
    if (p_.coveredBy[static_cast<std::size_t>(a)] & bitB || p_.coveredBy[static_cast<std::size_t>(b)] & bitA) return false;
    // Every raft must wait for both or for neither, or tapping one would uncover something that
    // tapping the other does not.
    for (std::size_t x = 0; x < p_.coveredBy.size(); ++x) {
        if (((p_.coveredBy[x] & bitA) != 0) != ((p_.coveredBy[x] & bitB) != 0)) return false;
    }
    return true;
}

SettledPlay::State SettledPlay::start() const {
    State s;
    for (int r = 0; r < rafts(); ++r) s.cluster |= std::uint64_t{1} << r;
    // `next` stays 0 even with loaded docks, since the puzzle's queue leaves out customers already
    // seated.
    for (std::size_t d = 0; d < p_.docked.size() && d < static_cast<std::size_t>(p_.docks); ++d) {
        const DockModel& dock = p_.docked[d];
        if (dock.raft < 0) continue;
        s.cluster &= ~(std::uint64_t{1} << dock.raft);
        s.raft[d] = static_cast<std::int8_t>(dock.raft);
        s.load[d] = static_cast<std::int8_t>(dock.load);
    }
    settle(s);
    return s;
}

SettledPlay::Outcome SettledPlay::outcome(const State& s) const {
    bool docksEmpty = true;
    for (int d = 0; d < p_.docks; ++d) docksEmpty = docksEmpty && s.raft[static_cast<std::size_t>(d)] < 0;
    // A level with no raft never sees the departure that reports a win, and
    // none is won without a dock to send a raft to.
    if (s.cluster == 0 && docksEmpty) return p_.seats.empty() || p_.docks <= 0 ? Outcome::Lost : Outcome::Won;
    if (lostNow(s)) return Outcome::Lost;
    for (int r = 0; r < rafts(); ++r) {
        if (tappable(s, r)) return Outcome::Open;
    }
    return Outcome::Lost;  // rafts wait in docks with nothing left to tap
}

bool SettledPlay::lostNow(const State& s) const {
    DockViews views{};
    // Past the end of the queue the head matches no colour, so docks that all hold rafts count as
    // lost.
    const std::uint32_t head = s.next < customers() ? p_.customerMatches[static_cast<std::size_t>(s.next)] : 0u;
    // Settled: nobody boards, nothing is in flight, and the queue has been built.
    return rules::isLost(dockViews(p_, s, head, views), rules::LossView{true, false, 0});
}

bool SettledPlay::tappable(const State& s, int raft) const {
    return rules::tappable((s.cluster >> raft) & 1u, (p_.coveredBy[static_cast<std::size_t>(raft)] & s.cluster) != 0);
}

// Walks the rafts in index order and folds each into an entry of its set if there is one.
// Comparing twin entries as well as the raft itself matters once the lowest has left: with 0, 2
// and 5 alike and 0 gone, 2 opens the entry and 5 joins it because both name 0, giving count 1 and
// taps 2.
SettledPlay::Moves SettledPlay::moves(const State& s) const {
    Moves m;
    for (int r = 0; r < rafts(); ++r) {
        if (!tappable(s, r)) continue;
        ++m.taps;
        const int twin = twin_[static_cast<std::size_t>(r)];
        bool counted = false;
        for (int i = 0; i < m.count && !counted && twin >= 0; ++i) {
            const int other = m.raft[static_cast<std::size_t>(i)];
            if (other == twin || twin_[static_cast<std::size_t>(other)] == twin) {
                ++m.alike[static_cast<std::size_t>(i)];
                counted = true;
            }
        }
        if (counted) continue;
        m.raft[static_cast<std::size_t>(m.count)] = static_cast<std::int8_t>(r);
        m.alike[static_cast<std::size_t>(m.count)] = 1;
        ++m.count;
    }
    return m;
}

SettledPlay::State SettledPlay::tap(const State& s, int raft) const {
    State after = s;
    const int dock = rules::firstFreeDock(p_.docks, [&after](int d) { return after.raft[static_cast<std::size_t>(d)] >= 0; });
    const auto slot = static_cast<std::size_t>(dock);
    after.cluster &= ~(std::uint64_t{1} << raft);
    after.raft[slot] = static_cast<std::int8_t>(raft);
    after.load[slot] = 0;
    settle(after);
    return after;
}

// Ends because each pass either returns or moves the head on by one. The views are rebuilt every
// pass, since a boarding changes the head, a load and perhaps a dock.
void SettledPlay::settle(State& s) const {
    DockViews views{};
    while (s.next < customers()) {
        const int dock = rules::eligibleDock(dockViews(p_, s, p_.customerMatches[static_cast<std::size_t>(s.next)], views));
        if (dock < 0) return;
        ++s.next;
        const auto slot = static_cast<std::size_t>(dock);
        ++s.load[slot];
        // The full raft sails away; settled play waits for its dock to be free.
        if (rules::isFull(s.load[slot], seats(s.raft[slot]))) {
            // The load is cleared along with the raft so that equal positions compare equal and
            // pack to the same key, whichever raft used the dock before.
            s.raft[slot] = -1;
            s.load[slot] = 0;
        }
    }
}

// Every raft left must fill, so each colour needs at least its free seats
// among the customers still to come.
bool SettledPlay::hopeless(const State& s) const {
    // Totals the seats still to fill per colour, counting only what is left on docked rafts. Two
    // rafts of 4 seats in one colour, one docked with 3 aboard, need 5 more matching customers;
    // with 4 to come the level is hopeless. A false result does not promise a win.
    std::array<int, kMaxColors> free{};
    for (int r = 0; r < rafts(); ++r) {
        if ((s.cluster >> r) & 1u) free[static_cast<std::size_t>(color(r))] += seats(r);
    }
    for (int d = 0; d < p_.docks; ++d) {
        const int r = s.raft[static_cast<std::size_t>(d)];
        if (r >= 0) free[static_cast<std::size_t>(color(r))] += seats(r) - s.load[static_cast<std::size_t>(d)];
    }
    for (int c = 0; c < colors_; ++c) {
        if (free[static_cast<std::size_t>(c)] > at(matchingFrom_, s.next, c)) return true;
    }
    return false;
}

// Each dock takes ten bits: raft plus one in the upper six, load in the lower four. Raft 2 with
// load 3 packs to 3 * 16 + 3 = 51, and a free dock to 0. The queue place is left out because the
// rest determines it within one puzzle, so keys of different puzzles must not share a table.
SettledPlay::Key SettledPlay::keyOf(const State& s) {
    Key k;
    k.cluster = s.cluster;
    for (int d = 0; d < kMaxDocks; ++d) {
        const auto slot = static_cast<std::uint64_t>((s.raft[static_cast<std::size_t>(d)] + 1) << 4 |
                                                     s.load[static_cast<std::size_t>(d)]);
        k.docks |= slot << (10 * d);
    }
    return k;
}

}  // namespace raftline::levels
