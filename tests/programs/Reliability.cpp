// Reliability.cpp: the long runs behind scripts/reliability, each printing its figures as "name: value".
//   raftline_reliability soak  --levels N [--rss-from K] [--first L] [--seed S] [--record FILE]
//   raftline_reliability chaos --levels N [--first L] [--seed S] [--record FILE]
//   raftline_reliability never-ending --folders N [--seed S]
//   raftline_reliability hints --states N [--first L] [--seed S]
//
// soak: the built-in planner plays N levels in one process, moving on after a
// loss, on a real data folder (settings and analytics files, as on the desktop);
// the level's rules are checked after every frame, and the memory from level K
// on (100 unless told) is compared with the memory at the end: as means over up
// to 100 levels at each end, since what is live when a level ends depends on
// how big that level was.
// chaos: a random tapper plays until N levels have begun; the rules hold after
// every frame, every level ends or is replayed in time, no tap is acted on twice;
// then the recorded run is replayed and must trace the same lines.
// Either keeps its record (FILE, or one in the temporary folder) only when a
// figure went wrong, and names it; a run cut short by a sanitizer leaves it too.
// never-ending: N scene folders, each the shipped one changed one to four
// times by the scene fuzzer's mutator (seeded from S), and every folder the game
// accepts played by the greedy player until its first level ends, within the
// level's time: a level that does not, or stands still, is never-ending; each
// such folder is kept (and named) for the scene fuzzer to replay.
// hints: a random tapper plays levels from L on (1 to 200, round again), a
// new tapper seed each time round, until N settled states have been met; in
// each the "no way to win" notice must show exactly where the solver finds no
// way, and from each it calls winnable the hints alone must win the level.
#include "app/common/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Trace.h"
#include "engine/platform/MemoryPlatform.h"
#include "Scripts/Core/LevelInvariants.h"
#include "tests/fuzz/HeadlessLevelCheck.h"
#include "tests/fuzz/SceneFolderInput.h"
#include "tests/fuzz/SceneFolderMutator.h"
#include "tests/support/ChaosReferee.h"
#include "tests/support/ChaosTapper.h"
#include "tests/support/HintStates.h"
#include "tests/support/TempFolder.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>


#if defined(__SANITIZE_ADDRESS__)
#define RAFTLINE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAFTLINE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef RAFTLINE_ADDRESS_SANITIZER
// From the sanitizer's runtime (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

struct RunSettings {
    int levels = 100;
    int rssFrom = 100;
    int first = 1;
    std::uint64_t seed = 1;
    std::string record;
};

