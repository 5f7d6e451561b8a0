// main.cpp: raftline-levels, the level checker's command line: check, solve and validate.
#include "tools/levels/DifficultyTargets.h"
#include "tools/levels/LevelCheck.h"
#include "tools/levels/LevelLoader.h"
#include "Scripts/Core/Solver/LevelSolver.h"
#include "tools/levels/SceneValidator.h"
#include "tools/levels/CurveChart.h"
#include "tools/levels/Walkthrough.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace raftline::levels;

// "1-200" or "7".
bool parseRange(const std::string& text, std::int32_t& first, std::int32_t& last) {
    // For "7" there is no dash, so substr takes the whole text and both ends become 7. A missing
    // number, as in "5-" or "-5", makes stoi throw, which is caught here and returned as false, as
    // is a number too large for int.
    const auto dash = text.find('-');
    try {
        first = std::stoi(text.substr(0, dash));
        last = dash == std::string::npos ? first : std::stoi(text.substr(dash + 1));
    } catch (const std::exception&) {
        return false;
    }
    return first >= 1 && last >= first;
}

// Settings come by value because the level range and the stage grading are filled in here before
// LevelCheck receives them. Returns 0 when all levels pass, 1 when some fail, and 2 when the
// arguments, the data or an output file stop the run.
int runCheck(LevelCheck::Settings settings, const std::string& levels, const std::string& svg, const std::string& json,
             bool reportOnly) {
    if (!parseRange(levels, settings.first, settings.last)) {
        std::fprintf(stderr, "raftline-levels: --levels takes A-B with 1 <= A <= B, not \"%s\"\n", levels.c_str());
        return 2;
    }
    std::string error;
    DifficultyTargets targets;
    // The targets are read before the check is built, since the stage band decides from which
    // stage on stages are graded.
    if (!DifficultyTargets::read(settings.scenesDir, targets, error)) {
        std::fprintf(stderr, "raftline-levels: %s\n", error.c_str());
        return 2;
    }
    // Without a stage band, gradeStagesFrom keeps its default. A band returned here must have
    // stagesFrom set, as it is dereferenced without a test.
    if (const DifficultyBand* stages = targets.stageBand()) settings.gradeStagesFrom = *stages->stagesFrom;
    LevelCheck check(settings);
    if (!check.run(error)) {
        std::fprintf(stderr, "raftline-levels: %s\n", error.c_str());
        return 2;
    }
    check.printTable(std::cout, targets.winnableShareAtLeast);
    check.printStages(std::cout);
    check.printTrends(std::cout, targets);
    if (!svg.empty()) {
        std::ofstream out(svg, std::ios::binary);
        out << CurveChart::render(check.rows(), targets);
        // A file that could not be opened leaves the stream failed, and writing to it does
        // nothing, so one test after the write covers that case too.
        if (!out) {
            std::fprintf(stderr, "raftline-levels: could not write %s\n", svg.c_str());
            return 2;
        }
    }
    if (!json.empty()) {
        std::ofstream out(json, std::ios::binary);
        out << check.json(targets);
        if (!out) {
            std::fprintf(stderr, "raftline-levels: could not write %s\n", json.c_str());
            return 2;
        }
    }
    // Failures are gathered after the tables and files are written, so the chart and the JSON
    // exist for a failing range as well.
    const std::vector<std::string> failures = check.failures(targets);
    if (failures.empty()) {
        std::cout << "every level passes\n";
        return 0;
    }
    std::cout << failures.size() << " failure(s):\n";
    for (const std::string& line : failures) std::cout << "  " << line << "\n";
    // Only the exit code for failing levels changes with reportOnly; the returns of 2 above have
    // already left the function.
    return reportOnly ? 0 : 1;
}

// Prints one raft name per tap, in tapping order. Returns 0 with a plan, 1 when this shuffle
// cannot be won, and 2 when the level cannot be loaded or the solver does not support it.
int runSolve(const std::string& scenesDir, std::int32_t level, std::uint64_t seed) {
    LevelLoader loader(scenesDir);
    std::string error;
    LevelModel model;
    // The order matters: || stops at the first failure, so load runs only on an initialised loader
    // and `error` still holds the message of the step that failed.
    if (!loader.init(error) || !loader.load(level, model, error)) {
        std::fprintf(stderr, "raftline-levels: %s\n", error.c_str());
        return 2;
    }
    const LevelSolver::Result result = LevelSolver::solve(LevelSolver::puzzleFor(model, LevelCheck::queueFor(model, seed)));
    if (!result.unsupported.empty()) {
        std::fprintf(stderr, "raftline-levels: level %d: %s\n", level, result.unsupported.c_str());
        return 2;
    }
    if (!result.winnable) {
        std::cout << "unwinnable\n";
        return 1;
    }
    // Names are a designer's; where two rafts share one, the place in the cluster tells them apart.
    std::map<std::string, int> uses;
    // Names are counted over all rafts of the level, not just those in the plan, so a shared name
    // gets its index even if its twin is never tapped. Two rafts "A" at indices 3 and 7 print as
    // "A [3]" and "A [7]".
    for (const RaftModel& raft : model.rafts) ++uses[raft.name];
    for (int r : result.plan) {
        const std::string& name = model.rafts[static_cast<std::size_t>(r)].name;
        std::cout << name;
        if (uses[name] > 1) std::cout << " [" << r << "]";
        std::cout << "\n";
    }
    return 0;
}

