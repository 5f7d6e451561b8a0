// CurveChart.cpp: scales, the target boxes, the spread, the median line, E[crit], the marks and the legend, in plain SVG.
#include "tools/levels/CurveChart.h"

#include "Scripts/Core/Rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace raftline::levels {

namespace {

// Turns checked level rows and the difficulty targets into one SVG string: a logarithmic win-share
// plot above a linear E[crit] plot, with marks, level numbers and two lines of text under them.
// The mappings x, shareY and criticalY turn values into pixels, and target boxes, grid and curves
// go through the same ones, so they stay aligned. SVG paints in document order, so the shaded
// targets and the grid are written before the curves, and the dots after those. The legend text is
// gathered while the boxes are drawn and written last. Rows must come in rising level order,
// because the first and last rows set the x range.
constexpr double kLeft = 56.0;
constexpr double kRight = 56.0;
constexpr double kTop = 56.0;
constexpr double kShareHeight = 260.0;
constexpr double kGap = 26.0;
constexpr double kCriticalHeight = 110.0;
constexpr double kBottomSpace = 76.0;
constexpr double kPlotWidth = 1000.0;
// The share axis: a logarithmic scale from 1 in 1000 to certain, so that both
// a wall (0.005) and the shares of the first levels (0.5 and up) can be read.
constexpr double kLowestShare = 0.001;

// Formats a pixel coordinate to a tenth of a pixel, so 142.67 becomes "142.7".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Formats a value for people to read: %g keeps six significant digits and drops trailing zeros, so
// 0.350 reads "0.35" and 1.0 reads "1".
std::string label(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string CurveChart::render(const std::vector<LevelRow>& rows, const DifficultyTargets& targets) {
    // With no rows the range falls back to level 1 alone, so the axes can still be drawn.
    const std::int32_t first = rows.empty() ? 1 : rows.front().level;
    const std::int32_t last = rows.empty() ? 1 : rows.back().level;
    const double step = kPlotWidth / std::max(1, last - first + 1);
    // Each level sits in the middle of its own slot, and a half level is a slot's edge. With
    // levels 1 to 100 a slot is 10 wide: level 1 lands at 61, while 0.5 gives 56, the left end of
    // the plot, and 100.5 gives 1056, its right end.
    const auto x = [&](double level) { return kLeft + (level - first + 0.5) * step; };
    // A share of 1 maps to the top of the plot (56) and 0.001 to its bottom (316); 0.1 is a third
    // of the way down, at about 142.7. The clamp also keeps a share of 0 away from the logarithm,
    // so such a level is drawn on the bottom line.
    const auto shareY = [](double share) {
        const double clamped = std::clamp(share, kLowestShare, 1.0);
        return kTop + kShareHeight * (std::log10(clamped) / std::log10(kLowestShare));
    };
    // The E[crit] scale grows to the highest 90th percentile, rounded up, and is never shorter
    // than 4, so a set of low values isn't stretched to fill the plot.
    double criticalTop = 4.0;
    for (const LevelRow& row : rows) criticalTop = std::max(criticalTop, std::ceil(row.expectedCritical.p90));
    const double criticalBase = kTop + kShareHeight + kGap + kCriticalHeight;
    const auto criticalY = [&](double value) {
        return criticalBase - kCriticalHeight * std::clamp(value / criticalTop, 0.0, 1.0);
    };
    const double width = kLeft + kPlotWidth + kRight;
    const double height = criticalBase + kBottomSpace;

    std::set<std::int32_t> failing;
    // The levels to draw red are read back from the text of the failures, so this depends on their
    // wording: "level 12 (...)" yields 12. Misses of a trend or a breather begin with "levels "
    // and don't match the prefix with its space, so they colour no dot. No stages are passed, as
    // the chart shows levels only.
    for (const std::string& line : targets.failures(rows, {})) {
        if (line.rfind("level ", 0) == 0) failing.insert(std::atoi(line.c_str() + 6));
    }

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width) << "\" height=\"" << number(height)
        << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << number(kLeft)
        << "\" y=\"18\" font-size=\"13\">Random-tap win share by level (median, with the 10th to "
        << "90th percentile over the shuffles), E[crit] below, and the targets (shaded)</text>\n";

    // The targets: each band's share range as a box over its levels, its E[crit]
    // floor below; a band that asks for a trend gets a bracket over its levels
    // with the trend the checked levels make.
    std::ostringstream legend;
    // Tutorial and stage bands have no single stretch of levels to shade, so they get no box.
    for (const DifficultyBand& band : targets.bands) {
        if (band.tutorials || band.stagesFrom) continue;
        // The band is cut to the levels shown and widened by half a level on both sides to cover
        // whole slots. A band 50-60 on a chart of levels 1 to 20 gives 49.5 and 20.5, and is
        // skipped as lying outside.
        const double from = std::max<double>(band.from, first) - 0.5;
        const double to = std::min<double>(band.to ? *band.to : last, last) + 0.5;
        if (to <= from) continue;
        const bool lower = band.randomWinEveryShuffleAtLeast || band.randomWinMedianAtLeast;
        const bool upper = band.randomWinMedianAtMost.has_value();
        if (lower || upper) {
            const double low = band.randomWinMedianAtLeast         ? *band.randomWinMedianAtLeast
                               : band.randomWinEveryShuffleAtLeast ? *band.randomWinEveryShuffleAtLeast
                                                                   : kLowestShare;
            // A band with only one limit is shaded to the end of the scale on its open side.
            const double high = upper ? *band.randomWinMedianAtMost : 1.0;
            svg << "<rect x=\"" << number(x(from)) << "\" y=\"" << number(shareY(high)) << "\" width=\""
                << number(x(to) - x(from)) << "\" height=\"" << number(shareY(low) - shareY(high))
                << "\" fill=\"#9bd39b\" fill-opacity=\"0.25\"><title>band \"" << band.name << "\", levels " << band.levelsText()
                << "</title></rect>\n";
            legend << (legend.tellp() > 0 ? "; " : "") << band.name << " " << band.levelsText() << ": "
                   << (band.randomWinEveryShuffleAtLeast ? "at least " + label(low) + " on every shuffle"
                                                         : "median " + label(low) + " to " + label(high));
        }
        if (band.expectedCriticalMedianAtLeast) {
            // Values at or above the floor meet the target, so the shading runs from the top of
            // the E[crit] plot down to the floor.
            svg << "<rect x=\"" << number(x(from)) << "\" y=\"" << number(criticalY(criticalTop)) << "\" width=\""
                << number(x(to) - x(from)) << "\" height=\""
                << number(criticalY(*band.expectedCriticalMedianAtLeast) - criticalY(criticalTop))
                << "\" fill=\"#9bd39b\" fill-opacity=\"0.25\"/>\n";
            legend << ", E[crit] at least " << label(*band.expectedCriticalMedianAtLeast);
        }
    }
    // The trends returned belong to bands that have both a last level and a correlation limit, so
    // both optionals can be read here without a test.
    for (const DifficultyTargets::Trend& trend : targets.trends(rows)) {
        const double from = std::max<double>(trend.band->from, first) - 0.5;
        const double to = std::min<double>(*trend.band->to, last) + 0.5;
        const double y = kTop - 6;
        // The path starts 4 below the bracket's line, goes up, across and down again, which leaves
        // a short foot at each end.
        svg << "<path d=\"M" << number(x(from)) << "," << number(y + 4) << " v-4 h" << number(x(to) - x(from))
            << " v4\" fill=\"none\" stroke=\"#3c7a3c\"/>\n"
            << "<text x=\"" << number(x(from) + 4) << "\" y=\"" << number(y - 3) << "\" fill=\"#3c7a3c\">" << trend.band->name
            << " " << trend.band->levelsText() << ": rank correlation " << label(std::round(trend.rankCorrelation * 100) / 100)
            << " over levels " << trend.first << "-" << trend.last << " (at most " << label(*trend.band->rankCorrelationAtMost)
            << ")</text>\n";
    }

    // Axes and grid.
    for (double tick : {0.001, 0.005, 0.01, 0.03, 0.1, 0.35, 1.0}) {
        svg << "<line x1=\"" << number(kLeft) << "\" x2=\"" << number(kLeft + kPlotWidth) << "\" y1=\"" << number(shareY(tick))
            << "\" y2=\"" << number(shareY(tick)) << "\" stroke=\"#e4e4e4\"/>\n"
            << "<text x=\"" << number(kLeft - 6) << "\" y=\"" << number(shareY(tick) + 4) << "\" text-anchor=\"end\">"
            << label(tick) << "</text>\n";
    }
    // About four steps whatever the scale: a top of 4 is ticked by 1, a top of 10 by 2. The step
    // must be at least 1 or the loop would not end.
    for (int tick = 0; tick <= static_cast<int>(criticalTop); tick += std::max(1, static_cast<int>(criticalTop) / 4)) {
        svg << "<line x1=\"" << number(kLeft) << "\" x2=\"" << number(kLeft + kPlotWidth) << "\" y1=\"" << number(criticalY(tick))
            << "\" y2=\"" << number(criticalY(tick)) << "\" stroke=\"#e4e4e4\"/>\n"
            << "<text x=\"" << number(kLeft - 6) << "\" y=\"" << number(criticalY(tick) + 4) << "\" text-anchor=\"end\">" << tick
            << "</text>\n";
    }
    svg << "<text x=\"14\" y=\"" << number(kTop + kShareHeight / 2) << "\" transform=\"rotate(-90 14 "
        << number(kTop + kShareHeight / 2) << ")\" text-anchor=\"middle\">random-tap win share</text>\n"
        << "<text x=\"14\" y=\"" << number(criticalBase - kCriticalHeight / 2) << "\" transform=\"rotate(-90 14 "
        << number(criticalBase - kCriticalHeight / 2) << ")\" text-anchor=\"middle\">E[crit]</text>\n";

    // The spread over the shuffles, then the medians.
    std::ostringstream upper, lower, medians, critical;
    for (const LevelRow& row : rows) {
        if (!row.error.empty() || row.figures.empty()) continue;
        upper << number(x(row.level)) << ',' << number(shareY(row.randomWin.p90)) << ' ';
        // Each lower point is put in front of those before it, so the lower edge runs right to
        // left. Written after the upper edge it closes the outline: p90 of levels 1, 2, 3, then
        // p10 of 3, 2, 1. Appending instead would make the polygon cross itself.
        lower.str(number(x(row.level)) + ',' + number(shareY(row.randomWin.p10)) + ' ' + lower.str());
        medians << number(x(row.level)) << ',' << number(shareY(row.randomWin.median)) << ' ';
        critical << number(x(row.level)) << ',' << number(criticalY(row.expectedCritical.median)) << ' ';
    }
    svg << "<polygon points=\"" << upper.str() << lower.str() << "\" fill=\"#5b8fd6\" fill-opacity=\"0.25\" stroke=\"none\"/>\n"
        << "<polyline points=\"" << medians.str() << "\" fill=\"none\" stroke=\"#2f5fa8\" stroke-width=\"1.2\"/>\n"
        << "<polyline points=\"" << critical.str() << "\" fill=\"none\" stroke=\"#e08a1e\" stroke-width=\"1.2\"/>\n";
    // Levels without figures get no dot, but keep their marks and number under the axis.
    for (const LevelRow& row : rows) {
        const double cx = x(row.level);
        const bool bad = !row.error.empty() || failing.count(row.level);
        if (row.error.empty() && !row.figures.empty()) {
            svg << "<circle cx=\"" << number(cx) << "\" cy=\"" << number(shareY(row.randomWin.median)) << "\" r=\""
                << (bad ? "3" : "1.8") << "\" fill=\"" << (bad ? "#d9534f" : "#2f5fa8") << "\"><title>level " << row.level << " ("
                << row.stage << "): median " << label(row.randomWin.median) << ", 10th-90th percentile "
                << label(row.randomWin.p10) << "-" << label(row.randomWin.p90) << ", E[crit] "
                << label(row.expectedCritical.median) << "</title></circle>\n";
        }
        const double markY = criticalBase + 10;
        if (rules::tutorialIndex(row.level) >= 0) {
            svg << "<path d=\"M" << number(cx) << "," << number(markY - 4) << " l4,7 h-8 z\" fill=\"#8a4fbf\"><title>level "
                << row.level << ": tutorial</title></path>\n";
        }
        if (row.fixedQueue) {
            svg << "<rect x=\"" << number(cx - 2.5) << "\" y=\"" << number(markY + 6)
                << "\" width=\"5\" height=\"5\" fill=\"#444\"><title>level " << row.level << ": fixed queue</title></rect>\n";
        }
        // Up to 25 levels are all numbered; beyond that only the first and each tenth, so the
        // numbers don't run into each other.
        if (rows.size() <= 25 || row.level % 10 == 0 || row.level == first) {
            svg << "<text x=\"" << number(cx) << "\" y=\"" << number(markY + 26) << "\" text-anchor=\"middle\">" << row.level
                << "</text>\n";
        }
    }
    svg << "<text x=\"" << number(kLeft) << "\" y=\"" << number(height - 22) << "\">level. Blue: median random-tap win share "
        << "(log scale) with its 10th-90th percentile band; orange: median E[crit]; triangle: tutorial; square: fixed queue; "
        << "red dot: a level that misses a target</text>\n"
        << "<text x=\"" << number(kLeft) << "\" y=\"" << number(height - 8)
        << "\" fill=\"#3c7a3c\">targets (green): " << legend.str() << "</text>\n"
        << "</svg>\n";
    return svg.str();
}

}  // namespace raftline::levels
