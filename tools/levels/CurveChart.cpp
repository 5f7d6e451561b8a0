// ShareChart.cpp: axes, bars, the player's line and the legend, in plain SVG.
#include "tools/levels/ShareChart.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace raftline::levels {

namespace {

constexpr double kLeft = 50.0;
constexpr double kTop = 30.0;
constexpr double kPlotHeight = 240.0;
constexpr double kBottomSpace = 40.0;
constexpr double kMinBarWidth = 4.0;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string ShareChart::render(const std::vector<LevelRow>& rows, double threshold) {
    const double barWidth = std::max(kMinBarWidth, 800.0 / std::max<std::size_t>(rows.size(), 1));
    const double plotWidth = barWidth * static_cast<double>(rows.size());
    const double width = kLeft + plotWidth + 20.0;
    const double height = kTop + kPlotHeight + kBottomSpace;
    const auto y = [](double share) { return kTop + kPlotHeight * (1.0 - share); };

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width) << "\" height=\"" << number(height)
        << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << number(kLeft) << "\" y=\"18\" font-size=\"13\">Share of shuffles that can be won (bars) and the "
        << "built-in player's share (line), by level</text>\n";
    for (int tick = 0; tick <= 4; ++tick) {
        const double share = tick / 4.0;
        svg << "<line x1=\"" << number(kLeft) << "\" x2=\"" << number(kLeft + plotWidth) << "\" y1=\"" << number(y(share))
            << "\" y2=\"" << number(y(share)) << "\" stroke=\"#ddd\"/>\n"
            << "<text x=\"" << number(kLeft - 6) << "\" y=\"" << number(y(share) + 4) << "\" text-anchor=\"end\">"
            << number(share * 100.0) << "%</text>\n";
    }
    std::ostringstream playerLine;
    bool anyPlayer = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LevelRow& row = rows[i];
        const double x = kLeft + barWidth * static_cast<double>(i);
        const double share = row.error.empty() ? row.winnableShare() : 0.0;
        const char* fill = !row.error.empty() || share < threshold ? "#d9534f" : "#5b8fd6";
        svg << "<rect x=\"" << number(x + barWidth * 0.1) << "\" y=\"" << number(y(share)) << "\" width=\""
            << number(barWidth * 0.8) << "\" height=\"" << number(kPlotHeight * share) << "\" fill=\"" << fill
            << "\"><title>level " << row.level << ": " << number(share * 100.0) << "% winnable</title></rect>\n";
        if (row.playerPlayed > 0) {
            if (anyPlayer) playerLine << ' ';
            playerLine << number(x + barWidth * 0.5) << ',' << number(y(row.playerShare()));
            anyPlayer = true;
        }
        const bool labelled = rows.size() <= 25 || row.level % 10 == 0 || i == 0;
        if (labelled) {
            svg << "<text x=\"" << number(x + barWidth * 0.5) << "\" y=\"" << number(kTop + kPlotHeight + 14)
                << "\" text-anchor=\"middle\">" << row.level << "</text>\n";
        }
    }
    if (anyPlayer) {
        svg << "<polyline points=\"" << playerLine.str() << "\" fill=\"none\" stroke=\"#e08a1e\" stroke-width=\"1.5\"/>\n";
    }
    svg << "<line x1=\"" << number(kLeft) << "\" x2=\"" << number(kLeft + plotWidth) << "\" y1=\"" << number(y(threshold))
        << "\" y2=\"" << number(y(threshold)) << "\" stroke=\"#d9534f\" stroke-dasharray=\"4 3\"/>\n"
        << "<text x=\"" << number(kLeft + plotWidth / 2) << "\" y=\"" << number(height - 6)
        << "\" text-anchor=\"middle\">level (dashed: the failing threshold, red bars: failing levels)</text>\n"
        << "</svg>\n";
    return svg.str();
}

}  // namespace raftline::levels