void figure(const std::string& name, long long value) { std::cout << name << ": " << value << std::endl; }

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// What the game holds on the heap right now, without what the allocator keeps
// back: under the address sanitizer that is up to 256 MB of freed blocks held in
// quarantine (to catch late uses), which makes its resident size wander by
// megabytes whatever the game does.
long heapKilobytes() {
#ifdef RAFTLINE_ADDRESS_SANITIZER
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

constexpr bool kUnderAddressSanitizer =
#ifdef RAFTLINE_ADDRESS_SANITIZER
    true;
#else
    false;
#endif

std::string eventOf(const std::string& line) {
    // Lines are {"event":"name",...}; only a few events matter, so skip the parse for the rest.
    const std::string key = "\"event\":\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return line.substr(from, line.find('"', from) - from);
}

std::string withoutWallClock(const std::string& line) {
    nlohmann::json fields = nlohmann::json::parse(line);
    fields.erase("wall_ms");
    return fields.dump();
}

// FILE, or a record in the run's own temporary folder.
fs::path recordPath(const RunSettings& run, const testing_support::TempFolder& folder) {
    return run.record.empty() ? folder / "record.txt" : fs::path(run.record);
}

// Checked builds already stop at the first break, with the rule named (the
// game checks every frame itself); optimised ones are checked here.
int breaksAfterFrame([[maybe_unused]] engine::World& world) {
#ifndef NDEBUG
    return 0;
#else
    const std::vector<std::string> breaks = raftline::FindLevelInvariantBreaks(world);
    for (const std::string& broken : breaks) std::cerr << "at t=" << world.time() << ": " << broken << "\n";
    return static_cast<int>(breaks.size());
#endif
}

int keepRecordIf(bool failed, const fs::path& record, testing_support::TempFolder& folder) {
    if (failed) {
        folder.keep();
        std::cerr << "the run is recorded: raftline --replay " << record.string() << " --trace\n";
        return 1;
    }
    std::error_code ignored;
    fs::remove(record, ignored);
    return 0;
}

int soak(const RunSettings& run) {
    testing_support::TempFolder folder("soak");
    const fs::path record = recordPath(run, folder);
    raftline::desktop::DesktopPlatform platform{folder / "data"};
    raftline::Options options;
    options.headless = true;
    options.autoplay = true;
    options.autoplayOnward = true;
    options.levels = run.levels;
    options.level = run.first;
    options.seed = run.seed;
    options.record = record.string();
    options.trace = engine::TraceLevel::Events;
    raftline::GameApp app(options, platform);

    int done = 0, wins = 0, losses = 0;
    struct Sample {
        long rss, heap;
    };
    std::vector<Sample> samples;  // after each level from K on
    app.world().trace().setSink([&](const std::string& line) {
        if (eventOf(line) != "summary") return;
        ++done;
        (nlohmann::json::parse(line).value("result", "") == "won" ? wins : losses) += 1;
        if (done >= run.rssFrom) samples.push_back({residentKilobytes(), heapKilobytes()});
        // Progress, and the memory curve behind the figure, for whoever watches a long run.
        if (done % 100 == 0) {
            std::cerr << "soak: " << done << " levels, " << residentKilobytes() << " KB resident, " << heapKilobytes()
                      << " KB on the heap\n";
        }
    });
    std::string error;
    if (!app.init(error)) {
        std::cerr << "soak: " << error << "\n";
        return 2;
    }
    app.world().trace().setLevel(engine::TraceLevel::Events);
    int breaks = 0;
    // Far more time than any level takes, so a level that never ends stops the run instead of hanging it.
    const double limit = 600.0 * run.levels;
    while (!app.finished() && app.world().time() < limit) {
        app.frame(raftline::GameApp::kFixedStep);
        breaks += breaksAfterFrame(app.world());
    }
    figure("soak_levels", done);
    figure("soak_wins", wins);
    figure("soak_losses", losses);
    // Two windows that never overlap: the first levels from K, and the last.
    const std::size_t window = std::min<std::size_t>(100, samples.size() / 2);
    auto mean = [&](std::size_t from, long Sample::*field) {
        long long sum = 0;
        for (std::size_t i = from; i < from + window; ++i) sum += samples[i].*field;
        return static_cast<long>(sum / static_cast<long long>(window));
    };
    if (window > 0) {
        const std::size_t last = samples.size() - window;
        figure("soak_rss_kb_first", mean(0, &Sample::rss));
        figure("soak_rss_kb_last", mean(last, &Sample::rss));
        figure("soak_rss_growth_kb", mean(last, &Sample::rss) - mean(0, &Sample::rss));
        figure("soak_heap_kb_first", mean(0, &Sample::heap));
        figure("soak_heap_kb_last", mean(last, &Sample::heap));
        figure("soak_heap_growth_kb", mean(last, &Sample::heap) - mean(0, &Sample::heap));
    }
    figure("soak_under_sanitizer", kUnderAddressSanitizer ? 1 : 0);
    figure("invariant_breaks", breaks);
    return keepRecordIf(breaks > 0 || done < run.levels, record, folder);
}

int chaos(const RunSettings& run) {
    testing_support::TempFolder folder("chaos");
    const fs::path record = recordPath(run, folder);
    int breaks = 0;
    std::vector<std::string> trace;
    int starts = 0, endings = 0;
    {
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.headless = true;
        options.level = run.first;
        options.seed = run.seed;
        options.record = record.string();
        options.trace = engine::TraceLevel::Events;
        raftline::GameApp app(options, platform);
        testing_support::ChaosReferee referee(app.world(), [&breaks](double now, const std::string& what) {
            std::cerr << "at t=" << now << ": " << what << "\n";
            ++breaks;
        });
        app.world().trace().setSink([&](const std::string& line) { trace.push_back(withoutWallClock(line)); });
        std::string error;
        if (!app.init(error)) {
            std::cerr << "chaos: " << error << "\n";
            return 2;
        }
        testing_support::ChaosTapper tapper(static_cast<std::int32_t>(run.seed));
        // Each level gets ample time; a run that stops beginning levels stops here.
        const double limit = 300.0 * run.levels;
        while (referee.starts() < run.levels && app.world().time() < limit) {
            tapper.beforeFrame(app.world());
            app.frame(raftline::GameApp::kFixedStep);
            breaks += breaksAfterFrame(app.world());
            referee.afterFrame(app.world());
        }
        starts = referee.starts();
        endings = referee.endings();
    }  // the record is closed with its end line here

    // The record must replay to the very same trace.
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.replay = record.string();
    raftline::GameApp replay(options, platform);
    std::vector<std::string> replayed;
    replay.world().trace().setSink([&](const std::string& line) { replayed.push_back(withoutWallClock(line)); });
    std::string error;
    if (!replay.init(error)) {
        std::cerr << "chaos replay: " << error << "\n";
        return 2;
    }
    while (!replay.finished()) replay.frame(raftline::GameApp::kFixedStep);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < std::max(replayed.size(), trace.size()); ++i) {
        const bool same = i < replayed.size() && i < trace.size() && replayed[i] == trace[i];
        if (!same && mismatches++ == 0) std::cerr << "the replay's trace differs from line " << i + 1 << "\n";
    }
    figure("chaos_levels", starts);
    figure("chaos_endings", endings);
    figure("invariant_breaks", breaks);
    figure("replay_mismatches", static_cast<long long>(mismatches));
    return keepRecordIf(breaks > 0 || mismatches > 0 || starts < run.levels, record, folder);
}

