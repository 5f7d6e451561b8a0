// LevelCheck.cpp: the worker threads, one row per level, the failing levels and the table.
#include "tools/levels/LevelCheck.h"

#include "Scripts/Core/ColorTally.h"
#include "Scripts/Core/Rules.h"
#include "app/common/GameApp.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLibrary.h"
#include "tools/levels/LevelLoader.h"
#include "Scripts/Core/Solver/LevelSolver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

namespace raftline::levels {

namespace {

constexpr const char* kThresholdFile = "LevelChecker.tool.json";
constexpr const char* kThresholdKey = "winnableShareAtLeast";
// The built-in player's game time per level before it counts as standing still.
constexpr double kPlayerSecondsLimit = 300.0;

bool isTutorialLevel(std::int32_t level) { return rules::tutorialIndex(level) >= 0; }

std::string formatShare(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", share);
    return text;
}

}  // namespace

std::vector<engine::Color> LevelCheck::queueFor(const LevelModel& model, std::uint64_t seed) {
    if (model.fixedQueue) return model.queue;
    engine::SystemEntropySource entropy(seed);
    return CustomerSpawner::GroupedShuffle(model.builderInput, model.groupSize, entropy);
}

bool LevelCheck::readThreshold(const std::string& scenesDir, double& threshold, std::string& error) {
    std::vector<engine::DataFile> files;
    if (scenesDir.empty()) {
        files = embeddedSceneFiles();
    } else if (!engine::SceneLibrary::readFolder(scenesDir, files, error)) {
        return false;
    }
    const auto file = std::find_if(files.begin(), files.end(), [](const engine::DataFile& f) { return f.path == kThresholdFile; });
    if (file == files.end()) {
        error = std::string(kThresholdFile) + ": the scene data has no such file";
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(file->text, nullptr, false);
    if (!doc.is_object() || !doc.contains(kThresholdKey) || !doc[kThresholdKey].is_number()) {
        error = std::string(kThresholdFile) + ": expected {\"" + kThresholdKey + "\": a share from 0 to 1}";
        return false;
    }
    threshold = doc[kThresholdKey].get<double>();
    return true;
}

LevelRow LevelCheck::checkLevel(LevelLoader& loader, std::int32_t level) const {
    LevelRow row;
    row.level = level;
    LevelModel model;
    if (!loader.load(level, model, row.error)) return row;
    row.stage = model.stage;
    row.rafts = static_cast<int>(model.rafts.size());
    row.docks = model.docks;
    row.fixedQueue = model.fixedQueue;
    std::set<int> colors;
    for (const RaftModel& raft : model.rafts) {
        row.seats += raft.seats;
        colors.insert(rules::paletteClass(raft.color) >= 0 ? rules::paletteClass(raft.color)
                                                             : 100 + static_cast<int>(colors.size()));
    }
    row.colors = static_cast<int>(colors.size());
    if (model.fixedQueue) {
        ColorTally tally;
        for (const engine::Color& customer : model.queue) tally.addCustomer(rules::paletteClass(customer));
        for (const RaftModel& raft : model.rafts) tally.addSeats(rules::paletteClass(raft.color), raft.seats);
        row.queueMismatch = tally.mismatch();
    }

    // A fixed queue is the same for every seed: one solve answers them all.
    const int queues = model.fixedQueue ? 1 : settings_.shuffles;
    for (int s = 1; s <= queues; ++s) {
        const auto seed = static_cast<std::uint64_t>(s);
        const LevelSolver::Result result = LevelSolver::solve(LevelSolver::puzzleFor(model, queueFor(model, seed)));
        if (!result.unsupported.empty()) {
            row.error = result.unsupported;
            return row;
        }
        ++row.shuffles;
        if (result.winnable) {
            ++row.winnable;
            const int taps = static_cast<int>(result.plan.size());
            row.fewestTaps = row.fewestTaps < 0 ? taps : std::min(row.fewestTaps, taps);
        } else {
            row.unwinnableSeeds.push_back(seed);
        }
    }
    const int playerQueues = model.fixedQueue ? std::min(1, settings_.playerShuffles) : std::min(settings_.playerShuffles, queues);
    for (int s = 1; s <= playerQueues; ++s) {
        ++row.playerPlayed;
        if (loader.autoplayWins(level, static_cast<std::uint64_t>(s), kPlayerSecondsLimit).value_or(false)) ++row.playerWon;
    }
    return row;
}

bool LevelCheck::run(std::string& error) {
    const int levels = std::max(0, settings_.last - settings_.first + 1);
    const int threads = std::clamp(settings_.threads, 1, std::max(1, levels));
    // Made here, one after another: each app points the process's log at its own
    // platform while it lives, and they must unwind in the opposite order.
    std::vector<std::unique_ptr<LevelLoader>> loaders;
    for (int t = 0; t < threads; ++t) loaders.push_back(std::make_unique<LevelLoader>(settings_.scenesDir));
    std::mutex logLock;
    // Every worker reads the same scenes, so each of them says what the reading
    // found: once is enough.
    std::set<std::string, std::less<>> said;
    const engine::LogSink previous = engine::setLogSink([&logLock, &said](engine::LogLevel level, std::string_view message) {
        const std::lock_guard<std::mutex> lock(logLock);
        if (!said.emplace(message).second) return;
        std::fprintf(stderr, "raftline-levels: %s: %.*s\n", level == engine::LogLevel::Warning ? "warning" : "error",
                     static_cast<int>(message.size()), message.data());
    });

    rows_.assign(static_cast<std::size_t>(levels), LevelRow{});
    std::atomic<int> next{0};
    std::vector<std::string> initErrors(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, &next, &loaders, &initErrors, t, levels] {
            LevelLoader& loader = *loaders[static_cast<std::size_t>(t)];
            if (!loader.init(initErrors[static_cast<std::size_t>(t)])) return;
            for (int i = next++; i < levels; i = next++) rows_[static_cast<std::size_t>(i)] = checkLevel(loader, settings_.first + i);
        });
    }
    for (std::thread& worker : workers) worker.join();
    engine::setLogSink(previous);
    while (!loaders.empty()) loaders.pop_back();
    for (const std::string& e : initErrors) {
        if (e.empty()) continue;
        error = e;
        return false;
    }
    return true;
}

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
            std::string seeds;
            for (std::size_t i = 0; i < row.unwinnableSeeds.size() && i < 10; ++i) seeds += (i ? ", " : "") + std::to_string(row.unwinnableSeeds[i]);
            if (row.unwinnableSeeds.size() > 10) seeds += ", ...";
            out.push_back(level + ": a tutorial level with " + std::to_string(row.unwinnableSeeds.size()) +
                          " shuffle(s) that cannot be won (seeds " + seeds + ")");
        } else if (row.winnableShare() < threshold) {
            out.push_back(level + ": " + formatShare(row.winnableShare()) + " of shuffles can be won, below " + formatShare(threshold));
        }
    }
    return out;
}

