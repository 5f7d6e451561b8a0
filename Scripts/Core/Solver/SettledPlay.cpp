// SettledPlay.cpp: the tables read from the queue, interchangeable rafts, docking, settling and the count bound.
#include "Scripts/Core/Solver/SettledPlay.h"

#include "Scripts/Core/Rules.h"

#include <algorithm>
#include <string>

namespace raftline::levels {

// Folds both words of the key into one and then runs the SplitMix64 finishing rounds, so states
// that differ in a single raft or load still spread over the buckets. Unsigned wrap-around is
// intended.
std::size_t SettledPlay::KeyHash::operator()(const Key& k) const {
    std::uint64_t z = k.cluster * 0x9E3779B97F4A7C15ULL ^ (k.docks + 0xBF58476D1CE4E5B9ULL + (k.cluster << 6));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(z ^ (z >> 31));
}

// Both tables have a row per queue position, plus one past the end, and a column per colour. They
// are filled from the tail, each row building on the one after it. For customers matching colours
// 0, 1, 0, row 0 of matchingFrom_ is {2, 1} and row 1 of nextMatch_ is {2, 1}. The extra row
// stands for "no customers left": a count of 0 and a next match equal to the queue length.
SettledPlay::SettledPlay(const Puzzle& puzzle) : p_(puzzle) {
    for (int c : p_.raftColour) colours_ = std::max(colours_, c + 1);
    const int customers = static_cast<int>(p_.customerMatches.size());
    matchingFrom_.assign(static_cast<std::size_t>(customers + 1) * static_cast<std::size_t>(colours_), 0);
    nextMatch_.assign(matchingFrom_.size(), customers);
    const auto cell = [this](int q, int c) { return static_cast<std::size_t>(q) * static_cast<std::size_t>(colours_) + static_cast<std::size_t>(c); };
    for (int q = customers - 1; q >= 0; --q) {
        for (int c = 0; c < colours_; ++c) {
            const bool match = (p_.customerMatches[static_cast<std::size_t>(q)] >> c) & 1u;
            matchingFrom_[cell(q, c)] = matchingFrom_[cell(q + 1, c)] + (match ? 1 : 0);
            nextMatch_[cell(q, c)] = match ? q : nextMatch_[cell(q + 1, c)];
        }
    }
    // Rafts that differ in nothing the rules read (colour, seats, what covers
    // them, what they cover) are interchangeable: trying one is trying both.
    const int rafts = static_cast<int>(p_.seats.size());
    twin_.assign(static_cast<std::size_t>(rafts), -1);
    for (int a = 0; a < rafts; ++a) {
        for (int b = 0; b < a && twin_[static_cast<std::size_t>(a)] < 0; ++b) {
            // Each twin entry points at the first raft of its group, not at the nearest alike one:
            // if rafts 0, 2 and 5 are alike, 2 and 5 both hold 0. moves() relies on that shared
            // value.
            if (interchangeable(a, b)) twin_[static_cast<std::size_t>(a)] = twin_[static_cast<std::size_t>(b)] < 0 ? b : twin_[static_cast<std::size_t>(b)];
        }
    }
}

// Must pass before a SettledPlay is built from the puzzle, since the fixed arrays and bit masks
// take these limits for granted. An empty string means the puzzle fits.
std::string SettledPlay::unsupported(const Puzzle& puzzle) {
    const int rafts = static_cast<int>(puzzle.seats.size());
    // A negative raft is an empty dock. The load must be below the seats because settle() sends a
    // raft off only as a customer boards it, so one that started full would hold its dock for
    // good.
    const bool dockedFits = std::all_of(puzzle.docked.begin(), puzzle.docked.end(), [&](const DockModel& d) {
        return d.raft < rafts && (d.raft < 0 || (d.load >= 0 && d.load < puzzle.seats[static_cast<std::size_t>(d.raft)]));
    });
    if (!dockedFits) return "a dock holds a raft the level does not list, or a load that is not below its seats";
    int colours = 0;
    for (int c : puzzle.raftColour) colours = std::max(colours, c + 1);
    const bool seatsFit = std::all_of(puzzle.seats.begin(), puzzle.seats.end(), [](int s) { return s <= kMaxSeats; });
    if (puzzle.seats.size() <= static_cast<std::size_t>(kMaxRafts) && puzzle.docks <= kMaxDocks && seatsFit && colours <= kMaxColours) return {};
    return "the level has more rafts, docks, seats per raft or raft colours than the checker packs (" + std::to_string(kMaxRafts) +
           ", " + std::to_string(kMaxDocks) + ", " + std::to_string(kMaxSeats) + ", " + std::to_string(kMaxColours) + ")";
}

SettledPlay::Puzzle SettledPlay::puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue) {
    Puzzle puzzle;
    puzzle.docks = model.docks;
    std::vector<engine::Color> colours;
    for (const RaftModel& raft : model.rafts) {
        // Colours are numbered in order of first appearance, so rafts of red, blue, red get 0, 1,
        // 0.
        auto it = std::find(colours.begin(), colours.end(), raft.colour);
        if (it == colours.end()) it = colours.insert(colours.end(), raft.colour);
        puzzle.raftColour.push_back(static_cast<int>(it - colours.begin()));
        puzzle.seats.push_back(raft.seats);
        puzzle.coveredBy.push_back(raft.coveredBy);
    }
    puzzle.docked = model.docked;
    for (const engine::Color& customer : queue) {
        // One bit per raft colour, as a customer may match several. A customer with no bit set
        // blocks the queue, because settle() never gets past it.
        std::uint32_t matches = 0;
        // Colours beyond the limit get no bit here, but their rafts keep the high number, by which
        // unsupported() turns the puzzle down.
        for (std::size_t c = 0; c < colours.size() && c < kMaxColours; ++c) {
            if (rules::coloursMatch(customer, colours[c])) matches |= std::uint32_t{1} << c;
        }
        puzzle.customerMatches.push_back(matches);
    }
    return puzzle;
}

