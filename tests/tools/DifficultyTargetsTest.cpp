// DifficultyTargetsTest.cpp: the bands of LevelChecker.tool.json: reading them, each figure's gate naming the level and band, the trend and the breathers.
#include "tools/levels/DifficultyTargets.h"
#include "tools/levels/LevelCheck.h"

#include <gtest/gtest.h>

#include <cmath>

using raftline::levels::DifficultyTargets;
using raftline::levels::LevelRow;
using raftline::levels::StageGrade;

namespace {

// A checked level whose shuffles gave these random-tap win shares, each with
// the same E[crit] and whether it can be lost.
LevelRow rowWith(int level, const std::vector<double>& randomWins, double critical = 3.0, bool losable = true) {
    LevelRow row;
    row.level = level;
    row.stage = "random";
    std::uint64_t seed = 0;
    for (double share : randomWins) {
        raftline::levels::ShuffleFigures s;
        // Seeds count from 1 in list order, so a failure can be traced to its share: in {0.9,
        // 0.45, 0.8} the 0.45 belongs to seed 2.
        s.seed = ++seed;
        s.figures.winnable = share > 0.0;
        s.figures.randomWin = share;
        s.figures.expectedCritical = critical;
        s.figures.canBeLost = losable;
        s.figures.firstMoves = 3;
        s.figures.winningFirstMoves = 2;
        row.figures.push_back(s);
    }
    // Both counts are the length of the list, whatever the shares: three shares give 3 shuffles, 3
    // of them winnable.
    row.shuffles = row.winnable = static_cast<int>(randomWins.size());
    // Comes last, once the figures and counts to be summarised are in place.
    row.summarise();
    return row;
}

// Takes the JSON array of bands and wraps it in a whole document with a winnable share of 0.9. A
// parse error is reported but does not stop the test, which goes on with the targets as parse left
// them.
DifficultyTargets targetsFrom(const std::string& bands) {
    DifficultyTargets targets;
    std::string error;
    EXPECT_TRUE(DifficultyTargets::parse(R"({"winnableShareAtLeast": 0.9, "bands": )" + bands + "}", targets, error)) << error;
    return targets;
}

}  // namespace

