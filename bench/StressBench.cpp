// StressBench.cpp: the game headless on the stress stages of 100, 1,000 and 10,000 rafts: how a tap, a quiet frame, a boarding and memory grow with the cluster.
#include "bench/Headline.h"
#include "Scripts/Core/LevelComponents.h"
#include "bench/Measure.h"
#include "bench/Process.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapPoint.h"
#include "app/common/Autoplay.h"
#include "app/common/GameApp.h"
#include "engine/core/Trace.h"
#include "engine/platform/MemoryPlatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTaps = 5;  // one per dock: no waiting for a dock to free between them
constexpr int kQuietFrames = 11;
constexpr int kBoardings = 5;

// One stress stage, headless, brought to the moment taps open with the queue built.
class StressRun {
public:
    explicit StressRun(const std::string& stage) {
        raftline::Options options;
        options.headless = true;
        options.stage = stage;
        options.seed = 1;
        app_ = std::make_unique<raftline::GameApp>(options, platform_);
        std::string error;
        if (!app_->init(error)) {
            error_ = error;
            return;
        }
        // The intro and the queue's build at the longest step a frame counts,
        // so that even 10,000 rafts are ready in a few hundred frames.
        for (int i = 0; i < 2000 && !ready(); ++i) app_->frame(raftline::GameApp::kLongestFrame);
        if (!ready()) error_ = stage + ": taps never opened";
    }

    const std::string& error() const { return error_; }
    raftline::DockManager& docks() { return *raftline::levelComponent<raftline::DockManager>(app_->world()); }
    engine::GameObject& cluster() { return *docks().raftParentObject; }
    int queueLength() { return docks().customerParentObject->childCount(); }

    double timedFrame() {
        const auto start = std::chrono::steady_clock::now();
        app_->frame(raftline::GameApp::kFixedStep);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }

    // Taps the cluster's last raft (on top, nothing covers it), which the queue
    // wants first; the wall time of the frame that sends it to a dock.
    bool tapLast(double& us) {
        engine::GameObject& raftObject = *cluster().child(cluster().childCount() - 1);
        const raftline::Raft* raft = raftObject.getComponent<raftline::Raft>();
        const auto point = raft ? raftline::tapPointOn(app_->world(), *raft) : std::nullopt;
        if (!point) return false;
        app_->world().input().pushPointerDown(*point);
        us = timedFrame();
        app_->world().input().pushPointerUp(*point);
        app_->frame(raftline::GameApp::kFixedStep);
        return raftObject.parent() != &cluster();
    }

private:
    bool ready() {
        const raftline::Player* player = raftline::levelComponent<raftline::Player>(app_->world());
        const raftline::DockManager* docks = raftline::levelComponent<raftline::DockManager>(app_->world());
        return player && player->isActiveAndEnabled() && docks && docks->customerParentObject &&
               docks->customerParentObject->childCount() > 0;
    }

    engine::MemoryPlatform platform_;
    std::unique_ptr<raftline::GameApp> app_;
    std::string error_;
};

// The quiet frames, the tap frames and (with `boardings`) the boarding frames of one stage.
void stressStage(benchmark::State& state, const std::string& stage, bool boardings) {
    for (auto _ : state) {
        const auto loadStart = std::chrono::steady_clock::now();
        StressRun run(stage);
        const double readyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
        if (!run.error().empty()) {
            state.SkipWithError(run.error().c_str());
            return;
        }
        const int rafts = run.cluster().childCount();
        state.counters["rafts"] = rafts;
        state.counters["customers"] = run.queueLength();
        state.counters["ready_ms"] = readyMs;

        // Frames with the rafts swaying and nothing tapped: what every frame costs,
        // so that the tap's own share (the cover re-test) shows apart from it.
        std::vector<double> quiet;
        for (int i = 0; i < kQuietFrames; ++i) quiet.push_back(run.timedFrame());
        state.counters["quiet_frame_us"] = bench::median(quiet);

        std::vector<double> taps;
        for (int i = 0; i < kTaps; ++i) {
            double us = 0.0;
            if (!run.tapLast(us)) {
                state.SkipWithError("a tap on the top raft sent nothing");
                return;
            }
            taps.push_back(us);
        }
        state.counters["tap_us"] = bench::median(taps);
        state.counters["tap_over_quiet_us"] = bench::median(taps) - bench::median(quiet);

        if (boardings) {
            // The docked rafts take their customers: time the frames in which one boards.
            std::vector<double> boarded;
            state.counters["queued_at_boarding"] = run.queueLength();
            for (int frame = 0; frame < 600 && static_cast<int>(boarded.size()) < kBoardings; ++frame) {
                const int before = run.queueLength();
                const double us = run.timedFrame();
                if (run.queueLength() < before) boarded.push_back(us);
            }
            if (static_cast<int>(boarded.size()) < kBoardings) {
                state.SkipWithError("no customer boarded");
                return;
            }
            state.counters["boarding_frame_us"] = bench::median(boarded);
        }
    }
}

