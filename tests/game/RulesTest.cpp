// RulesTest.cpp: the rules as plain functions: the colour match, eligibility, the loss test, the tiers and the stage choice.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Rules.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace rules = raftline::rules;

namespace {

// Checks the game's rules without a world or a frame loop, from tables of cases. A case describes
// its docks by palette number, viewsOf turns them into the views the rules read, and eligibleDock
// and isLost judge those views. The matching, level tier and stage choice rules are called
// directly, the last with a seeded generator so that its outcomes repeat. The palette index is not
// checked here, so a caller must rule out -1 first.
const engine::Color& palette(int i) { return raftline::ColorChanger::Palette()[static_cast<std::size_t>(i)]; }

// A dock of a case: the palette colour of its raft, whether it holds one, whether that raft has space.
struct Dock {
    // Stays -1 for a dock without a raft; viewsOf tests for that before it looks up the palette.
    int color = -1;
    bool holds = false;
    bool space = false;
};
Dock landed(int color, bool space = true) { return {color, true, space}; }
// A raft in the air reads exactly like a full one: it holds its dock but offers no space. That is
// why neither can be boarded and neither lets the level be lost.
Dock inTheAir(int color) { return {color, true, false}; }
Dock empty() { return {}; }

// The docks as the dock manager reads them: the head boards a raft whose colour it matches.
std::vector<rules::DockView> viewsOf(const std::vector<Dock>& docks, std::optional<int> head) {
    std::vector<rules::DockView> views;
    for (const Dock& d : docks) {
        // The order of the tests matters: the head is dereferenced only if there is one, and the
        // palette is read only for a dock with a raft. The match ignores space, so a full raft of
        // the right colour still counts as matching.
        const bool boards = head && d.color >= 0 && rules::colorsMatch(palette(*head), palette(d.color));
        views.push_back({d.holds, d.holds && d.space, boards});
    }
    return views;
}

}  // namespace