int neverEnding(int folders, std::uint64_t seed) {
    fuzzing::SceneFolderInput shipped;
    for (const engine::DataFile& f : raftline::embeddedSceneFiles()) shipped.files[f.path] = nlohmann::json::parse(f.text);
    const std::string shippedText = shipped.serialise();
    // The byte mutator is libFuzzer's in the fuzzer; here the structured changes are the point.
    std::mt19937_64 random(seed);
    fuzzing::SceneFolderMutator mutator([&random](std::uint8_t* data, std::size_t size, std::size_t) {
        if (size > 0) data[random() % size] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        return size;
    });
    constexpr std::size_t kMaxFolderBytes = 2u * 1024u * 1024u;
    int accepted = 0, never = 0, breaks = 0;
    for (int i = 0; i < folders; ++i) {
        std::string text = shippedText;
        // Levels 1 to 40 in turn: the hand-built stages, the drawn ones and the random stage.
        if (auto folder = fuzzing::SceneFolderInput::parse(text)) {
            folder->level = 1 + i % 40;
            folder->seed = random();
            text = folder->serialise();
        }
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) text = mutator.mutate(text, kMaxFolderBytes, static_cast<unsigned>(random()));
        const std::optional<fuzzing::SceneFolderInput> folder = fuzzing::SceneFolderInput::parse(text);
        if (!folder) continue;
        // Written before it is played: a checked build stops the process at a
        // broken rule, and the folder is then what is left to look at.
        const fs::path kept = fs::temp_directory_path() /
                              ("raftline-never-ending-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".json");
        std::ofstream(kept, std::ios::binary) << text;
        std::cerr << "folder " << i << ": playing " << kept.string() << "\r";
        const fuzzing::HeadlessLevelCheck::Outcome outcome = fuzzing::HeadlessLevelCheck::playToTheEnd(
            folder->dataFiles(), folder->level, folder->seed);
        accepted += outcome.accepted ? 1 : 0;
        if (!outcome.accepted || !outcome.finding) {
            fs::remove(kept);
            continue;
        }
        const bool broken = outcome.finding->rfind("level invariant", 0) == 0;
        (broken ? breaks : never) += 1;
        std::cerr << "folder " << i << " (level " << folder->level << "): " << *outcome.finding << "; kept as " << kept.string()
                  << "\n";
    }
    figure("mutated_folders", folders);
    figure("accepted_folders", accepted);
    figure("never_ending_levels", never);
    figure("invariant_breaks", breaks);
    return never > 0 || breaks > 0 ? 1 : 0;
}

