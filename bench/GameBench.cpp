// GameBench.cpp: the whole game headless, as the checker, the soak and the autoplayer run it.
#include "bench/Headline.h"
#include "bench/Measure.h"

#include "app/common/GameApp.h"
#include "engine/core/Trace.h"
#include "engine/platform/MemoryPlatform.h"
#include "tests/allocation/SteadyFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 40;

// The planner through levels 1-40 in one process, one fixed step per frame.
// Each frame's logic is timed; a frame that loads a scene is timed apart, since
// it builds a level rather than plays one.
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
    state.counters["speedup"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["peak_rss_mb"] = static_cast<double>(bench::processStatusKilobytes("VmHWM")) / 1024.0;
}
BENCHMARK(autoplayFortyLevels)->Name("game/autoplay_levels_1_40")->Unit(benchmark::kMillisecond);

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
const char* const kSteady = "game/steady_frames_level_1/iterations:1";

RAFTLINE_HEADLINE("logic_frame_us_p50", "us", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "frame_us_p50"); });
RAFTLINE_HEADLINE("logic_frame_us_p99", "us", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "frame_us_p99"); });
RAFTLINE_HEADLINE("level_load_ms", "ms", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "load_ms_p50"); });
RAFTLINE_HEADLINE("headless_speedup", "game s per wall s", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "speedup"); });
RAFTLINE_HEADLINE("steady_frame_allocations", "per frame", {kSteady},
                  [](const bench::Results& r) { return r.counter(kSteady, "allocations_per_frame"); });
RAFTLINE_HEADLINE("headless_peak_rss_mb", "MB", {kGame}, [](const bench::Results& r) { return r.counter(kGame, "peak_rss_mb"); });

}  // namespace