bool SettledPlay::interchangeable(int a, int b) const {
    if (colour(a) != colour(b) || seats(a) != seats(b)) return false;
    const std::uint64_t bitA = std::uint64_t{1} << a;
    const std::uint64_t bitB = std::uint64_t{1} << b;
    if ((p_.coveredBy[static_cast<std::size_t>(a)] & ~bitB) != (p_.coveredBy[static_cast<std::size_t>(b)] & ~bitA)) return false;
    // A raft lying over its look-alike cannot trade places with it, as only one of them can be
    // tapped first.
    if (p_.coveredBy[static_cast<std::size_t>(a)] & bitB || p_.coveredBy[static_cast<std::size_t>(b)] & bitA) return false;
    // Any other raft must be covered by both or by neither, otherwise sending one would uncover
    // something the other does not.
    for (std::size_t x = 0; x < p_.coveredBy.size(); ++x) {
        if (((p_.coveredBy[x] & bitA) != 0) != ((p_.coveredBy[x] & bitB) != 0)) return false;
    }
    return true;
}

SettledPlay::State SettledPlay::start() const {
    State s;
    for (std::size_t r = 0; r < p_.seats.size(); ++r) s.cluster |= std::uint64_t{1} << r;
    for (std::size_t d = 0; d < p_.docked.size() && d < static_cast<std::size_t>(p_.docks); ++d) {
        const DockModel& dock = p_.docked[d];
        if (dock.raft < 0) continue;
        s.cluster &= ~(std::uint64_t{1} << dock.raft);
        s.raft[d] = static_cast<std::int8_t>(dock.raft);
        s.load[d] = static_cast<std::int8_t>(dock.load);
    }
    // Docked rafts with free seats may already match the head of the queue, and outcome() reads
    // only settled states correctly.
    settle(s);
    return s;
}

// Expects a settled state. There no docked raft can take the head, so full docks stay full, and
// rafts still docked with an empty cluster never leave. Customers left over do not spoil a win.
SettledPlay::Outcome SettledPlay::outcome(const State& s) const {
    bool freeDock = false;
    bool docksEmpty = true;
    for (int d = 0; d < p_.docks; ++d) {
        if (s.raft[static_cast<std::size_t>(d)] < 0) {
            freeDock = true;
        } else {
            docksEmpty = false;
        }
    }
    // A level with no raft never sees the departure that reports a win, and
    // none is won without a dock to send a raft to.
    if (s.cluster == 0 && docksEmpty) return p_.seats.empty() || p_.docks <= 0 ? Outcome::Lost : Outcome::Won;
    if (!freeDock || s.cluster == 0) return Outcome::Lost;
    for (std::size_t r = 0; r < p_.seats.size(); ++r) {
        if (tappable(s, static_cast<int>(r))) return Outcome::Open;
    }
    return Outcome::Lost;  // every raft left lies under another: nothing can move
}

// Only covers still in the cluster count, so a raft stops covering others as soon as it is tapped.
// With coveredBy 0b110 and cluster 0b011, raft 1 still blocks raft 0.
bool SettledPlay::tappable(const State& s, int raft) const {
    return (s.cluster >> raft & 1u) && !(p_.coveredBy[static_cast<std::size_t>(raft)] & s.cluster);
}

