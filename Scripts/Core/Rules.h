// Rules.h: the game's rules as functions over plain values, shared by the pieces and by the model of settled play, which the solver, the hint, the players, the invariants and the level checker use.
#pragma once

#include "engine/core/Color.h"

#include <cstdint>
#include <optional>
#include <span>

namespace engine {
class Random;
}

namespace raftline::rules {

// --- colours ---

// The game compares stored colours, never what renderers show.
inline constexpr float kColorBuffer = 0.01f;

// |r1 - r2| + |g1 - g2| + |b1 - b2| < buffer, summed in that order in 32-bit
// floats; alpha takes no part.
bool colorDifferenceWithinBuffer(const engine::Color& a, const engine::Color& b, float buffer);
// The colour-match rule of boarding: within kColorBuffer. Palette colours 4 and
// 7 lie closer than that, so they match each other.
bool colorsMatch(const engine::Color& a, const engine::Color& b);
// The first palette index whose colour matches, with 7 reported as 4 (they match
// each other), or -1 for a colour off the palette.
int paletteClass(const engine::Color& color);

// --- rafts, docking, boarding and the loss ---
// The pieces (Raft, DockManager) ask these of the live scene; the model of
// settled play (Scripts/Core/Play) asks them of its own state, so each rule
// is written once.

// A raft has space while it has landed in its dock and its load is below its seats.
constexpr bool hasSpace(bool docked, int load, int seats) { return docked && load < seats; }
// A raft whose last seat is taken is full: it sails away and frees its dock.
constexpr bool isFull(int load, int seats) { return load >= seats; }
// A raft may be tapped while it floats in the cluster and no raft over it is left there.
constexpr bool tappable(bool inCluster, bool anyRaftAboveInCluster) { return inCluster && !anyRaftAboveInCluster; }

// The dock a tapped raft takes: the first, in fill order, that holds no raft
// (one in the air counts as held); -1 when every dock is taken.
template <class HoldsRaft>
int firstFreeDock(int docks, HoldsRaft holdsRaft) {
    for (int d = 0; d < docks; ++d) {
        if (!holdsRaft(d)) return d;
    }
    return -1;
}

// What the rules read of one dock in play.
struct DockView {
    bool holdsRaft = false;     // a raft lies under the dock (docked or still in the air)
    bool raftHasSpace = false;  // that raft has landed and has a free seat
    bool headBoards = false;    // there is a head customer and it matches that raft's colour
};

// The first dock, in fill order, whose raft has landed with a free seat and
// matches the head customer; -1 when none qualifies or there is no head.
std::int32_t eligibleDock(std::span<const DockView> docks);

// What else the loss test waits for.
struct LossView {
    bool queueKnown = false;         // a customer has started, so the customer parent is known
    bool boardingRunExists = false;  // a run of the boarding routine is under way
    std::int32_t animationsInFlight = 0;
};

// Lost: no run, nobody eligible, a queue that exists, nothing in flight, and every
// dock holding a landed raft with a free seat. Before the first customer nobody
// waits in vain, so nothing is lost.
bool isLost(std::span<const DockView> docks, const LossView& loss);

// --- level tiers ---

// Rafts per shuffle group of the raft-built queue: 3 up to level 10, 4 up to 18, 5 from 19.
std::int32_t groupSizeFor(std::int32_t level);

// How the scene's row of docks is cut for a level: up to level 10 the first and
// last docks are out of play; up to 18 the last; from 19 none. A dock that comes
// into play has its closed-dock marker hidden.
struct DockTrim {
    bool dropFirst = false;
    bool dropLast = false;
    bool hideFirstMarker = false;
    bool hideLastMarker = false;
};
DockTrim dockTrimFor(std::int32_t level);
// The docks in play for a scene row of `sceneDocks`.
int docksInPlay(std::int32_t level, int sceneDocks);

// --- the stage ---

bool isHandBuiltLevel(std::int32_t level);
// Which tutorial child a level shows (levels 1, 5, 10, 19), or -1.
int tutorialIndex(std::int32_t level);
// The random stage's layout bound: 5 up to level 24, 9 up to 34, 25 beyond.
std::int32_t maxInitialiseFor(std::int32_t level);

struct StageChoice {
    bool random = false;             // a generated cluster rather than a hand-built stage
    int stageIndex = -1;             // the stage parent's child, when hand-built
    std::int32_t maxInitialise = 0;  // the layout bound, when random
};
// Hand-built levels take stage L - 1 and draw nothing. Every other level draws a
// value from the generator (seeded with the level): below 0.74 a random cluster;
// otherwise a stage index in [6, min(L - 1, stageCount)), where the generator
// answers an empty range with its lower bound.
StageChoice chooseStage(std::int32_t level, int stageCount, engine::Random& random);

}  // namespace raftline::rules
