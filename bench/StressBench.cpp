// StressBench.cpp: the game headless on the stress stages of 100, 1,000 and 10,000 rafts: how a tap, a quiet frame, a boarding and memory grow with the cluster.
#include "bench/Headline.h"
#include "bench/Measure.h"

#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/TapReach.h"
#include "app/common/Autoplay.h"
#include "app/common/GameApp.h"
#include "engine/platform/MemoryPlatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTaps = 5;            // one per dock: no waiting for a dock to free between them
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
    raftline::DockManager& docks() { return *app_->world().mainCameraObject()->getComponent<raftline::DockManager>(); }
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
        const auto point = raft ? raftline::TapPointOn(app_->world(), *raft) : std::nullopt;
        if (!point) return false;
        app_->world().input().pushPointerDown(*point);
        us = timedFrame();
        app_->world().input().pushPointerUp(*point);
        app_->frame(raftline::GameApp::kFixedStep);
        return raftObject.parent() != &cluster();
    }

private:
    bool ready() {
        engine::GameObject* camera = app_->world().mainCameraObject();
        const raftline::Player* player = camera ? camera->getComponent<raftline::Player>() : nullptr;
        const raftline::DockManager* docks = camera ? camera->getComponent<raftline::DockManager>() : nullptr;
        return player && player->isActiveAndEnabled() && docks && docks->customerParentObject &&
               docks->customerParentObject->childCount() > 0;
    }

    engine::MemoryPlatform platform_;
    std::unique_ptr<raftline::GameApp> app_;
    std::string error_;
};

// The quiet frames, the tap frames and (with `boardings`) the boarding frames of one stage; with
// `rssFrom100`, also the resident memory it takes over stress-100's, per raft.
void stressStage(benchmark::State& state, const std::string& stage, bool boardings, bool rssFrom100) {
    for (auto _ : state) {
        long rss100 = 0;
        if (rssFrom100) {
            StressRun small("stress-100");
            if (!small.error().empty()) {
                state.SkipWithError(small.error().c_str());
                return;
            }
            rss100 = bench::processStatusKilobytes("VmRSS");
        }
        const auto loadStart = std::chrono::steady_clock::now();
        StressRun run(stage);
        const double readyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
        if (!run.error().empty()) {
            state.SkipWithError(run.error().c_str());
            return;
        }
        const int rafts = run.cluster().childCount();
        if (rssFrom100) {
            state.counters["rss_kb_per_raft"] = static_cast<double>(bench::processStatusKilobytes("VmRSS") - rss100) / static_cast<double>(rafts - 100);
        }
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

void stress100(benchmark::State& state) { stressStage(state, "stress-100", false, false); }
void stress1000(benchmark::State& state) { stressStage(state, "stress-1000", false, false); }
void stress10000(benchmark::State& state) { stressStage(state, "stress-10000", true, true); }
BENCHMARK(stress100)->Name("stress/stage_100")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stress1000)->Name("stress/stage_1000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stress10000)->Name("stress/stage_10000")->Iterations(1)->Unit(benchmark::kMillisecond);

const char* const k100 = "stress/stage_100/iterations:1";
const char* const k1000 = "stress/stage_1000/iterations:1";
const char* const k10000 = "stress/stage_10000/iterations:1";

RAFTLINE_HEADLINE("tap_us_100", "us", {k100}, [](const bench::Results& r) { return r.counter(k100, "tap_us"); });
RAFTLINE_HEADLINE("tap_us_1000", "us", {k1000}, [](const bench::Results& r) { return r.counter(k1000, "tap_us"); });
RAFTLINE_HEADLINE("tap_us_10000", "us", {k10000}, [](const bench::Results& r) { return r.counter(k10000, "tap_us"); });
// The slope of log(tap cost) against log(rafts), fitted by least squares: 1 is linear.
RAFTLINE_HEADLINE("tap_growth", "exponent", {k100, k1000, k10000}, [](const bench::Results& r) {
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int n = 0;
    for (const char* name : {k100, k1000, k10000}) {
        const double x = std::log(r.counter(name, "rafts"));
        const double y = std::log(r.counter(name, "tap_us"));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++n;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
});
RAFTLINE_HEADLINE("frame_us_1000", "us", {k1000}, [](const bench::Results& r) { return r.counter(k1000, "quiet_frame_us"); });
RAFTLINE_HEADLINE("boarding_frame_us_10000", "us", {k10000}, [](const bench::Results& r) { return r.counter(k10000, "boarding_frame_us"); });
RAFTLINE_HEADLINE("rss_kb_per_raft", "KB", {k10000}, [](const bench::Results& r) { return r.counter(k10000, "rss_kb_per_raft"); });

}  // namespace
