// LevelCheck.h: every level of a range loaded once, every shuffle solved and measured, the built-in player beside it, on worker threads.
#pragma once

#include "Scripts/Core/Play/LevelModel.h"
#include "tools/levels/LevelDifficulty.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace raftline::levels {

class DifficultyTargets;
class LevelLoader;

// A figure over the shuffles of a level: its 10th percentile, median and 90th
// percentile (between two shuffles' values, the point in proportion).
struct Spread {
    double p10 = 0.0;
    double median = 0.0;
    double p90 = 0.0;
};
Spread spreadOf(std::vector<double> values);

// One shuffle's figures.
struct ShuffleFigures {
    std::uint64_t seed = 0;
    LevelDifficulty::Figures figures;
};

// One level's figures.
struct LevelRow {
    std::int32_t level = 0;
    std::string stage;
    int rafts = 0;
    int seats = 0;
    int colors = 0;
    int docks = 0;
    bool fixedQueue = false;
    int shuffles = 0;     // queues solved (one for a fixed queue, which every seed shares)
    int winnable = 0;     // of those, how many can be won
    int fewestTaps = -1;  // a win taps every raft once; -1 when none can be won
    std::vector<std::uint64_t> unwinnableSeeds;
    int playerPlayed = 0;  // shuffles the built-in player tried
    int playerWon = 0;
    std::string error;  // the level could not be read
    // A fixed queue whose colours do not fill the rafts' seats exactly: what
    // differs, per colour (the game plays the string as written, and such a level
    // stands still or is won with customers left).
    std::string queueMismatch;

    // The cluster as read: each raft's name, palette colour (-1 off the palette),
    // seats and the rafts that cover it.
    struct Raft {
        std::string name;
        int color = -1;
        int seats = 0;
        std::vector<int> coveredBy;
    };
    std::vector<Raft> cluster;

    // The exact difficulty figures of each queue solved, in seed order, and their
    // spreads over the shuffles.
    std::vector<ShuffleFigures> figures;
    Spread randomWin;
    Spread expectedCritical;
    Spread winningFirstMoves;
    int firstMoves = 0;          // the same for every queue: the rafts nothing covers at the start
    double canBeLostShare = 0;   // the share of queues on which some order of taps loses
    double randomWinLowest = 0;  // the lowest shuffle's

    // Fills the spreads, the lowest share and the losable share from `figures`.
    void summarise();

    double winnableShare() const { return shuffles > 0 ? static_cast<double>(winnable) / shuffles : 0.0; }
    double playerShare() const { return playerPlayed > 0 ? static_cast<double>(playerWon) / playerPlayed : 0.0; }
};

// A hand-built stage as a level past the checked range draws it: levels there
// draw from every stage, each with the docks and groups of that level.
struct StageGrade {
    int stageIndex = 0;
    LevelRow row;  // row.level: the first level of the graded stretch that draws the stage
};

class LevelCheck {
public:
    struct Settings {
        std::int32_t first = 1;
        std::int32_t last = 200;
        int shuffles = 200;       // seeds 1 to shuffles
        int playerShuffles = 20;  // the built-in player plays the first of them (it runs the whole game)
        int threads = 8;
        std::string scenesDir;  // empty: the built-in scenes
        // Grade every hand-built stage a level draw can reach, as the first level
        // from here on that draws it plays it; 0: grade none.
        std::int32_t gradeStagesFrom = 0;
    };

    explicit LevelCheck(Settings settings) : settings_(std::move(settings)) {}

    bool run(std::string& error);
    const std::vector<LevelRow>& rows() const { return rows_; }
    const std::vector<StageGrade>& stages() const { return stages_; }
    const Settings& settings() const { return settings_; }

    // The levels that fail, one line each with the reason: a fixed queue that
    // does not fill its seats, a fixed queue that cannot be won, a tutorial level with a shuffle that cannot be won, a share
    // below `threshold`, or a level that could not be read.
    std::vector<std::string> failures(double threshold) const;
    // Those, then every level or stage that misses a difficulty band.
    std::vector<std::string> failures(const DifficultyTargets& targets) const;
    void printTable(std::ostream& out, double threshold) const;
    // The stages graded, one row each, and each band's trend.
    void printStages(std::ostream& out) const;
    void printTrends(std::ostream& out, const DifficultyTargets& targets) const;
    // Everything measured, for other tools: settings, levels with every shuffle, stages, trends, failures.
    std::string json(const DifficultyTargets& targets) const;

    // The queue a raft-built level gets with a shuffle seed, by the builder's own
    // grouping and shuffle, drawn from the entropy source the game's --seed makes.
    static std::vector<engine::Color> queueFor(const LevelModel& model, std::uint64_t seed);
    // The share below which a level fails, from LevelChecker.tool.json in the scene
    // data (the folder, or the built-in copy).
    static bool readThreshold(const std::string& scenesDir, double& threshold, std::string& error);

private:
    LevelRow checkLevel(LevelLoader& loader, std::int32_t level, bool withPlayer) const;
    // The stage indices a draw can reach, each with the first level from
    // `gradeStagesFrom` on that draws it.
    std::vector<std::pair<int, std::int32_t>> stagesToGrade(LevelLoader& loader) const;

    Settings settings_;
    std::vector<LevelRow> rows_;
    std::vector<StageGrade> stages_;
};

}  // namespace raftline::levels