int hints(const RunSettings& run, int wanted) {
    constexpr std::int32_t kLastLevel = 200;
    int states = 0, unwinnable = 0, losses = 0, mismatches = 0;
    for (std::int32_t round = 0, level = run.first; states < wanted; ++level) {
        if (level > kLastLevel) {
            level = 1;
            ++round;
        }
        const auto tapperSeed = static_cast<std::int32_t>(run.seed * 100003 + static_cast<std::uint64_t>(round) * 1009 +
                                                          static_cast<std::uint64_t>(level));
        for (const testing_support::TappedState& s : testing_support::statesOfRandomPlay(level, tapperSeed, run.seed)) {
            if (s.lost || states >= wanted) continue;
            ++states;
            if (!s.known || s.noticeShown == s.winnable) {
                ++mismatches;
                std::cerr << "level " << level << ", tapper seed " << tapperSeed << ", after " << s.taps
                          << " taps: the solver says "
                          << (!s.known     ? "nothing"
                              : s.winnable ? "winnable"
                                           : "unwinnable")
                          << ", the notice " << (s.noticeShown ? "shows" : "does not show") << "\n";
            }
            if (!s.winnable) {
                ++unwinnable;
                continue;
            }
            std::string why;
            if (!testing_support::hintsAloneWinFrom(level, tapperSeed, run.seed, s.taps, why)) {
                ++losses;
                std::cerr << why << "\n";
            }
        }
    }
    figure("hint_states", states);
    figure("hint_unwinnable_states", unwinnable);
    figure("hint_follow_losses", losses);
    figure("notice_mismatches", mismatches);
    return losses == 0 && mismatches == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Raftline's long reliability runs"};
    cli.require_subcommand(1);
    RunSettings run;
    auto addRunOptions = [&run](CLI::App* command) {
        command->add_option("--levels", run.levels, "How many levels")->check(CLI::PositiveNumber);
        command->add_option("--first", run.first, "The level to begin with")->check(CLI::PositiveNumber);
        command->add_option("--seed", run.seed, "The shuffle's (and the tapper's) seed");
        command->add_option("--record", run.record, "Where to keep the record of a failing run");
    };
    CLI::App* soakCommand = cli.add_subcommand("soak", "The planner through many levels, memory measured");
    CLI::App* chaosCommand = cli.add_subcommand("chaos", "Random taps through many levels, then a replay");
    addRunOptions(soakCommand);
    soakCommand->add_option("--rss-from", run.rssFrom, "The level after which memory is first measured")
        ->check(CLI::PositiveNumber);
    addRunOptions(chaosCommand);
    CLI::App* neverEndingCommand = cli.add_subcommand("never-ending", "Mutated scene folders played until their level ends");
    int folders = 100;
    neverEndingCommand->add_option("--folders", folders, "How many mutated folders")->check(CLI::PositiveNumber);
    neverEndingCommand->add_option("--seed", run.seed, "The mutations' seed");
    CLI::App* hintsCommand = cli.add_subcommand("hints", "Random tappers' states: the notice, and the hints alone followed");
    int states = 100;
    hintsCommand->add_option("--states", states, "How many settled states")->check(CLI::PositiveNumber);
    hintsCommand->add_option("--first", run.first, "The level to begin with")->check(CLI::Range(1, 200));
    hintsCommand->add_option("--seed", run.seed, "The shuffle's seed, and the start of the tappers'");
    CLI11_PARSE(cli, argc, argv);
    if (neverEndingCommand->parsed()) return neverEnding(folders, run.seed);
    if (hintsCommand->parsed()) return hints(run, states);
    return soakCommand->parsed() ? soak(run) : chaos(run);
}