// Each figure a band can ask for, missed by one level and met by its
// neighbour: the line names the level, the figure and the band.
TEST(DifficultyTargets, EachFigureAMissNamesTheLevelTheFigureAndTheBand) {
    // The band is a single JSON object, and expected need only be part of the failure line, so
    // some cases leave out its end.
    struct Case {
        const char* band;
        LevelRow missing, meeting;
        const char* expected;
    };
    // Several neighbours sit right on the limit, to fix which side it belongs to: a median of 0.03
    // meets "at least 0.03", while 1.0 misses "below 1.0" and 0.99 meets it. In the 10th
    // percentile case eleven shares put the percentile exactly on the second smallest, 0.002. In
    // the tutorials case level 11 passes with shares of 0.1 and 0.2 because that band does not
    // hold it.
    const Case cases[] = {
        {R"({"name": "first steps", "from": 1, "to": 6, "randomTapWinEveryShuffleAtLeast": 0.5})", rowWith(2, {0.9, 0.45, 0.8}),
         rowWith(3, {0.5, 0.6}),
         "level 2 (random): random-tap win share 0.450 on shuffle seed 2, below 0.500 on some shuffle (band \"first steps\", "
         "levels 1-6)"},
        {R"({"name": "thinking", "from": 41, "randomTapWinMedianAtMost": 0.35})", rowWith(41, {0.2, 0.4, 0.5}),
         rowWith(42, {0.2, 0.3, 0.9}),
         "level 41 (random): median random-tap win share 0.400, above 0.350 (band \"thinking\", levels 41-)"},
        {R"({"name": "thinking", "from": 41, "randomTapWinMedianAtLeast": 0.03})", rowWith(43, {0.01, 0.02, 0.5}),
         rowWith(44, {0.01, 0.03, 0.5}), "level 43 (random): median random-tap win share 0.020, below 0.030"},
        {R"({"name": "rising", "from": 6, "to": 40, "randomTapWinMedianBelow": 1.0})", rowWith(7, {1.0, 1.0, 0.5}),
         rowWith(8, {1.0, 0.99, 0.5}),
         "level 7 (random): median random-tap win share 1.000, not below 1.000 (band \"rising\", levels 6-40)"},
        {R"({"name": "thinking", "from": 41, "randomTapWinP10Above": 0.005})",
         rowWith(45, {0.001, 0.002, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), rowWith(46, {0.006, 0.1, 0.1}),
         "level 45 (random): 10th percentile of the random-tap win share 0.002, not above 0.005 (a wall)"},
        {R"({"name": "thinking", "from": 41, "expectedCriticalMedianAtLeast": 2.0})", rowWith(47, {0.1, 0.2}, 1.5),
         rowWith(48, {0.1, 0.2}, 2.0), "level 47 (random): median E[crit] 1.50, below 2.00 (band \"thinking\", levels 41-)"},
        {R"({"name": "thinking", "from": 41, "canBeLostShareAtLeast": 1.0})", rowWith(49, {0.5, 1.0}, 2.0, false),
         rowWith(50, {0.5, 0.9}, 2.0, true), "level 49 (random): 0.000 of shuffles can be lost, below 1.000"},
        {R"({"name": "tutorials", "tutorials": true, "randomTapWinEveryShuffleAtLeast": 0.5})", rowWith(10, {0.4, 0.9}),
         rowWith(11, {0.1, 0.2}),
         "level 10 (random): random-tap win share 0.400 on shuffle seed 1, below 0.500 on some shuffle (band \"tutorials\", "
         "levels the tutorials)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const DifficultyTargets targets = targetsFrom(std::string("[") + c.band + "]");
        // Both rows are checked together, so exactly one failure shows that the neighbour passed
        // as well as that the first row missed.
        const std::vector<std::string> failures = targets.failures({c.missing, c.meeting}, {});
        // The choice in the message keeps failures[0] from being read when the list is empty.
        ASSERT_EQ(failures.size(), 1u) << (failures.empty() ? "" : failures[0]);
        EXPECT_NE(failures[0].find(c.expected), std::string::npos) << failures[0];
    }
}

// A band with stagesFrom grades the stages handed over as the second argument of failures, not the
// level rows in the first. Its failure line names the stage, its docks and the level that draws
// it.
TEST(DifficultyTargets, EveryStageDrawnIsGradedAgainstItsBandByName) {
    const DifficultyTargets targets = targetsFrom(
        R"([{"name": "every stage drawn", "stagesFrom": 41, "canBeLostShareAtLeast": 1.0}])");
    // Stops the test on null, as the next line dereferences the band.
    ASSERT_NE(targets.stageBand(), nullptr);
    EXPECT_EQ(*targets.stageBand()->stagesFrom, 41);
    StageGrade trivial{12, rowWith(72, {1.0, 1.0}, 0.0, false)};
    // rowWith leaves the docks alone, and the expected line below quotes this 5.
    trivial.row.docks = 5;
    const StageGrade fine{13, rowWith(80, {0.2, 0.3}, 2.5, true)};
    // A level row is no stage: the band holds none.
    const std::vector<std::string> failures = targets.failures({rowWith(72, {1.0}, 0.0, false)}, {trivial, fine});
    // The level row cannot be lost either and would miss the band's 1.0 if it were held to it. A
    // single failure therefore shows that only stage 12 was graded and missed, while stage 13
    // passed.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(
        failures[0].find(
            "stage 12 at 5 docks (as level 72 draws it): 0.000 of shuffles can be lost, below 1.000 (band \"every stage drawn\""),
        std::string::npos)
        << failures[0];
}

// Checks the correlation by itself first, then the trend gate built on it. In the case with ties
// the ranks lie -1.5, 0, 0 and 1.5 from their mean, against -1.5, -0.5, 0.5 and 1.5 for the
// levels. The products add up to 4.5 and the squares to 4.5 and 5, which gives the expected
// quotient.
TEST(DifficultyTargets, TheTrendIsTheRankCorrelationOfLevelAndMedianOverTheStretch) {
    EXPECT_DOUBLE_EQ(raftline::levels::rankCorrelation({1, 2, 3, 4}, {0.9, 0.5, 0.4, 0.1}), -1.0);
    EXPECT_DOUBLE_EQ(raftline::levels::rankCorrelation({1, 2, 3, 4}, {0.1, 0.2, 0.3, 0.4}), 1.0);
    EXPECT_DOUBLE_EQ(raftline::levels::rankCorrelation({1, 2, 3}, {0.5, 0.5, 0.5}), 0.0) << "no spread, no trend";
    // Ties share their mean rank: ranks (1, 2.5, 2.5, 4) against (1, 2, 3, 4).
    EXPECT_NEAR(raftline::levels::rankCorrelation({1, 2, 3, 4}, {0.1, 0.5, 0.5, 0.9}), 4.5 / std::sqrt(5.0 * 4.5), 1e-12);

    const DifficultyTargets targets = targetsFrom(
        R"([{"name": "rising", "from": 3, "to": 6, "trendFrom": 1, "rankCorrelationAtMost": -0.6}])");
    std::vector<LevelRow> falling, flat;
    // Nearly falling: only level 3 is easier than the one before it.
    const double shares[] = {0.9, 0.8, 0.85, 0.6, 0.5, 0.3};
    const double flatShares[] = {0.5, 0.3, 0.6, 0.4, 0.5, 0.3};
    for (int level = 1; level <= 6; ++level) {
        falling.push_back(rowWith(level, {shares[level - 1]}));
        flat.push_back(rowWith(level, {flatShares[level - 1]}));
    }
    const std::vector<DifficultyTargets::Trend> trend = targets.trends(falling);
    ASSERT_EQ(trend.size(), 1u);
    EXPECT_EQ(trend[0].first, 1) << "taken from trendFrom, not from the band's start";
    EXPECT_EQ(trend[0].last, 6);
    // The shares rank 6, 4, 5, 3, 2, 1 against levels 1 to 6. The squared rank differences add up
    // to 68, and 1 - 6 * 68 / (6 * 35) is -0.942857.
    EXPECT_NEAR(trend[0].rankCorrelation, -0.942857142857, 1e-9);
    EXPECT_TRUE(targets.failures(falling, {}).empty());
    // The flat shares rank 4.5, 1.5, 6, 3, 4.5, 1.5, a correlation of about -0.26. That is above
    // the -0.6 allowed, so the gate fails although the figure is negative.
    const std::vector<std::string> failures = targets.failures(flat, {});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("levels 1-6: rank correlation of level number with the median random-tap win share"),
              std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find("above -0.60: difficulty does not rise enough (band \"rising\", levels 3-6)"), std::string::npos)
        << failures[0];
    // A check of part of the stretch tells the trend it saw but does not gate on it.
    const std::vector<LevelRow> part(flat.begin() + 1, flat.end());
    // Level 1 is left out here, so levels 2 to 6 do not fill the stretch from trendFrom to the
    // band's end. The trend is still returned, but with whole false, and the same shares that
    // failed above now pass.
    ASSERT_EQ(targets.trends(part).size(), 1u);
    EXPECT_FALSE(targets.trends(part)[0].whole);
    EXPECT_TRUE(targets.failures(part, {}).empty());
    EXPECT_TRUE(trend[0].whole);
}