void stress100(benchmark::State& state) { stressStage(state, "stress-100", false); }
void stress1000(benchmark::State& state) { stressStage(state, "stress-1000", false); }
void stress10000(benchmark::State& state) { stressStage(state, "stress-10000", true); }
BENCHMARK(stress100)->Name("stress/stage_100")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stress1000)->Name("stress/stage_1000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stress10000)->Name("stress/stage_10000")->Iterations(1)->Unit(benchmark::kMillisecond);

// A child task: one stage brought to the moment taps open with its queue built,
// in this fresh process; prints its rafts and the process's resident size (KiB).
int residentWithStage(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return 2;
    StressRun run(arguments[0]);
    if (!run.error().empty()) {
        std::fprintf(stderr, "%s\n", run.error().c_str());
        return 1;
    }
    std::printf("%d %ld\n", run.cluster().childCount(), bench::processStatusKilobytes("VmRSS"));
    return 0;
}
RAFTLINE_CHILD_TASK("resident_with_stage", residentWithStage);

// The least-squares slope of y on x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// What a raft costs in memory: each stage loaded, with its queue built, in a
// process of its own started for it (in one process, what ran before changes
// what the next stage's pages cost), twice over; the slope of resident size
// against rafts, fitted by least squares.
void residentPerRaft(benchmark::State& state) {
    const std::vector<std::string> stages = bench::smoke()
                                                ? std::vector<std::string>{"stress-100", "stress-1000"}
                                                : std::vector<std::string>{"stress-100", "stress-1000", "stress-10000",
                                                                           "stress-100", "stress-1000", "stress-10000"};
    std::vector<double> rafts, kb;
    for (auto _ : state) {
        for (const std::string& stage : stages) {
            const bench::ProcessRun run = bench::runProcess(bench::benchBinary(), {"--child_task=resident_with_stage", stage});
            int count = 0;
            long resident = 0;
            if (!run.exitedCleanly || std::sscanf(run.output.c_str(), "%d %ld", &count, &resident) != 2) {
                state.SkipWithError(("no resident size for " + stage).c_str());
                return;
            }
            rafts.push_back(count);
            kb.push_back(static_cast<double>(resident));
        }
    }
    // KiB from /proc; the figure is in KB of 1,000 bytes, as the goal is.
    state.counters["kb_per_raft"] = slope(rafts, kb) * 1.024;
    state.counters["processes"] = static_cast<double>(stages.size());
}
BENCHMARK(residentPerRaft)->Name("stress/resident_per_raft")->Iterations(1)->Unit(benchmark::kMillisecond);

// A whole stress stage autoplayed to its win, headless, as `raftline --headless
// --autoplay --stage stress-N` plays it: every raft tapped, every customer
// boarded. The wall time from the game's start (scenes read, the stage laid out)
// to the frame that shows the win. In the smoke run (a debug build) each plays
// a stage a tenth the size for ten seconds of game time, to stay short.
void wholeStressLevel(benchmark::State& state, int rafts) {
    const int played = bench::smoke() ? rafts / 10 : rafts;
    constexpr double kSmokeSeconds = 10.0;
    for (auto _ : state) {
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.headless = true;
        options.autoplay = true;
        options.levels = 1;
        options.seed = 1;
        options.stage = "stress-" + std::to_string(played);
        std::string summary;
        const auto began = std::chrono::steady_clock::now();
        raftline::GameApp app(options, platform);
        app.world().trace().setSink([&summary](const std::string& line) {
            if (line.find("\"event\":\"summary\"") != std::string::npos) summary = line;
        });
        std::string error;
        if (!app.init(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (!app.finished() && !(bench::smoke() && app.world().time() >= kSmokeSeconds)) {
            app.frame(raftline::GameApp::kFixedStep);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!bench::smoke() && summary.find("\"result\":\"won\"") == std::string::npos) {
            state.SkipWithError(("the autoplayer did not win " + options.stage).c_str());
            return;
        }
        state.counters["seconds"] = seconds;
        state.counters["rafts"] = played;
        state.counters["game_seconds"] = app.world().time();
        state.counters["frames"] = static_cast<double>(app.world().frameCount());
    }
}
void wholeStressLevel1000(benchmark::State& state) { wholeStressLevel(state, 1000); }
void wholeStressLevel10000(benchmark::State& state) { wholeStressLevel(state, 10000); }
BENCHMARK(wholeStressLevel1000)->Name("stress/whole_level_1000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeStressLevel10000)->Name("stress/whole_level_10000")->Iterations(1)->Unit(benchmark::kMillisecond);

const char* const k100 = "stress/stage_100/iterations:1";
const char* const k1000 = "stress/stage_1000/iterations:1";
const char* const k10000 = "stress/stage_10000/iterations:1";
const char* const kResident = "stress/resident_per_raft/iterations:1";
const char* const kLevel1000 = "stress/whole_level_1000/iterations:1";
const char* const kLevel10000 = "stress/whole_level_10000/iterations:1";

// The slope of log(y) against log(rafts) between two runs: 1 is linear.
double growth(const bench::Results& r, const char* small, const char* large, const char* counter) {
    return std::log(r.counter(large, counter) / r.counter(small, counter)) /
           std::log(r.counter(large, "rafts") / r.counter(small, "rafts"));
}

RAFTLINE_HEADLINE("tap_us_100", "us", {k100}, [](const bench::Results& r) { return r.counter(k100, "tap_us"); });
RAFTLINE_HEADLINE("tap_us_1000", "us", {k1000}, [](const bench::Results& r) { return r.counter(k1000, "tap_us"); });
RAFTLINE_HEADLINE("tap_us_10000", "us", {k10000}, [](const bench::Results& r) { return r.counter(k10000, "tap_us"); });
// How a tap's cost grows, decade by decade (an exponent fitted over all three
// sizes at once would be the end-to-end slope, and hide a decade that grows
// faster): the larger of the two, and each.
RAFTLINE_HEADLINE("tap_growth", "exponent", {k100, k1000, k10000}, [](const bench::Results& r) {
    return std::max(growth(r, k100, k1000, "tap_us"), growth(r, k1000, k10000, "tap_us"));
});
RAFTLINE_HEADLINE("tap_growth_100_1000", "exponent", {k100, k1000},
                  [](const bench::Results& r) { return growth(r, k100, k1000, "tap_us"); });
RAFTLINE_HEADLINE("tap_growth_1000_10000", "exponent", {k1000, k10000},
                  [](const bench::Results& r) { return growth(r, k1000, k10000, "tap_us"); });
RAFTLINE_HEADLINE("frame_us_1000", "us", {k1000}, [](const bench::Results& r) { return r.counter(k1000, "quiet_frame_us"); });
RAFTLINE_HEADLINE("boarding_frame_us_10000", "us", {k10000},
                  [](const bench::Results& r) { return r.counter(k10000, "boarding_frame_us"); });
RAFTLINE_HEADLINE("rss_kb_per_raft", "KB", {kResident},
                  [](const bench::Results& r) { return r.counter(kResident, "kb_per_raft"); });
RAFTLINE_HEADLINE("stress_level_s_1000", "s", {kLevel1000},
                  [](const bench::Results& r) { return r.counter(kLevel1000, "seconds"); });
RAFTLINE_HEADLINE("stress_level_s_10000", "s", {kLevel10000},
                  [](const bench::Results& r) { return r.counter(kLevel10000, "seconds"); });
RAFTLINE_HEADLINE("stress_level_growth", "exponent", {kLevel1000, kLevel10000},
                  [](const bench::Results& r) { return growth(r, kLevel1000, kLevel10000, "seconds"); });

}  // namespace