// Unlike runSolve, this returns 1 both for a queue that cannot be won and for a level the solver
// does not support, because Walkthrough::tell reports both through `error`. 2 is kept for data
// that cannot be loaded.
int runExplain(const std::string& scenesDir, std::int32_t level, std::uint64_t seed) {
    LevelLoader loader(scenesDir);
    std::string error;
    LevelModel model;
    std::vector<engine::Color> queue;
    std::vector<bool> hidden;
    if (!loader.init(error) || !loader.load(level, model, error) || !loader.playedQueue(level, seed, queue, hidden, error)) {
        std::fprintf(stderr, "raftline-levels: %s\n", error.c_str());
        return 2;
    }
    std::string text;
    if (!Walkthrough::tell(model, queue, hidden, text, error)) {
        // The cast matches %llu, since std::uint64_t is unsigned long on some platforms.
        std::fprintf(stderr, "raftline-levels: level %d, seed %llu: %s\n", level, static_cast<unsigned long long>(seed),
                     error.c_str());
        return 1;
    }
    std::cout << text;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"raftline-levels: proves levels winnable with the game's own code, and checks the scene data"};
    // Exactly one command must be given; none at all is a parse error.
    app.require_subcommand(1);
    std::string scenesDir;
    app.add_option("--scenes", scenesDir, "read scene data from this folder instead of the built-in copy")
        ->check(CLI::ExistingDirectory);
    app.fallthrough();  // --scenes may follow the command too: "check --scenes DIR", as the game takes it

    LevelCheck::Settings settings;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    settings.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    settings.playerShuffles = 50;  // it plays the whole game, a hundred times slower than a solve
    std::string levels = "1-200";
    std::string svg;
    CLI::App* check = app.add_subcommand("check", "solve every shuffle of a range of levels; exit 1 when a level fails");
    // Options write into these locals during parsing, so the variables must outlive it.
    // capture_default_str copies the current value into the help text, which is why the defaults
    // are set first.
    check->add_option("--levels", levels, "the levels, A-B")->capture_default_str();
    check->add_option("--shuffles", settings.shuffles, "shuffle seeds 1 to N per level")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Zero is accepted here, unlike for --shuffles, which needs at least one seed.
    check->add_option("--player-shuffles", settings.playerShuffles, "seeds the built-in player plays per level")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    check->add_option("--threads", settings.threads, "worker threads")->capture_default_str()->check(CLI::PositiveNumber);
    check->add_option("--svg", svg, "also draw the difficulty curve by level into this SVG file");
    std::string json;
    check->add_option("--json", json,
                      "also write every figure (each level, each shuffle, each graded stage) into this JSON file");
    bool reportOnly = false;
    check->add_flag("--report-only", reportOnly,
                    "print the failing levels but exit 0 (2 still means the data could not be read)");

    // The solve and explain commands share these two variables, which works because one run takes
    // just one command.
    std::int32_t level = 1;
    std::uint64_t seed = 1;
    CLI::App* solve = app.add_subcommand("solve", "a winning order of taps for one level and shuffle, or \"unwinnable\"");
    solve->add_option("level", level, "the level")->required()->check(CLI::PositiveNumber);
    solve->add_option("--seed", seed, "the shuffle seed (the game's --seed)")->capture_default_str();

    CLI::App* explain = app.add_subcommand("explain",
                                           "one level and shuffle tap by tap: what the player sees and which taps lose");
    explain->add_option("level", level, "the level")->required()->check(CLI::PositiveNumber);
    explain->add_option("--seed", seed, "the shuffle seed (the game's --seed)")->capture_default_str();

    CLI::App* validate = app.add_subcommand("validate", "the scene expectations the game relies on without checks");

    // On a bad argument or --help this macro returns from main with CLI11's own exit code, so
    // nothing below runs.
    CLI11_PARSE(app, argc, argv);
    // The folder is copied only now because it is empty until parsing has filled it. It stays
    // empty without --scenes, which selects the built-in copy.
    settings.scenesDir = scenesDir;
    if (check->parsed()) return runCheck(settings, levels, svg, json, reportOnly);
    if (solve->parsed()) return runSolve(scenesDir, level, seed);
    if (explain->parsed()) return runExplain(scenesDir, level, seed);
    // Broken expectations are results, printed to stdout with exit code 1; data that cannot be
    // read is an error, sent to stderr with 2.
    if (validate->parsed()) {
        std::string error;
        std::vector<std::string> problems;
        if (!SceneValidator::validate(scenesDir, problems, error)) {
            std::fprintf(stderr, "raftline-levels: %s\n", error.c_str());
            return 2;
        }
        for (const std::string& problem : problems) std::cout << problem << "\n";
        if (problems.empty()) std::cout << "the scene data holds every expectation\n";
        return problems.empty() ? 0 : 1;
    }
    return 2;
}
