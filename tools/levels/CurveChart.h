// CurveChart.h: the level curve drawn for a designer as an SVG chart: random-tap win share by level with its spread, E[crit], the target bands.
#pragma once

#include "tools/levels/DifficultyTargets.h"
#include "tools/levels/LevelCheck.h"

#include <string>
#include <vector>

namespace raftline::levels {

// Levels along x. Above, the median random-tap win share of each level (a line
// through a dot per level, on a scale that spreads the small shares) with the
// band from its 10th to its 90th percentile over the shuffles, and each band's
// target drawn as a shaded box; below, the median E[crit]. Tutorials and fixed
// queues are marked under the axis, and a level that fails is drawn red.
class CurveChart {
public:
    static std::string render(const std::vector<LevelRow>& rows, const DifficultyTargets& targets);
};

}  // namespace raftline::levels