// A breather is a level easier than the one before it; every run of N levels
// of the band holds one.
TEST(DifficultyTargets, EveryRunOfLevelsWithoutABreatherIsNamed) {
    const DifficultyTargets targets = targetsFrom(R"([{"name": "rising", "from": 2, "to": 12, "breatherWithin": 3}])");
    // Builds one row per median, numbered from level 1. A single share is its own median, so each
    // list reads as the curve itself.
    const auto rows = [](const std::vector<double>& medians) {
        std::vector<LevelRow> out;
        for (std::size_t i = 0; i < medians.size(); ++i) out.push_back(rowWith(static_cast<int>(i) + 1, {medians[i]}));
        return out;
    };
    // Levels 1-12: breathers at 4, 7 and 10 (each above the level before it).
    EXPECT_TRUE(targets.failures(rows({0.9, 0.8, 0.7, 0.75, 0.6, 0.5, 0.55, 0.4, 0.3, 0.35, 0.2, 0.1}), {}).empty());
    // No breather from 5 to 12 (an equal share is none): the stretch is named once, whole.
    const std::vector<std::string> failures = targets.failures(
        rows({0.9, 0.8, 0.7, 0.75, 0.6, 0.5, 0.4, 0.3, 0.3, 0.2, 0.2, 0.1}), {});
    // Levels 5 to 12 hold six overlapping runs of three without a breather, yet they make one
    // line. Levels 2 and 3 are only two levels before the breather at 4, too few to be named.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("levels 5-12: no breather"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("in 8 levels, where one must come within every 3 (band \"rising\", levels 2-12)"),
              std::string::npos)
        << failures[0];
    // The band's first levels count as a run from its start.
    EXPECT_FALSE(targets.failures(rows({0.9, 0.8, 0.7, 0.6, 0.65}), {}).empty());
}

