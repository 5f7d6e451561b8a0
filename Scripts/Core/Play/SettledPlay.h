// SettledPlay.h: the one model of the rules: a level as the player can act on it, the taps it allows, and where a tap leaves it once play has settled.
#pragma once

#include "Scripts/Core/Play/LevelModel.h"

#include <array>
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
// Each of those rules is a function of Scripts/Core/Rules.h that the pieces
// (Raft, DockManager) call on the live scene and this class calls on its own
// small state, so a rule is written once. The solver, the hint and the "no way
// to win" notice (through the solver), the planning player, the level checker
// and the test that plays the real game against it all step a level through
// this class; docs/ARCHITECTURE.md shows what a new piece's rule adds here.
class SettledPlay {
public:
    // The level reduced to small numbers: raft colours as indices into the
    // distinct raft colours, and for each customer the set of those it matches.
    struct Puzzle {
        int docks = 0;
        std::vector<int> raftColor;
        std::vector<int> seats;
        std::vector<std::uint64_t> coveredBy;        // bit r: raft r lies over this one
        std::vector<std::uint32_t> customerMatches;  // bit c: this customer may board a raft of colour c
        // Where play stands, when it has begun: each dock's raft and load (none:
        // every raft in the cluster, every dock free). A docked raft is out of the cluster.
        std::vector<DockModel> docked;
    };

    // Limits of the packed state: rafts per level (a dock's raft and load are
    // packed in ten bits of a key), docks, seats per raft, raft colours.
    static constexpr int kMaxRafts = 63;
    static constexpr int kMaxDocks = 6;
    static constexpr int kMaxSeats = 15;
    static constexpr int kMaxColors = 32;

    // A settled state. The queue position follows from the rest (every departed
    // raft took its seats, every docked one its load) but is kept to save the sum.
    struct State {
        std::uint64_t cluster = 0;  // bit r: raft r still floats in the cluster
        std::array<std::int8_t, kMaxDocks> raft{-1, -1, -1, -1, -1, -1};
        std::array<std::int8_t, kMaxDocks> load{};
        int next = 0;  // the head customer's place in the queue
        friend bool operator==(const State&, const State&) = default;
    };

    // A state packed for tables of states already met.
    struct Key {
        std::uint64_t cluster = 0;
        std::uint64_t docks = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    // Lost covers a level that can go no further: every dock waits in vain, or
    // rafts wait in docks with none left to tap (data the checks refuse).
    enum class Outcome { Open, Won, Lost };

    // The rafts a player may tap now, at most one of each set of interchangeable
    // rafts, with how many rafts that one stands for.
    struct Moves {
        std::array<std::int8_t, kMaxRafts> raft{};
        std::array<std::int8_t, kMaxRafts> alike{};
        int count = 0;  // distinct moves
        int taps = 0;   // rafts that can be tapped, alike ones each counted
    };

    // The puzzle must outlive this object. Refuses nothing: check `unsupported`
    // (the solver does) before stepping a puzzle past the limits.
    explicit SettledPlay(const Puzzle& puzzle);

    // Why a puzzle is beyond the packed state (or names a dock's raft or load
    // that cannot be), or empty when it fits.
    static std::string unsupported(const Puzzle& puzzle);
    // The puzzle of a level with a given queue (head first; with a level read in
    // play, the customers already seated are not in it).
    static Puzzle puzzleFor(const LevelModel& model, const std::vector<engine::Color>& queue);

    const Puzzle& puzzle() const { return p_; }
    int rafts() const { return static_cast<int>(p_.seats.size()); }
    int customers() const { return static_cast<int>(p_.customerMatches.size()); }
    // Where the puzzle's play stands (its docked rafts, all others in the
    // cluster), settled: a docked raft's head customer has boarded it.
    State start() const;
    // Won, lost, or a free dock and a raft to tap.
    Outcome outcome(const State& s) const;
    // The game's own loss, as it stands: every dock holds a raft that the head
    // customer (if any is left) does not board. The level ends this very frame.
    bool lostNow(const State& s) const;
    // Whether a raft floats in the cluster with nothing left on it.
    bool tappable(const State& s, int raft) const;
    Moves moves(const State& s) const;
    // The state once `raft` has docked (the first free dock) and play has settled.
    // The state must be open and the raft tappable.
    State tap(const State& s, int raft) const;
    // Some colour has more free seats left than customers still to come: the
    // level cannot be won from here, whatever is tapped.
    bool hopeless(const State& s) const;
    // Where the next customer who boards a raft of `color` stands, at or after
    // the head; the queue's length when none is left.
    int nextMatchFor(const State& s, int color) const { return at(nextMatch_, s.next, color); }
    static Key keyOf(const State& s);

private:
    int at(const std::vector<int>& table, int q, int c) const {
        return table[static_cast<std::size_t>(q) * static_cast<std::size_t>(colors_) + static_cast<std::size_t>(c)];
    }
    int seats(int r) const { return p_.seats[static_cast<std::size_t>(r)]; }
    int color(int r) const { return p_.raftColor[static_cast<std::size_t>(r)]; }
    bool interchangeable(int a, int b) const;
    // Boarding until nobody more can board; a full raft leaves at once.
    void settle(State& s) const;

    const Puzzle& p_;
    int colors_ = 1;
    std::vector<int> matchingFrom_;  // from each queue place: customers still to come who match each colour
    std::vector<int> nextMatch_;     // from each queue place: where the next one who matches each colour stands
    std::vector<int> twin_;          // the first raft each raft is interchangeable with, or -1
};

}  // namespace raftline::levels
