// ShareChart.h: the winnable share and the built-in player's share by level, drawn as an SVG chart.
#pragma once

#include "tools/levels/LevelCheck.h"

#include <string>
#include <vector>

namespace raftline::levels {

// Bars for the share of shuffles that can be won, a line for the built-in
// player's share, a dashed line at the failing threshold; levels along x.
class ShareChart {
public:
    static std::string render(const std::vector<LevelRow>& rows, double threshold);
};

}  // namespace raftline::levels
