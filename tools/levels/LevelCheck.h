// LevelCheck.h: every level of a range loaded once, every shuffle solved, the built-in player beside it, on worker threads.
#pragma once

#include "Scripts/Core/Play/LevelModel.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace raftline::levels {

class LevelLoader;

// One level's figures.
struct LevelRow {
    std::int32_t level = 0;
    std::string stage;
    int rafts = 0;
    int seats = 0;
    int colors = 0;
    int docks = 0;
    bool fixedQueue = false;
    int shuffles = 0;         // queues solved (one for a fixed queue, which every seed shares)
    int winnable = 0;         // of those, how many can be won
    int fewestTaps = -1;      // a win taps every raft once; -1 when none can be won
    std::vector<std::uint64_t> unwinnableSeeds;
    int playerPlayed = 0;     // shuffles the built-in player tried
    int playerWon = 0;
    std::string error;        // the level could not be read
    // A fixed queue whose colours do not fill the rafts' seats exactly: what
    // differs, per colour (the game plays the string as written, and such a level
    // stands still or is won with customers left).
    std::string queueMismatch;

    double winnableShare() const { return shuffles > 0 ? static_cast<double>(winnable) / shuffles : 0.0; }
    double playerShare() const { return playerPlayed > 0 ? static_cast<double>(playerWon) / playerPlayed : 0.0; }
};

class LevelCheck {
public:
    struct Settings {
        std::int32_t first = 1;
        std::int32_t last = 200;
        int shuffles = 200;        // seeds 1 to shuffles
        int playerShuffles = 20;   // the built-in player plays the first of them (it runs the whole game)
        int threads = 8;
        std::string scenesDir;     // empty: the built-in scenes
    };

    explicit LevelCheck(Settings settings) : settings_(std::move(settings)) {}

    bool run(std::string& error);
    const std::vector<LevelRow>& rows() const { return rows_; }

    // The levels that fail, one line each with the reason: a fixed queue that
    // does not fill its seats, a fixed queue that cannot be won, a tutorial level with a shuffle that cannot be won, a share
    // below `threshold`, or a level that could not be read.
    std::vector<std::string> failures(double threshold) const;
    void printTable(std::ostream& out, double threshold) const;

    // The queue a raft-built level gets with a shuffle seed, by the builder's own
    // grouping and shuffle, drawn from the entropy source the game's --seed makes.
    static std::vector<engine::Color> queueFor(const LevelModel& model, std::uint64_t seed);
    // The share below which a level fails, from LevelChecker.tool.json in the scene
    // data (the folder, or the built-in copy).
    static bool readThreshold(const std::string& scenesDir, double& threshold, std::string& error);

private:
    LevelRow checkLevel(LevelLoader& loader, std::int32_t level) const;

    Settings settings_;
    std::vector<LevelRow> rows_;
};

}  // namespace raftline::levels