void LevelCheck::printTable(std::ostream& out, double threshold) const {
    out << "# levels " << settings_.first << "-" << settings_.last << ", shuffle seeds 1-" << settings_.shuffles
        << "; winnable: the share of shuffles that some order of taps wins under settled play (exact);\n"
        << "# taps: the fewest taps of a win (every raft once); player: the built-in player's share over seeds 1-"
        << settings_.playerShuffles << " (a fixed queue: one game); a level fails below " << formatShare(threshold) << "\n";
    out << "level  stage            rafts  seats  colours  docks  queue     winnable  taps  player\n";
    for (const LevelRow& row : rows_) {
        std::ostringstream line;
        line << std::setw(5) << row.level << "  " << std::left << std::setw(15) << row.stage << std::right;
        if (!row.error.empty()) {
            line << "  error: " << row.error;
        } else {
            line << "  " << std::setw(5) << row.rafts << "  " << std::setw(5) << row.seats << "  " << std::setw(7) << row.colors
                 << "  " << std::setw(5) << row.docks << "  " << std::left << std::setw(8) << (row.fixedQueue ? "fixed" : "shuffled")
                 << std::right << "  " << std::setw(8) << formatShare(row.winnableShare()) << "  " << std::setw(4)
                 << (row.fewestTaps < 0 ? std::string("-") : std::to_string(row.fewestTaps)) << "  "
                 << (row.playerPlayed ? formatShare(row.playerShare()) : std::string("-"));
        }
        out << line.str() << "\n";
    }
}

}  // namespace raftline::levels
