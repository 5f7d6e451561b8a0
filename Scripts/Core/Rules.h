// Rules.h: the game's rules as functions over plain values, shared by the components, the autoplayer, the invariants and the level checker.
#pragma once

#include "engine/core/Math.h"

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
// The colour-match rule of boarding: within kColourBuffer. Palette colours 4 and
// 7 lie closer than that, so they match each other.
bool colorsMatch(const engine::Color& a, const engine::Color& b);
// The first palette index whose colour matches, with 7 reported as 4 (they match
// each other), or -1 for a colour off the palette.
int paletteClass(const engine::Color& color);

// --- docking and the loss ---

// What the rules read of one dock in play.
struct DockView {
    bool hasColor = false;     // a colour component lies on the dock or its active descendants
    engine::Color color{};     // the first one found: the raft's
    bool holdsRaft = false;     // a raft lies under the dock (docked or still in the air)
    bool raftHasSpace = false;  // that raft has landed and has a free seat
};

// The first dock, in fill order, with a colour, a landed raft with a free seat,
// and a colour that the head customer matches; -1 when none qualifies or there is
// no head.
std::int32_t eligibleDock(std::span<const DockView> docks, const std::optional<engine::Color>& head);

// What else the loss test waits for.
struct LossView {
    bool queueKnown = false;         // a customer has started, so the customer parent is known
    bool boardingRunExists = false;  // a run of the boarding routine is under way
    std::int32_t animationsInFlight = 0;
};

// Lost: no run, nobody eligible, a queue that exists, nothing in flight, and every
// dock holding a landed raft with a free seat. Before the first customer nobody
// waits in vain, so nothing is lost.
bool isLost(std::span<const DockView> docks, const std::optional<engine::Color>& head, const LossView& loss);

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
    bool random = false;              // a generated cluster rather than a hand-built stage
    int stageIndex = -1;              // the stage parent's child, when hand-built
    std::int32_t maxInitialise = 0;   // the layout bound, when random
};
// Hand-built levels take stage L - 1 and draw nothing. Every other level draws a
// value from the generator (seeded with the level): below 0.74 a random cluster;
// otherwise a stage index in [6, min(L - 1, stageCount)), where the generator
// answers an empty range with its lower bound.
StageChoice chooseStage(std::int32_t level, int stageCount, engine::Random& random);

}  // namespace raftline::rules