// The error has to lead to the mistake: it gives the band's index and field, or the expected shape
// of the document when the fault is not in a band.
TEST(DifficultyTargets, ABandThatDoesNotReadIsRefusedWithItsPlace) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text breaks one rule: a missing share, a misspelt field, a missing name or range, a
    // value out of range or of the wrong type, or fields that do not go together. The limits are
    // missed by the smallest step, with "from" at 0 where 1 is the least, and "to" at 4 after a
    // "from" of 5.
    const Case cases[] = {
        {R"({"bands": []})", "LevelChecker.tool.json: expected {\"winnableShareAtLeast\""},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "from": 1, "randomTapWinMedianAtMots": 0.3}]})",
         "LevelChecker.tool.json: bands[0].randomTapWinMedianAtMots: not a field of a band"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"from": 1}]})", "bands[0].name: expected the band's name"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a"}]})", "bands[0].from: expected one of"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "from": 0}]})",
         "bands[0].from: expected a whole number from 1"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "from": 5, "to": 4}]})",
         "bands[0].to: expected a level at or after"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "from": 5, "randomTapWinMedianAtMost": "low"}]})",
         "bands[0].randomTapWinMedianAtMost: expected a number"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "from": 5, "rankCorrelationAtMost": -0.6}]})",
         "bands[0].rankCorrelationAtMost: a trend needs the band's last level"},
        {R"({"winnableShareAtLeast": 0.9, "bands": [{"name": "a", "stagesFrom": 41, "breatherWithin": 5}]})",
         "bands[0].to: a trend, a breather or a last level belongs to a stretch of levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DifficultyTargets targets;
        std::string error;
        EXPECT_FALSE(DifficultyTargets::parse(c.text, targets, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The shipped targets: what the curve of the game is held to.
TEST(DifficultyTargets, TheShippedFileHoldsTheTutorialFirstStepsRisingThinkingAndStageBands) {
    DifficultyTargets targets;
    std::string error;
    ASSERT_TRUE(DifficultyTargets::read("", targets, error)) << error;
    EXPECT_DOUBLE_EQ(targets.winnableShareAtLeast, 0.9);
    std::vector<std::string> names;
    for (const auto& band : targets.bands) names.push_back(band.name);
    // Whole lists are compared, so a band that is added, dropped, renamed or moved fails here and
    // this list has to change with the file.
    EXPECT_EQ(names, (std::vector<std::string>{"tutorials", "first steps", "rising", "thinking", "every stage drawn"}));
    ASSERT_NE(targets.stageBand(), nullptr);
}
