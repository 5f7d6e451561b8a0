// DifficultyTargets.h: the level curve a designer asks for, band by band, read from LevelChecker.tool.json, and the levels that miss it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace raftline::levels {

struct LevelRow;
struct StageGrade;

// A stretch of levels and what each of its levels must give (every figure
// optional). The figures per level are over the shuffles checked: the median,
// the 10th percentile and every shuffle's own value.
struct DifficultyBand {
    std::string name;
    std::int32_t from = 1;
    std::optional<std::int32_t> to;  // none: every level from `from` on
    bool tutorials = false;          // the band is the tutorial levels alone, not a stretch
    // The band is every hand-built stage that the levels from here on can draw,
    // each graded as the first of those levels that draws it plays it (no level
    // row belongs to it).
    std::optional<std::int32_t> stagesFrom;
    std::optional<double> randomWinEveryShuffleAtLeast;
    std::optional<double> randomWinMedianAtLeast;
    std::optional<double> randomWinMedianAtMost;
    std::optional<double> randomWinMedianBelow;
    std::optional<double> randomWinP10Above;
    std::optional<double> expectedCriticalMedianAtLeast;
    std::optional<double> canBeLostShareAtLeast;  // the share of shuffles on which some order of taps loses
    // Over the stretch: the levels from `trendFrom` to the band's end, ranked by
    // number and by median random-tap win share, must correlate at most this
    // (negative: the share falls as the levels go on)...
    std::optional<double> rankCorrelationAtMost;
    std::int32_t trendFrom = 1;
    // ...and within every run of this many levels, one must be easier (a higher
    // median random-tap win share) than the level before it.
    std::optional<int> breatherWithin;

    bool holds(std::int32_t level) const;
    std::string levelsText() const;  // "41-", "6-40", "the tutorials" or "the stages drawn from 41"
};

class DifficultyTargets {
public:
    // From LevelChecker.tool.json in the scene data (the folder, or the built-in
    // copy): the winnable-share threshold and the bands.
    static bool read(const std::string& scenesDir, DifficultyTargets& targets, std::string& error);
    static bool parse(const std::string& text, DifficultyTargets& targets, std::string& error);

    double winnableShareAtLeast = 0.9;
    std::vector<DifficultyBand> bands;

    // The band that grades the stages drawn from a level on; none when no band does.
    const DifficultyBand* stageBand() const;

    // A band's trend over the rows checked: the rank correlation and the levels
    // it was taken over; none when the band asks for no trend or fewer than
    // three of its levels were checked.
    struct Trend {
        const DifficultyBand* band = nullptr;
        std::int32_t first = 0;
        std::int32_t last = 0;
        double rankCorrelation = 0.0;
        // Every level from the trend's start to the band's end was checked: only
        // then is the trend the band's, and gated.
        bool whole = false;
    };
    std::vector<Trend> trends(const std::vector<LevelRow>& rows) const;

    // One line per miss, each naming the level (or stage), the figure and the band.
    std::vector<std::string> failures(const std::vector<LevelRow>& rows, const std::vector<StageGrade>& stages) const;

private:
    void checkLevel(const LevelRow& row, const DifficultyBand& band, const std::string& what,
                    std::vector<std::string>& out) const;
};

// Spearman's rank correlation (ties share their mean rank); 0 when either side
// does not vary.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace raftline::levels
