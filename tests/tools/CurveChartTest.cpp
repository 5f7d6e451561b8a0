// CurveChartTest.cpp: the designer's chart: the median line and its spread, E[crit], the target boxes, and the marks for tutorials, fixed queues and misses.
#include "tools/levels/CurveChart.h"

#include <gtest/gtest.h>

#include <regex>

using raftline::levels::DifficultyTargets;
using raftline::levels::LevelRow;

namespace {

// Renders a chart from eight made-up levels and checks the SVG text for its shapes, titles and
// colours. rowWith turns a list of win shares into a summarised row, one shuffle per share with
// seeds from 1, and count tells how often a pattern occurs in the result. The rows are varied so
// that tutorials, a fixed queue, a level inside its band and one outside it all appear.
LevelRow rowWith(int level, const std::vector<double>& randomWins, double critical, bool fixedQueue = false) {
    LevelRow row;
    row.level = level;
    row.stage = fixedQueue ? "hand-built 9" : "random";
    row.fixedQueue = fixedQueue;
    std::uint64_t seed = 0;
    for (double share : randomWins) {
        raftline::levels::ShuffleFigures s;
        s.seed = ++seed;
        s.figures.winnable = true;
        s.figures.randomWin = share;
        s.figures.expectedCritical = critical;
        s.figures.canBeLost = true;
        row.figures.push_back(s);
    }
    row.shuffles = row.winnable = static_cast<int>(randomWins.size());
    row.summarise();
    return row;
}

// The pattern is a regular expression, so brackets and dots in it are not taken literally. Matches
// do not overlap.
int count(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

}  // namespace

TEST(CurveChart, DrawsTheMedianItsSpreadECritTheTargetsAndTheMarks) {
    DifficultyTargets targets;
    std::string error;
    ASSERT_TRUE(DifficultyTargets::parse(R"({"winnableShareAtLeast": 0.9, "bands": [
        {"name": "first steps", "from": 1, "to": 6, "randomTapWinEveryShuffleAtLeast": 0.5},
        {"name": "thinking", "from": 7, "randomTapWinMedianAtLeast": 0.03, "randomTapWinMedianAtMost": 0.35,
         "expectedCriticalMedianAtLeast": 2}]})",
                                         targets, error))
        << error;
    std::vector<LevelRow> rows;
    for (int level = 1; level <= 8; ++level) rows.push_back(rowWith(level, {0.6, 0.7, 0.9}, 1.0));
    // Rows are stored from index 0, so level 5 is rows[4].
    rows[4] = rowWith(5, {0.55, 0.6}, 1.0);      // a tutorial
    // The median 0.2 lies between 0.03 and 0.35, and E[crit] 2.5 is at least 2.
    rows[6] = rowWith(7, {0.1, 0.2, 0.3}, 2.5);  // within the thinking band
    // The median 0.5 is above 0.35 and E[crit] 1.0 is below 2, so it misses on both figures.
    rows[7] = rowWith(8, {0.5}, 1.0, true);      // misses it, with a fixed queue
    const std::string svg = raftline::levels::CurveChart::render(rows, targets);

    // Searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(count(svg, "<polygon "), 1) << "the 10th-90th percentile band";
    EXPECT_EQ(count(svg, "<polyline "), 2) << "the median share and the median E[crit]";
    EXPECT_EQ(count(svg, "<circle "), 8) << "a dot per level";
    EXPECT_EQ(count(svg, R"(<title>band "first steps", levels 1-6</title>)"), 1);
    EXPECT_EQ(count(svg, R"(<title>band "thinking", levels 7-</title>)"), 1);
    EXPECT_EQ(count(svg, "<title>level 1: tutorial</title>"), 1);
    EXPECT_EQ(count(svg, "<title>level 5: tutorial</title>"), 1);
    // With levels 1 and 5 found above, a total of 2 shows that no other level carries the mark.
    EXPECT_EQ(count(svg, ": tutorial</title>"), 2);
    EXPECT_EQ(count(svg, "<title>level 8: fixed queue</title>"), 1);
    EXPECT_EQ(count(svg, ": fixed queue</title>"), 1);
    // Level 8 misses its band and is drawn red; level 7 meets it.
    EXPECT_EQ(count(svg, R"(fill="#d9534f"><title>level 8 )"), 1);
    EXPECT_EQ(count(svg, R"(fill="#d9534f"><title>level 7 )"), 0);
    // Percentiles are interpolated: among 0.1, 0.2 and 0.3 the 10th lies a fifth of the way from
    // the first to the second, at 0.12, and the 90th at 0.28. A plain find is used because the
    // brackets would form a group in a pattern.
    EXPECT_NE(svg.find("<title>level 7 (random): median 0.2, 10th-90th percentile 0.12-0.28, E[crit] 2.5</title>"),
              std::string::npos);
}