// Lists one raft for each interchangeable group, with alike telling how many tappable rafts it
// stands for, while taps counts them all.
SettledPlay::Moves SettledPlay::moves(const State& s) const {
    Moves m;
    for (int r = 0; r < static_cast<int>(p_.seats.size()); ++r) {
        if (!tappable(s, r)) continue;
        ++m.taps;
        const int twin = twin_[static_cast<std::size_t>(r)];
        bool counted = false;
        for (int i = 0; i < m.count && !counted && twin >= 0; ++i) {
            const int other = m.raft[static_cast<std::size_t>(i)];
            // The group's first raft may already have left the cluster, so two others are also
            // matched through their common twin: with 0 gone, 5 is counted under 2. The twin >= 0
            // test keeps rafts without a twin from matching each other on -1.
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

// Needs a tappable raft and a free dock, which an Open outcome and moves() provide. The raft takes
// the lowest free dock, and the caller's state is left untouched for trying other taps.
SettledPlay::State SettledPlay::tap(const State& s, int raft) const {
    State after = s;
    int dock = 0;
    while (dock < p_.docks && after.raft[static_cast<std::size_t>(dock)] >= 0) ++dock;
    after.cluster &= ~(std::uint64_t{1} << raft);
    after.raft[static_cast<std::size_t>(dock)] = static_cast<std::int8_t>(raft);
    after.load[static_cast<std::size_t>(dock)] = 0;
    settle(after);
    return after;
}

// Boarding until the head matches no landed raft with a free seat; a full raft
// leaves and frees its dock at once (settled play waits for it).
void SettledPlay::settle(State& s) const {
    const int customers = static_cast<int>(p_.customerMatches.size());
    while (s.next < customers) {
        const std::uint32_t head = p_.customerMatches[static_cast<std::size_t>(s.next)];
        int dock = -1;
        // When several docked rafts match, the lowest dock takes the customer, so the position of
        // a raft matters and not just which rafts are docked.
        for (int d = 0; d < p_.docks && dock < 0; ++d) {
            const int r = s.raft[static_cast<std::size_t>(d)];
            if (r >= 0 && s.load[static_cast<std::size_t>(d)] < seats(r) && ((head >> colour(r)) & 1u)) dock = d;
        }
        if (dock < 0) return;
        ++s.next;
        const auto slot = static_cast<std::size_t>(dock);
        // The third customer on a three-seat raft empties the dock within the same step. Clearing
        // the load as well gives every empty dock the same key bits.
        if (++s.load[slot] == seats(s.raft[slot])) {
            s.raft[slot] = -1;
            s.load[slot] = 0;
        }
    }
}

// Every raft left must fill, so each colour needs at least its free seats
// among the customers still to come.
bool SettledPlay::hopeless(const State& s) const {
    // Counts all seats of cluster rafts and the unfilled ones of docked rafts. A colour with three
    // seats in the cluster and two free in a dock needs five matching customers from s.next on. A
    // customer matching two colours counts for both, so false does not promise a win.
    std::array<int, kMaxColours> free{};
    for (std::size_t r = 0; r < p_.seats.size(); ++r) {
        if (s.cluster >> r & 1u) free[static_cast<std::size_t>(colour(static_cast<int>(r)))] += seats(static_cast<int>(r));
    }
    for (int d = 0; d < p_.docks; ++d) {
        const int r = s.raft[static_cast<std::size_t>(d)];
        if (r >= 0) free[static_cast<std::size_t>(colour(r))] += seats(r) - s.load[static_cast<std::size_t>(d)];
    }
    for (int c = 0; c < colours_; ++c) {
        if (free[static_cast<std::size_t>(c)] > at(matchingFrom_, s.next, c)) return true;
    }
    return false;
}

// The queue position is left out because the rest fixes it: customers boarded equal the seats of
// departed rafts plus the present loads, less the loads at the start. Keys therefore compare only
// within one puzzle.
SettledPlay::Key SettledPlay::keyOf(const State& s) {
    Key k;
    k.cluster = s.cluster;
    for (int d = 0; d < kMaxDocks; ++d) {
        // Ten bits per dock, the load in the low four and the raft plus one above, so that an
        // empty dock is 0. Raft 4 with 3 aboard gives 5 * 16 + 3 = 83.
        const auto slot = static_cast<std::uint64_t>((s.raft[static_cast<std::size_t>(d)] + 1) << 4 | s.load[static_cast<std::size_t>(d)]);
        k.docks |= slot << (10 * d);
    }
    return k;
}

}  // namespace raftline::levels
