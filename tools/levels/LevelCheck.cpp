// LevelCheck.cpp: the worker threads, one row per level and per graded stage, the spreads, the failing levels, the tables and the JSON.
#include "tools/levels/LevelCheck.h"

#include "Scripts/Core/ColorTally.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Core/Spawner/CustomerSpawner.h"
#include "Scripts/Managers/GameManager.h"
#include "app/common/GameApp.h"
#include "Scripts/Core/Play/SettledPlay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "tools/levels/DifficultyTargets.h"
#include "tools/levels/LevelLoader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

namespace raftline::levels {

namespace {

constexpr const char* kThresholdKey = "winnableShareAtLeast";
// The built-in player's game time per level before it counts as standing still.
constexpr double kPlayerSecondsLimit = 300.0;
// How far past its start a graded stretch is searched for a level that draws a
// stage: a stage no level this far draws is not drawn in any game's reach.
constexpr std::int32_t kStageSearchLevels = 100000;

// Index 0 is a tutorial too, so the test is for zero or more. failures() asks more of these levels
// than of the rest: one shuffle that cannot be won is enough to fail them.
bool isTutorialLevel(std::int32_t level) { return rules::tutorialIndex(level) >= 0; }

// Three decimals, so 0.12345 gives "0.123". Only the text is rounded: the comparison with the
// threshold uses the full value, so a share of 0.8996 fails a threshold of 0.9 although both print
// as 0.900.
std::string formatShare(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", share);
    return text;
}

std::string formatFigure(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The median of the winning first taps, of the first taps there are: "2.5/3".
std::string formatFirstMoves(const LevelRow& row) {
    // One decimal is enough to show a median that falls halfway between two counts: 2 and 3 give
    // 2.5.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f/%d", row.winningFirstMoves.median, row.firstMoves);
    return text;
}

// The caller picks the number format, formatShare or formatFigure. Three shares make 17 characters
// ("0.000/0.000/0.000") and three figures below 10 make 14, which are the column widths that
// printTable and printStages set; a longer text pushes the rest of its row to the right.
std::string formatSpread(const Spread& s, std::string (*format)(double)) {
    return format(s.p10) + "/" + format(s.median) + "/" + format(s.p90);
}

nlohmann::ordered_json spreadJson(const Spread& s) { return {{"p10", s.p10}, {"median", s.median}, {"p90", s.p90}}; }

// Serves the levels and the graded stages alike; json() adds the stage index to the latter. The
// ordered type keeps the keys in the order they are assigned here.
nlohmann::ordered_json rowJson(const LevelRow& row) {
    nlohmann::ordered_json j;
    j["level"] = row.level;
    j["stage"] = row.stage;
    // A row with an error has no complete figures, so it ends after the level, the stage and the
    // reason. The stage is an empty string when the load itself failed, because checkLevel fills
    // it only after a load that worked.
    if (!row.error.empty()) {
        j["error"] = row.error;
        return j;
    }
    j["rafts"] = row.rafts;
    j["seats"] = row.seats;
    j["colours"] = row.colors;
    j["docks"] = row.docks;
    j["queue"] = row.fixedQueue ? "fixed" : "shuffled";
    j["winnableShare"] = row.winnableShare();
    j["fewestTaps"] = row.fewestTaps;
    // Left out when the built-in player tried no shuffle, as for every graded stage, so that a
    // share of 0 in the output means games played and none won.
    if (row.playerPlayed > 0) j["playerShare"] = row.playerShare();
    j["playerGames"] = row.playerPlayed;
    j["randomTapWin"] = spreadJson(row.randomWin);
    j["randomTapWinLowest"] = row.randomWinLowest;
    j["expectedCritical"] = spreadJson(row.expectedCritical);
    j["firstMoves"] = row.firstMoves;
    j["winningFirstMoves"] = spreadJson(row.winningFirstMoves);
    j["canBeLostShare"] = row.canBeLostShare;
    nlohmann::ordered_json cluster = nlohmann::ordered_json::array();
    for (const LevelRow::Raft& raft : row.cluster) {
        // The numbers in coveredBy are positions in this same array, counted from 0, so the order
        // of the rafts must stay that of the cluster.
        cluster.push_back({{"name", raft.name}, {"colour", raft.color}, {"seats", raft.seats}, {"coveredBy", raft.coveredBy}});
    }
    j["rafts"] = std::move(cluster);
    nlohmann::ordered_json shuffles = nlohmann::ordered_json::array();
    for (const ShuffleFigures& s : row.figures) {
        shuffles.push_back({{"seed", s.seed},
                            {"winnable", s.figures.winnable},
                            {"randomTapWin", s.figures.randomWin},
                            {"firstMoves", s.figures.firstMoves},
                            {"winningFirstMoves", s.figures.winningFirstMoves},
                            {"expectedCritical", s.figures.expectedCritical},
                            {"canBeLost", s.figures.canBeLost},
                            {"states", s.figures.states}});
    }
    j["shuffles"] = std::move(shuffles);
    return j;
}

}  // namespace

// Works from `figures` alone, so it has to run after the last shuffle is added. With no figures
// the spreads and both shares come out as 0.
void LevelRow::summarise() {
    std::vector<double> wins, critical, winningFirst;
    int losable = 0;
    for (const ShuffleFigures& s : figures) {
        wins.push_back(s.figures.randomWin);
        critical.push_back(s.figures.expectedCritical);
        winningFirst.push_back(s.figures.winningFirstMoves);
        losable += s.figures.canBeLost ? 1 : 0;
        // Each pass overwrites the last one; that loses nothing, as the count does not depend on
        // the queue.
        firstMoves = s.figures.firstMoves;
    }
    // spreadOf takes its values by copy and sorts the copy, so `wins` is still whole for the
    // search for the lowest below.
    randomWin = spreadOf(wins);
    expectedCritical = spreadOf(critical);
    winningFirstMoves = spreadOf(winningFirst);
    randomWinLowest = wins.empty() ? 0.0 : *std::min_element(wins.begin(), wins.end());
    // The cast makes this a division of doubles: 3 losable shuffles of 200 give 0.015, where
    // integers would give 0.
    canBeLostShare = figures.empty() ? 0.0 : static_cast<double>(losable) / static_cast<double>(figures.size());
}

Spread spreadOf(std::vector<double> values) {
    Spread s;
    // This must come before the lambda is used: the size is unsigned, so size() - 1 on an empty
    // list would wrap to a huge index.
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    // Puts the percentile at place q * (n - 1) in the sorted values and interpolates between its
    // two neighbours. For 0.2, 0.4, 0.6, 0.8 the median is at place 1.5, halfway from 0.4 to 0.6,
    // so 0.5; the 10th percentile is at place 0.3, so 0.2 + 0.3 * 0.2 = 0.26.
    const auto at = [&values](double q) {
        const double place = q * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(std::floor(place));
        // Keeps the upper neighbour inside the list. With a single value the place is 0 and both
        // neighbours are that value, so all three percentiles equal it.
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (place - static_cast<double>(below)) * (values[above] - values[below]);
    };
    s.p10 = at(0.1);
    s.median = at(0.5);
    s.p90 = at(0.9);
    return s;
}

std::vector<engine::Color> LevelCheck::queueFor(const LevelModel& model, std::uint64_t seed) {
    // A queue written into the level is played as it stands, and the seed has no effect on it.
    if (model.fixedQueue) return model.queue;
    // A new source for each call, so the queue follows from the model and the seed alone,
    // whichever worker asks and in whatever order.
    engine::SystemEntropySource entropy(seed);
    return CustomerSpawner::GroupedShuffle(model.builderInput, model.groupSize, entropy);
}

bool LevelCheck::readThreshold(const std::string& scenesDir, double& threshold, std::string& error) {
    DifficultyTargets targets;
    // On failure `threshold` keeps the value the caller gave it and `error` comes from the reader.
    if (!DifficultyTargets::read(scenesDir, targets, error)) return false;
    threshold = targets.winnableShareAtLeast;
    return true;
}

// Fills one row from the load to the player's games. Trouble with the level is reported in
// row.error, not by stopping the run, so the other levels are still checked. It changes no member
// of LevelCheck, which lets the workers call it at the same time, each with its own loader.
LevelRow LevelCheck::checkLevel(LevelLoader& loader, std::int32_t level, bool withPlayer) const {
    LevelRow row;
    row.level = level;
    LevelModel model;
    if (!loader.load(level, model, row.error)) return row;
    row.stage = model.stage;
    row.rafts = static_cast<int>(model.rafts.size());
    row.docks = model.docks;
    row.fixedQueue = model.fixedQueue;
    // Holds the distinct palette classes of the cluster; its size at the end is the number of
    // colours.
    std::set<int> colors;
    for (const RaftModel& raft : model.rafts) {
        LevelRow::Raft entry{raft.name, rules::paletteClass(raft.color), raft.seats, {}};
        for (int r = 0; r < static_cast<int>(model.rafts.size()); ++r) {
            // coveredBy in the model is a bit mask in which bit r stands for raft r. A mask of 5
            // (binary 101) becomes the list 0, 2.
            if (raft.coveredBy >> r & 1u) entry.coveredBy.push_back(r);
        }
        row.cluster.push_back(std::move(entry));
        row.seats += raft.seats;
        // Rafts off the palette all share a negative class, so each gets a key of its own and
        // counts as a separate colour. With classes 0 and 2 in the set, the next such raft gets
        // 102 and the one after it 103; the key cannot repeat because the set grows with each
        // insert.
        colors.insert(rules::paletteClass(raft.color) >= 0 ? rules::paletteClass(raft.color)
                                                           : 100 + static_cast<int>(colors.size()));
    }
    row.colors = static_cast<int>(colors.size());
    // Compares customers with seats, colour by colour. A mismatch does not end the check: the
    // queue is still solved and measured, and failures() reports the mismatch ahead of the result
    // of that solve.
    if (model.fixedQueue) {
        ColorTally tally;
        for (const engine::Color& customer : model.queue) tally.addCustomer(rules::paletteClass(customer));
        for (const RaftModel& raft : model.rafts) tally.addSeats(rules::paletteClass(raft.color), raft.seats);
        row.queueMismatch = tally.mismatch();
    }

    // A fixed queue is the same for every seed: one solve answers them all.
    const int queues = model.fixedQueue ? 1 : settings_.shuffles;
    // Seeds count from 1, as in the player's loop below, so a seed means the same shuffle in both.
    for (int s = 1; s <= queues; ++s) {
        const auto seed = static_cast<std::uint64_t>(s);
        const SettledPlay::Puzzle puzzle = SettledPlay::puzzleFor(model, queueFor(model, seed));
        // A non-empty text is the reason the puzzle cannot be measured. The row is returned before
        // summarise(), so its spreads stay at 0; the tables and the JSON print the error in place
        // of the figures.
        if (const std::string unsupported = SettledPlay::unsupported(puzzle); !unsupported.empty()) {
            row.error = unsupported;
            return row;
        }
        // The measures meet every settled state, so they know whether some order
        // wins; a win taps every raft once.
        const LevelDifficulty::Figures figures = LevelDifficulty::measure(puzzle);
        ++row.shuffles;
        if (figures.winnable) {
            ++row.winnable;
            row.fewestTaps = row.rafts;
        } else {
            row.unwinnableSeeds.push_back(seed);
        }
        row.figures.push_back({seed, figures});
    }
    row.summarise();
    // The player's seeds are the first of those solved: with 20 player shuffles it plays 20 of 200
    // queues, but only 5 if 5 were solved. A fixed queue gets one game at most, and none when
    // playerShuffles is 0.
    const int playerQueues = !withPlayer        ? 0
                             : model.fixedQueue ? std::min(1, settings_.playerShuffles)
                                                : std::min(settings_.playerShuffles, queues);
    for (int s = 1; s <= playerQueues; ++s) {
        ++row.playerPlayed;
        // A game that gives no result counts as played and not won, so it lowers the player's
        // share.
        if (loader.autoplayWins(level, static_cast<std::uint64_t>(s), kPlayerSecondsLimit).value_or(false)) ++row.playerWon;
    }
    return row;
}

// Replays the stage choice for each level of the search stretch without loading any of them. The
// loader must have been initialised, since the number of stages is read from the scene in its
// world.
std::vector<std::pair<int, std::int32_t>> LevelCheck::stagesToGrade(LevelLoader& loader) const {
    std::vector<std::pair<int, std::int32_t>> stages;
    if (settings_.gradeStagesFrom <= 0) return stages;
    engine::GameObject* camera = loader.world().mainCameraObject();
    const GameManager* game = camera ? camera->getComponent<GameManager>() : nullptr;
    // Without a camera, a GameManager on it or a parent for the stages there is nothing to count,
    // so no stage is graded and no error is raised.
    if (!game || !game->StageParent) return stages;
    const int stageCount = game->StageParent->childCount();
    std::map<int, std::int32_t> firstLevel;
    for (std::int32_t level = settings_.gradeStagesFrom; level < settings_.gradeStagesFrom + kStageSearchLevels; ++level) {
        // Seeded with the level number and made anew for each level, so a choice does not depend
        // on the levels searched before it.
        engine::Random random(level);
        const rules::StageChoice choice = rules::chooseStage(level, stageCount, random);
        // emplace leaves an existing entry alone and the levels go upwards, so each stage keeps
        // the lowest level that draws it. If levels 43 and 57 both draw stage 6, the entry stays
        // 43. Random choices and indices past the last stage are passed over.
        if (!choice.random && choice.stageIndex < stageCount) firstLevel.emplace(choice.stageIndex, level);
    }
    // The map hands the stages over by ascending index, which fixes the order of the jobs and of
    // the rows in stages_.
    for (const auto& [stage, level] : firstLevel) stages.emplace_back(stage, level);
    return stages;
}

// Returns false only when a loader could not be initialised. Levels that cannot be read or
// measured leave their reason in their row, and the run still succeeds.
bool LevelCheck::run(std::string& error) {
    // Both ends count, so 1 to 200 is 200 levels; a range that ends before it starts gives none.
    const int levels = std::max(0, settings_.last - settings_.first + 1);
    const int threads = std::max(1, settings_.threads);
    // Made here, one after another: each app points the process's log at its own
    // platform while it lives, and they must unwind in the opposite order.
    std::vector<std::unique_ptr<LevelLoader>> loaders;
    for (int t = 0; t < threads; ++t) loaders.push_back(std::make_unique<LevelLoader>(settings_.scenesDir));
    std::mutex logLock;
    // Every worker reads the same scenes, so each of them says what the reading
    // found: once is enough.
    std::set<std::string, std::less<>> said;
    // Workers log at the same time, so the lock covers both the set and the print. The lambda
    // refers to locals of this function, which is why the former sink is put back before they go
    // out of scope.
    const engine::LogSink previous = engine::setLogSink([&logLock, &said](engine::LogLevel level, std::string_view message) {
        const std::lock_guard<std::mutex> lock(logLock);
        // Only the text is compared: the same message at another log level is dropped as well.
        if (!said.emplace(message).second) return;
        // The precision is given because a string_view need not end in a null character.
        std::fprintf(stderr, "raftline-levels: %s: %.*s\n", level == engine::LogLevel::Warning ? "warning" : "error",
                     static_cast<int>(message.size()), message.data());
    });

    // The levels first, then the stages to grade; every worker finds the same
    // stages (a pure function of the scene data), the first to start lists them.
    rows_.assign(static_cast<std::size_t>(levels), LevelRow{});
    stages_.clear();
    std::vector<std::pair<int, std::int32_t>> toGrade;
    std::once_flag listed;
    std::atomic<int> next{0};
    std::vector<std::string> initErrors(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is copied because the loop goes on changing it. Everything else is held by reference
        // and outlives the threads, which are joined below.
        workers.emplace_back([&, t] {
            LevelLoader& loader = *loaders[static_cast<std::size_t>(t)];
            // A worker whose loader fails takes no job; the others go through the whole list, but
            // the run still ends in failure.
            if (!loader.init(initErrors[static_cast<std::size_t>(t)])) return;
            // Late workers wait here until the list is ready, so all of them see toGrade filled
            // and stages_ at its final size before they take a job.
            std::call_once(listed, [&] {
                toGrade = stagesToGrade(loader);
                stages_.resize(toGrade.size());
            });
            // Can be counted only after the list is made. With 200 levels and 12 stages there are
            // 212 jobs: 0 to 199 are levels, and job 205 is entry 5 of toGrade.
            const int jobs = levels + static_cast<int>(toGrade.size());
            // The atomic increment gives each index to one worker alone. Jobs are taken one at a
            // time, so slow levels do not hold up a fixed share of the work.
            for (int i = next++; i < jobs; i = next++) {
                if (i < levels) {
                    rows_[static_cast<std::size_t>(i)] = checkLevel(loader, settings_.first + i, true);
                } else {
                    const auto& [stage, level] = toGrade[static_cast<std::size_t>(i - levels)];
                    stages_[static_cast<std::size_t>(i - levels)] = {stage, checkLevel(loader, level, false)};
                }
            }
        });
    }
    // All results are complete only from here on; the sink, the loaders and the error slots must
    // not be touched before.
    for (std::thread& worker : workers) worker.join();
    engine::setLogSink(previous);
    while (!loaders.empty()) loaders.pop_back();
    // The first error in thread order is the one reported, whichever came first in time.
    for (const std::string& e : initErrors) {
        if (e.empty()) continue;
        error = e;
        return false;
    }
    return true;
}

// Each level gives at most one line, for the first reason that applies, so the order of the tests
// matters: an unreadable level has no figures to judge, and a queue that does not fit its seats
// explains more than the lost solve that may follow from it.
std::vector<std::string> LevelCheck::failures(double threshold) const {
    std::vector<std::string> out;
    for (const LevelRow& row : rows_) {
        const std::string level = "level " + std::to_string(row.level) + " (" + row.stage + ")";
        if (!row.error.empty()) {
            out.push_back(level + ": " + row.error);
        } else if (!row.queueMismatch.empty()) {
            out.push_back(level + ": its fixed queue does not fill the rafts' seats (" + row.queueMismatch + ")");
        } else if (row.fixedQueue && row.winnable == 0) {
            out.push_back(level + ": its fixed queue cannot be won");
        } else if (isTutorialLevel(row.level) && !row.unwinnableSeeds.empty()) {
            // Names the first ten seeds at most; with 12 of them the list ends in ", ..." while
            // the count before it still says 12.
            std::string seeds;
            for (std::size_t i = 0; i < row.unwinnableSeeds.size() && i < 10; ++i)
                seeds += (i ? ", " : "") + std::to_string(row.unwinnableSeeds[i]);
            if (row.unwinnableSeeds.size() > 10) seeds += ", ...";
            out.push_back(level + ": a tutorial level with " + std::to_string(row.unwinnableSeeds.size()) +
                          " shuffle(s) that cannot be won (seeds " + seeds + ")");
        } else if (row.winnableShare() < threshold) {
            out.push_back(level + ": " + formatShare(row.winnableShare()) + " of shuffles can be won, below " +
                          formatShare(threshold));
        }
    }
    // Stages are reported here only for an error. Their figures are not held to the threshold; the
    // bands judge them in the overload below.
    for (const StageGrade& grade : stages_) {
        if (grade.row.error.empty()) continue;
        out.push_back("stage " + std::to_string(grade.stageIndex) + " (as level " + std::to_string(grade.row.level) +
                      " draws it): " + grade.row.error);
    }
    return out;
}

// Takes the threshold from the targets, so the lines of both kinds rest on the same settings.
std::vector<std::string> LevelCheck::failures(const DifficultyTargets& targets) const {
    std::vector<std::string> out = failures(targets.winnableShareAtLeast);
    for (std::string& line : targets.failures(rows_, stages_)) out.push_back(std::move(line));
    return out;
}

// `threshold` is only quoted in the heading; which levels fail is decided in failures().
void LevelCheck::printTable(std::ostream& out, double threshold) const {
    out << "# levels " << settings_.first << "-" << settings_.last << ", shuffle seeds 1-" << settings_.shuffles
        << "; winnable: the share of shuffles that some order of taps wins under settled play (exact);\n"
        << "# taps: the fewest taps of a win (every raft once); player: the built-in player's share over seeds 1-"
        << settings_.playerShuffles << " (a fixed queue: one game); a level fails below " << formatShare(threshold) << "\n"
        << "# over the shuffles, 10th percentile/median/90th percentile, each exact under settled play: random-tap: the\n"
        << "# chance that tapping any raft nothing covers, each as likely, wins; E[crit]: the choices with a losing tap\n"
        << "# that a player who keeps to winning taps (each as likely) meets; first: the median of the first taps that\n"
        << "# can still win, of the rafts nothing covers at the start; losable: the share of shuffles some order loses\n";
    out << "level  stage            rafts  seats  colours  docks  queue     winnable  taps  player  random-tap         "
           "E[crit]         first     losable\n";
    for (const LevelRow& row : rows_) {
        // Each row is built in a stream of its own, because std::left and std::right stay in force
        // until changed and would otherwise alter the caller's stream.
        std::ostringstream line;
        line << std::setw(5) << row.level << "  " << std::left << std::setw(15) << row.stage << std::right;
        if (!row.error.empty()) {
            line << "  error: " << row.error;
        } else {
            // Joined into one string first, since setw pads only the next item written.
            const std::string first = formatFirstMoves(row);
            line << "  " << std::setw(5) << row.rafts << "  " << std::setw(5) << row.seats << "  " << std::setw(7) << row.colors
                 << "  " << std::setw(5) << row.docks << "  " << std::left << std::setw(8)
                 << (row.fixedQueue ? "fixed" : "shuffled") << std::right << "  " << std::setw(8)
                 << formatShare(row.winnableShare()) << "  " << std::setw(4)
                 << (row.fewestTaps < 0 ? std::string("-") : std::to_string(row.fewestTaps)) << "  " << std::setw(6)
                 << (row.playerPlayed ? formatShare(row.playerShare()) : std::string("-")) << "  " << std::left << std::setw(17)
                 << formatSpread(row.randomWin, formatShare) << "  " << std::setw(14)
                 << formatSpread(row.expectedCritical, formatFigure) << "  " << std::setw(8) << first << std::right << "  "
                 << formatShare(row.canBeLostShare);
        }
        out << line.str() << "\n";
    }
}

// Prints nothing at all, not even a heading, when no stage was graded. The columns are those of
// printTable without the taps and the player, who plays no stage here.
void LevelCheck::printStages(std::ostream& out) const {
    if (stages_.empty()) return;
    out << "# each hand-built stage a draw can reach, as the first level from " << settings_.gradeStagesFrom
        << " on that draws it plays it (the levels past the range draw every one of them)\n";
    out << "stage  level  rafts  seats  colours  docks  queue     winnable  random-tap         E[crit]         first     "
           "losable\n";
    for (const StageGrade& grade : stages_) {
        const LevelRow& row = grade.row;
        std::ostringstream line;
        line << std::setw(5) << grade.stageIndex << "  " << std::setw(5) << row.level;
        if (!row.error.empty()) {
            line << "  error: " << row.error;
        } else {
            const std::string first = formatFirstMoves(row);
            line << "  " << std::setw(5) << row.rafts << "  " << std::setw(5) << row.seats << "  " << std::setw(7) << row.colors
                 << "  " << std::setw(5) << row.docks << "  " << std::left << std::setw(8)
                 << (row.fixedQueue ? "fixed" : "shuffled") << std::right << "  " << std::setw(8)
                 << formatShare(row.winnableShare()) << "  " << std::left << std::setw(17)
                 << formatSpread(row.randomWin, formatShare) << "  " << std::setw(14)
                 << formatSpread(row.expectedCritical, formatFigure) << "  " << std::setw(8) << first << std::right << "  "
                 << formatShare(row.canBeLostShare);
        }
        out << line.str() << "\n";
    }
}

// Needs rows_ from a finished run. The limit is read without a test, so a trend must come from a
// band that sets one; a trend that is not whole also needs a band with an end.
void LevelCheck::printTrends(std::ostream& out, const DifficultyTargets& targets) const {
    for (const DifficultyTargets::Trend& trend : targets.trends(rows_)) {
        out << "trend (" << trend.band->name
            << "): rank correlation of level number with the median random-tap win share over levels " << trend.first << "-"
            << trend.last << ": " << formatFigure(trend.rankCorrelation) << " (at most "
            << formatFigure(*trend.band->rankCorrelationAtMost)
            << (trend.whole ? ")"
                            : "; not gated: the levels checked do not cover " + std::to_string(trend.band->trendFrom) + "-" +
                                  std::to_string(*trend.band->to) + ")")
            << "\n";
    }
}

// Computes the trends and failures afresh from the stored rows, so it can be called with other
// targets without another run.
std::string LevelCheck::json(const DifficultyTargets& targets) const {
    nlohmann::ordered_json j;
    j["levels"] = {{"first", settings_.first}, {"last", settings_.last}};
    j["shuffles"] = settings_.shuffles;
    j["playerShuffles"] = settings_.playerShuffles;
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const LevelRow& row : rows_) levels.push_back(rowJson(row));
    j["rows"] = std::move(levels);
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const StageGrade& grade : stages_) {
        // The same shape as a level's row, with the index of the stage added at the end.
        nlohmann::ordered_json s = rowJson(grade.row);
        s["stageIndex"] = grade.stageIndex;
        stages.push_back(std::move(s));
    }
    j["stages"] = std::move(stages);
    nlohmann::ordered_json trends = nlohmann::ordered_json::array();
    for (const DifficultyTargets::Trend& trend : targets.trends(rows_)) {
        trends.push_back({{"band", trend.band->name},
                          {"first", trend.first},
                          {"last", trend.last},
                          {"rankCorrelation", trend.rankCorrelation},
                          {"atMost", *trend.band->rankCorrelationAtMost}});
    }
    j["trends"] = std::move(trends);
    j["failures"] = failures(targets);
    // Indents by one space per depth and ends the text with a line break.
    return j.dump(1) + "\n";
}

}  // namespace raftline::levels
