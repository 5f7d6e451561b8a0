// SettingsBench.cpp: the frame that stores the level after a win, with the desktop's settings file on a real folder.
#include "bench/Headline.h"
#include "bench/Measure.h"
#include "engine/core/Settings.h"

#include "app/common/GameApp.h"
#include "app/desktop/DesktopPlatform.h"
#include "engine/core/Trace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using raftline::desktop::DesktopPlatform;

constexpr int kLevels = 12;

// The planner through levels 1-12 on a data folder in the temporary folder,
// each frame timed; the frames in which the stored level changed are the ones
// that wrote the settings file (a write, an fsync, a rename and the folder's
// fsync when they are written at once), and are reported apart.
void levelEndFrame(benchmark::State& state, DesktopPlatform::SettingsStoring storing) {
    const std::filesystem::path folder = bench::freshFolder("settings-bench") / "data";
    std::vector<double> storeUs, otherUs;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        DesktopPlatform platform(folder, storing);
        raftline::GameApp app(bench::headlessAutoplay(kLevels), platform);
        app.world().trace().setSink([](const std::string&) {});
        std::string error;
        if (!app.init(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (!app.finished()) {
            const std::int32_t before = app.world().settings().getInt("Level", 1);
            const auto start = std::chrono::steady_clock::now();
            app.frame(raftline::GameApp::kFixedStep);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            (app.world().settings().getInt("Level", 1) != before ? storeUs : otherUs).push_back(us);
        }
    }
    state.counters["store_frame_us_p50"] = bench::median(storeUs);
    state.counters["other_frame_us_p50"] = bench::median(otherUs);
    state.counters["store_frames"] = static_cast<double>(storeUs.size());
}
void levelEndFrameAtOnce(benchmark::State& state) { levelEndFrame(state, DesktopPlatform::SettingsStoring::AtOnce); }
void levelEndFrameInTheBackground(benchmark::State& state) {
    levelEndFrame(state, DesktopPlatform::SettingsStoring::InTheBackground);
}
BENCHMARK(levelEndFrameAtOnce)->Name("settings/level_end_frame_at_once")->Unit(benchmark::kMillisecond);
BENCHMARK(levelEndFrameInTheBackground)->Name("settings/level_end_frame_in_background")->Unit(benchmark::kMillisecond);

// As the desktop game runs: its settings are stored in the background.
const char* const kAsTheGameRuns = "settings/level_end_frame_in_background";
RAFTLINE_HEADLINE("level_end_frame_us", "us", {kAsTheGameRuns},
                  [](const bench::Results& r) { return r.counter(kAsTheGameRuns, "store_frame_us_p50"); });

}  // namespace