TEST(Rules, ColorsMatchBelowTheBufferWithAlphaIgnored) {
    struct Case {
        engine::Color a, b;
        bool match;
    };
    // The first case adds up its channels: three differences of 0.003 make 0.009, just under the
    // buffer of 0.01.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1.0f}, {0.503f, 0.497f, 0.503f, 1.0f}, true},  // 0.009 apart
        {{0.5f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.01f, 1.0f}, false},      // 0.01 exactly is not below
        {{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, true},        // alpha takes no part
        {palette(4), palette(7), true},
        {palette(0), palette(1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::colorsMatch(c.a, c.b), c.match)
            << c.a.r << "," << c.a.g << "," << c.a.b << " vs " << c.b.r << "," << c.b.g << "," << c.b.b;
    }
    // Colours 4 and 7 match each other, so 7 falls into the class of the lower number. A colour
    // that matches no palette entry has class -1.
    EXPECT_EQ(rules::paletteClass(palette(7)), 4);
    EXPECT_EQ(rules::paletteClass(palette(3)), 3);
    EXPECT_EQ(rules::paletteClass({0.1f, 0.1f, 0.1f, 1.0f}), -1);
}

TEST(Rules, TheEligibleDockIsTheFirstLandedMatchingRaftWithAFreeSeat) {
    struct Case {
        const char* what;
        std::vector<Dock> docks;
        std::optional<int> head;
        int expected;
    };
    // In the first case the head, colour 2, matches docks 1 and 2, and the lower index is
    // returned. A result of -1 means that nobody can board.
    const Case cases[] = {
        {"two matches: the earlier dock", {landed(1), landed(2), landed(2)}, 2, 1},
        {"a full raft is passed over", {landed(2, false), empty(), landed(2)}, 2, 2},
        {"a raft in the air is passed over", {inTheAir(2), landed(3)}, 2, -1},
        {"no head, nobody boards", {landed(2)}, std::nullopt, -1},
        {"colour 7 takes a customer of colour 4", {landed(0), landed(7)}, 4, 1},
        {"no dock at all", {}, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::eligibleDock(viewsOf(c.docks, c.head)), c.expected) << c.what;
    }
}

TEST(Rules, TheLevelIsLostOnlyWhenEveryDockWaitsInVain) {
    struct Case {
        const char* what;
        std::vector<Dock> docks;
        std::optional<int> head;
        rules::LossView loss;
        bool lost;
    };
    // The quiet state: a customer has started, no boarding run exists and no animation is in
    // flight. A loss needs all three, and each of the last three cases upsets one of them.
    const rules::LossView settled{true, false, 0};
    // The second and the last case share their docks and have no head. Only the first field of the
    // loss view tells a queue used up from one that has not begun.
    const Case cases[] = {
        {"every dock landed, head matches none", {landed(0), landed(1)}, 2, settled, true},
        {"the queue is empty", {landed(0), landed(1)}, std::nullopt, settled, true},
        {"the head matches one", {landed(0), landed(2)}, 2, settled, false},
        {"a dock is free", {landed(0), empty()}, 2, settled, false},
        {"a full raft waits to leave", {landed(0), landed(1, false)}, 2, settled, false},
        {"a raft is in the air", {landed(0), inTheAir(1)}, 2, settled, false},
        {"an animation is in flight", {landed(0), landed(1)}, 2, {true, false, 1}, false},
        {"a boarding run exists", {landed(0), landed(1)}, 2, {true, true, 0}, false},
        {"no customer has started yet", {landed(0), landed(1)}, std::nullopt, {false, false, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::isLost(viewsOf(c.docks, c.head), c.loss), c.lost) << c.what;
    }
}

TEST(Rules, LevelTiersCutGroupsAndDocks) {
    struct Case {
        int level, group, docksOfFive;
        bool firstMarker, lastMarker;
    };
    // The levels stand on both sides of each step, 10 and 11, 18 and 19; level 200 shows that the
    // last tier has no upper end.
    const Case cases[] = {{1, 3, 3, false, false}, {10, 3, 3, false, false}, {11, 4, 4, true, false},
                          {18, 4, 4, true, false}, {19, 5, 5, true, true},   {200, 5, 5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(rules::groupSizeFor(c.level), c.group);
        // Asked for a level with five docks: three are in play up to level 10, four up to 18, then
        // all five.
        EXPECT_EQ(rules::docksInPlay(c.level, 5), c.docksOfFive);
        EXPECT_EQ(rules::dockTrimFor(c.level).hideFirstMarker, c.firstMarker);
        EXPECT_EQ(rules::dockTrimFor(c.level).hideLastMarker, c.lastMarker);
    }
}

TEST(Rules, StageChoiceDrawsOnlyOffTheHandBuiltLevels) {
    struct Case {
        int level;
        bool random;
        int stage, maxInitialise;
    };
    // The same outcomes as the game's own level starts (GameFlow.StageChoiceByLevel).
    const Case cases[] = {{1, false, 0, 0},   {5, false, 4, 0},  {6, true, -1, 5},  {7, false, 6, 0},  {10, false, 9, 0},
                          {19, false, 18, 0}, {24, true, -1, 5}, {25, false, 9, 0}, {34, true, -1, 9}, {35, true, -1, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Seeded with the level, so an outcome that rests on a draw is the same in every run and
        // can stand in the table.
        engine::Random random(c.level);
        const rules::StageChoice choice = rules::chooseStage(c.level, 20, random);
        EXPECT_EQ(choice.random, c.random);
        // A random stage has no index and reports -1, while a hand-built one leaves maxInitialise
        // at 0.
        EXPECT_EQ(choice.stageIndex, c.stage);
        EXPECT_EQ(choice.maxInitialise, c.maxInitialise);
    }
    // Twin generators from one seed: had chooseStage drawn from the first, its next number would
    // no longer equal the second's.
    engine::Random untouched(3);
    engine::Random reference(3);
    rules::chooseStage(3, 20, untouched);
    EXPECT_EQ(untouched.nextU32(), reference.nextU32()) << "a hand-built level drew from the generator";
    EXPECT_EQ(rules::tutorialIndex(1), 0);
    EXPECT_EQ(rules::tutorialIndex(19), 3);
    // Level 2 has no tutorial, which is reported as -1.
    EXPECT_EQ(rules::tutorialIndex(2), -1);
}
