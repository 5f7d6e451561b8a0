// GameBench.cpp: the whole game headless, as the checker, the soak and the autoplayer run it.
#include "bench/Headline.h"
#include "Scripts/Core/LevelComponents.h"
#include "bench/Measure.h"
#include "bench/Process.h"

#include "Scripts/Core/Player.h"
#include "app/common/GameApp.h"
#include "engine/core/Trace.h"
#include "engine/platform/MemoryPlatform.h"
#include "tests/allocation/SteadyFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 40;

// The planner through levels 1-40 in one process, one fixed step per frame.
// Each frame's logic is timed; a frame that loads a scene is timed apart, since
// it builds a level rather than plays one. (The whole run's speed and memory
// come from a process of its own, below: in this one, the start is outside
// the clock and the peak holds whatever ran before.)
void autoplayFortyLevels(benchmark::State& state) {
    std::vector<double> frameUs, loadMs;
    double gameSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        engine::MemoryPlatform platform;
        raftline::GameApp app(bench::headlessAutoplay(kLevels), platform);
        app.world().trace().setSink([](const std::string&) {});  // each level's summary line is not wanted here
        std::string error;
        if (!app.init(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto began = std::chrono::steady_clock::now();
        while (!app.finished()) {
            const std::int64_t loads = app.world().sceneLoadCount();
            const auto start = std::chrono::steady_clock::now();
            app.frame(raftline::GameApp::kFixedStep);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            if (app.world().sceneLoadCount() != loads) {
                loadMs.push_back(us / 1000.0);
            } else {
                frameUs.push_back(us);
            }
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        gameSeconds += app.world().time();
    }
    state.counters["frame_us_p50"] = bench::percentile(frameUs, 0.50);
    state.counters["frame_us_p99"] = bench::percentile(frameUs, 0.99);
    state.counters["load_ms_p50"] = bench::percentile(loadMs, 0.50);
    state.counters["speedup_after_start"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
}
BENCHMARK(autoplayFortyLevels)->Name("game/autoplay_levels_1_40")->Unit(benchmark::kMillisecond);

// Game seconds in the summary lines a headless autoplay printed; -1 unless
// there are `levels` of them and every one was won.
double summedGameSeconds(const std::string& output, int levels) {
    std::istringstream lines(output);
    double seconds = 0.0;
    int won = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"summary\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"sim_seconds\":");
        if (at == std::string::npos || line.find("\"result\":\"won\"") == std::string::npos) return -1.0;
        seconds += std::stod(line.substr(at + 14));
        ++won;
    }
    return won == levels ? seconds : -1.0;
}

// The game binary playing levels 1-40 headless, as someone runs it: from the
// process's start (loading, reading the scenes) to its exit, on a fresh data
// folder each time (a stored level changes the run). The median of several
// runs, for the noise of a shared machine; the peak resident size is the
// kernel's account of the whole process.
void wholeProcessFortyLevels(benchmark::State& state) {
    const int runs = bench::smoke() ? 1 : 7;
    std::vector<double> speedups, peaksMb, walls;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            bench::ScratchFolder folder;
            const bench::ProcessRun run = bench::runProcess(
                RAFTLINE_BINARY,
                {"--headless", "--autoplay", "--levels", std::to_string(kLevels), "--seed", "1", "--data-dir", folder.path()});
            const double gameSeconds = summedGameSeconds(run.output, kLevels);
            if (!run.exitedCleanly || gameSeconds <= 0.0) {
                state.SkipWithError("the game did not win levels 1-40 and exit cleanly");
                return;
            }
            speedups.push_back(gameSeconds / run.wallSeconds);
            walls.push_back(run.wallSeconds * 1000.0);
            peaksMb.push_back(static_cast<double>(run.peakRssKb) * 1024.0 / 1e6);
        }
    }
    state.counters["speedup"] = bench::median(speedups);
    state.counters["wall_ms"] = bench::median(walls);
    state.counters["peak_rss_mb"] = bench::median(peaksMb);
}
BENCHMARK(wholeProcessFortyLevels)->Name("game/whole_process_levels_1_40")->Iterations(1)->Unit(benchmark::kMillisecond);

// The game time at which level 1's taps open on a fresh start, headless: the
// frame in which its Player is first enabled. -1 when it never is.
double tapsOpenAt() {
    engine::MemoryPlatform platform;
    raftline::Options options;
    options.headless = true;
    options.seed = 1;
    raftline::GameApp app(options, platform);
    std::string error;
    if (!app.init(error)) return -1.0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        app.frame(raftline::GameApp::kFixedStep);
        const raftline::Player* player = raftline::levelComponent<raftline::Player>(app.world());
        if (player && player->isActiveAndEnabled()) return app.world().time();
    }
    return -1.0;
}

// From starting the game binary to the first level playable, headless: the
// process runs, on a fresh data folder, exactly until the frame in which level
// 1's taps open, and exits (its exit counted too). The median of many runs.
void startToPlayable(benchmark::State& state) {
    const double opensAt = tapsOpenAt();
    if (opensAt < 0.0) {
        state.SkipWithError("level 1's taps never opened");
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.9f", opensAt);
    const int runs = bench::smoke() ? 1 : 21;
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            bench::ScratchFolder folder;
            const bench::ProcessRun run = bench::runProcess(
                RAFTLINE_BINARY, {"--headless", "--seed", "1", "--seconds", seconds, "--data-dir", folder.path()});
            if (!run.exitedCleanly) {
                state.SkipWithError("the game did not exit cleanly");
                return;
            }
            ms.push_back(run.wallSeconds * 1000.0);
        }
    }
    state.counters["start_ms"] = bench::median(ms);
    state.counters["fastest_ms"] = *std::min_element(ms.begin(), ms.end());
    state.counters["taps_open_at_s"] = opensAt;
}
BENCHMARK(startToPlayable)->Name("game/start_to_playable")->Iterations(1)->Unit(benchmark::kMillisecond);

// Level 1 standing idle after its intro: frames in which nothing happens
// should not touch the heap.
void steadyFrames(benchmark::State& state) {
    constexpr int kFrames = 60;
    allocation_count::SteadyFrames watched;
    auto counted = [] { return static_cast<std::int64_t>(bench::allocationCount()); };
    for (auto _ : state) watched = allocation_count::watchSteadyFrames(counted, kFrames);
    if (!watched.error.empty()) {
        state.SkipWithError(watched.error.c_str());
        return;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(watched.allocations) / kFrames;
}
BENCHMARK(steadyFrames)->Name("game/steady_frames_level_1")->Unit(benchmark::kMillisecond)->Iterations(1);

const char* const kGame = "game/autoplay_levels_1_40";
const char* const kWhole = "game/whole_process_levels_1_40/iterations:1";
const char* const kStart = "game/start_to_playable/iterations:1";
const char* const kSteady = "game/steady_frames_level_1/iterations:1";

RAFTLINE_HEADLINE("logic_frame_us_p50", "us", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "frame_us_p50"); });
RAFTLINE_HEADLINE("logic_frame_us_p99", "us", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "frame_us_p99"); });
RAFTLINE_HEADLINE("level_load_ms", "ms", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "load_ms_p50"); });
RAFTLINE_HEADLINE("headless_speedup", "game s per wall s", {kWhole},
                  [](const bench::Results& r) { return r.counter(kWhole, "speedup"); });
RAFTLINE_HEADLINE("steady_frame_allocations", "per frame", {kSteady},
                  [](const bench::Results& r) { return r.counter(kSteady, "allocations_per_frame"); });
// MB: 10^6 bytes.
RAFTLINE_HEADLINE("headless_peak_rss_mb", "MB", {kWhole},
                  [](const bench::Results& r) { return r.counter(kWhole, "peak_rss_mb"); });
RAFTLINE_HEADLINE("start_ms", "ms", {kStart}, [](const bench::Results& r) { return r.counter(kStart, "start_ms"); });

}  // namespace
