// RenderBench.cpp: the renderer's figures: start-up to first frame, a big level's frame on the CPU, draw calls, memory.
#include "app/common/GameApp.h"
#include "app/common/ScreenPointer.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/HeapReuse.h"
#include "bench/Headline.h"
#include "bench/Measure.h"
#include "bench/Process.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/core/FrameStep.h"
#include "engine/core/World.h"
#include "render/gles/Gl.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kStartupRuns = 20;

std::string dataDir() { return bench::freshFolder("render-bench").string(); }

struct Child {
    pid_t pid = -1;
    int output = -1;  // read end of the child's standard output
};

// Starts the game on SDL's offscreen video driver, windowed, output piped.
Child startGame(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::vector<char*> argv;
        std::string binary = RAFTLINE_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> args = arguments;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads the child's output until a line containing `marker`; false at end of output.
bool readUntil(int fd, const char* marker) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(n));
        if (pending.find(marker) != std::string::npos) return true;
        const std::size_t lastLine = pending.rfind('\n');
        if (lastLine != std::string::npos) pending.erase(0, lastLine + 1);
    }
}

// Wall time from starting the process to its first presented frame (the
// front end's "first_frame" trace line): loading, window, context, shaders,
// the first frame drawn and swapped.
void firstFrame(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        runs.clear();
        for (int i = 0; i < kStartupRuns; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Child child = startGame({"--seconds", "0", "--trace", "--level", "1", "--data-dir", dataDir()});
            const bool seen = readUntil(child.output, "\"first_frame\"");
            const auto end = std::chrono::steady_clock::now();
            while (readUntil(child.output, "\n")) {
            }
            close(child.output);
            int status = 0;
            waitpid(child.pid, &status, 0);
            if (!seen) {
                state.SkipWithError("the game presented no frame (no GL ES context?)");
                return;
            }
            runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = runs[runs.size() / 2];
    state.counters["fastest_ms"] = runs.front();
}
BENCHMARK(firstFrame)->Name("render/first_frame")->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak memory of the game playing level 1 for three seconds in a window (on
// the offscreen driver), from the kernel's account of the finished process.
void peakMemory(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        Child child = startGame({"--seconds", "3", "--level", "1", "--autoplay", "--seed", "1", "--data-dir", dataDir()});
        while (readUntil(child.output, "\n")) {
        }
        close(child.output);
        int status = 0;
        rusage usage{};
        wait4(child.pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not finish cleanly");
            return;
        }
        peakKb = usage.ru_maxrss;
    }
    state.counters["peak_mb"] = static_cast<double>(peakKb) * 1024.0 / 1e6;  // MB: 10^6 bytes
}
BENCHMARK(peakMemory)->Name("render/peak_rss")->Iterations(1)->Unit(benchmark::kMillisecond);

// One GL ES context for the in-process figures.
raftline::desktop::GlWindow* benchWindow() {
    static std::unique_ptr<raftline::desktop::GlWindow> window = [] {
        // Mesa's software rasteriser shades vertices on the thread that calls
        // GL unless its GL runs on a thread of its own, as hardware drivers'
        // does; without this the frame figure would be the rasteriser's.
        setenv("mesa_glthread", "true", 0);
        raftline::desktop::useOffscreenVideo();
        std::string error;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::unique_ptr<raftline::desktop::GlWindow>();
        auto w = raftline::desktop::GlWindow::open({540, 960, false, "raftline bench"}, error);
        if (!w) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

// The game's own scenes with level 1's stage replaced by 40 rafts of every
// shape, in four overlapping layers (so most are covered), whose 120 seats
// give a queue of 120 customers. Played by the real game from a scene folder.
class BigLevel {
public:
    BigLevel() : platform_(dataDir()), app_(options(), platform_) {
        std::string error;
        if (!app_.init(error)) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        // Past the start-up scenes and the intro, to a queue standing on the walkway.
        for (int i = 0; i < 4 * 60; ++i) app_.frame(engine::kFixedStep);
    }

    engine::World& world() { return app_.world(); }
    void step() { app_.frame(engine::kFixedStep); }

private:
    static std::string stage() {
        // 15 two-seat, 10 three-seat and 15 four-seat rafts: 120 seats.
        std::string rafts;
        int made = 0;
        for (int layer = 0; layer < 4 && made < 40; ++layer) {
            for (int row = 0; row < 3 && made < 40; ++row) {
                for (int column = 0; column < 4 && made < 40; ++column, ++made) {
                    const char* shape = made % 8 < 3 ? "Raft2" : made % 8 < 5 ? "Raft3" : "Raft4";
                    if (made >= 37) shape = "Raft4";
                    char entry[256];
                    std::snprintf(entry, sizeof(entry),
                                  R"(%s{"instance": "%s", "name": "Raft %d", "position": [%.2f, %.2f, %.2f],
                                      "components": [{"type": "ColorChanger", "selectedColor": %d}]})",
                                  made ? "," : "", shape, made, -3.0 + 2.0 * column + 0.45 * layer, 0.35 * layer,
                                  6.6 + 1.9 * row + 0.4 * layer, made % 6);
                    rafts += entry;
                }
            }
        }
        return R"({"template": "Stage01", "root": {"name": "Stage 01", "active": false,
                   "children": [{"name": "Rafts", "children": [)" +
               rafts + "]}]}}";
    }

    static raftline::Options options() {
        const auto dir = std::filesystem::path(dataDir()) / "scenes";
        for (const engine::DataFile& f : raftline::embeddedSceneFiles()) {
            const auto path = dir / f.path;
            std::filesystem::create_directories(path.parent_path());
            std::FILE* out = std::fopen(path.c_str(), "w");
            if (!out) continue;
            const std::string text = f.path.find("Stage01.template.json") != std::string::npos ? stage() : f.text;
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        raftline::Options o;
        o.level = 1;
        o.dataDir = dataDir();
        o.scenesDir = dir.string();
        return o;
    }

    raftline::desktop::DesktopPlatform platform_;
    raftline::GameApp app_;
};

// Building and submitting one frame of the big level: the scene walk, the
// instance lists, the uploads and every GL call, on this thread's clock. The
// GPU's work (here Mesa's software rasteriser, its GL on a thread of its own,
// as hardware drivers run theirs) is waited for outside the timing.
void bigLevelFrame(benchmark::State& state) {
    if (!benchWindow()) {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    BigLevel level;
    render::GlesRenderer renderer;
    std::string error;
    if (!renderer.init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.render(level.world(), {0, 0, 540, 960}, 540, 960);
    glFinish();
    for (auto _ : state) {
        // As the game's loop runs: a game frame, then the picture of it.
        state.PauseTiming();
        glFinish();
        level.step();
        state.ResumeTiming();
        renderer.render(level.world(), {0, 0, 540, 960}, 540, 960);
    }
    glFinish();
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().meshInstances;
    state.counters["particles"] = renderer.stats().particles;
}
// A fixed count: each frame also waits out the software rasteriser (untimed),
// so letting the library choose would take minutes of wall time.
BENCHMARK(bigLevelFrame)->Name("render/frame_40_rafts_120_customers")->Iterations(200)->Unit(benchmark::kMicrosecond);

// The scene walk alone: what the frame costs before GL is called.
void bigLevelWalk(benchmark::State& state) {
    if (!benchWindow()) {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    BigLevel level;
    render::GlesRenderer renderer;
    for (auto _ : state) {
        state.PauseTiming();
        level.step();
        state.ResumeTiming();
        renderer.observe(level.world());
    }
}
BENCHMARK(bigLevelWalk)->Name("render/walk_40_rafts_120_customers")->Unit(benchmark::kMicrosecond);

// A child task: the game as the desktop draws it, in this fresh process on
// SDL's offscreen video (Mesa's renderer, and the heap, set up as the game
// itself sets them up: no environment of the benchmarks'), a window of WIDTH x
// HEIGHT pixels:
// level 3 played by the greedy player (the README's boarding picture) up to
// 3.2 s, mid-boarding, then FRAMES frames each stepped, drawn, presented and
// finished. Prints the CPU time of the whole process (every thread, the
// driver's and the rasteriser's too) and the wall time, per frame, in ms.
int drawnFrames(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) return 2;
    const int width = std::stoi(arguments[0]), height = std::stoi(arguments[1]), frames = std::stoi(arguments[2]);
    raftline::desktop::keepFreedMemoryForReuse();  // as the desktop game does before it opens its window
    raftline::desktop::useOffscreenVideo();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    std::string error;
    int status = 0;
    {
        auto window = raftline::desktop::GlWindow::open({width, height, false, "raftline bench"}, error);
        render::GlesRenderer renderer;
        if (!window || !renderer.init(error)) {
            std::fprintf(stderr, "render bench: %s\n", error.c_str());
            SDL_Quit();
            return 1;
        }
        engine::MemoryPlatform platform;
        raftline::Options options;
        options.level = 3;
        options.autoplay = true;
        options.autoplayGreedy = true;
        options.seed = 1;
        raftline::GameApp app(options, platform);
        const engine::Vec2 framebuffer = window->framebufferSize();
        raftline::ScreenPointer screen(app.world().input());
        screen.resize(window->windowSize(), framebuffer);
        if (!app.init(error)) {
            std::fprintf(stderr, "render bench: %s\n", error.c_str());
            status = 1;
        } else {
            const int w = static_cast<int>(framebuffer.x), h = static_cast<int>(framebuffer.y);
            const auto upTo = static_cast<int>(std::lround(3.2 / raftline::GameApp::kFixedStep));
            for (int i = 0; i < upTo; ++i) {
                app.frame(raftline::GameApp::kFixedStep);
                renderer.observe(app.world());
            }
            // One frame first, so that the first use of each program and buffer is not counted.
            renderer.render(app.world(), screen.viewport(), w, h);
            window->present();
            glFinish();
            auto cpu = [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
            };
            const double cpuBefore = cpu();
            const auto wallBefore = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) {
                app.frame(raftline::GameApp::kFixedStep);
                renderer.render(app.world(), screen.viewport(), w, h);
                window->present();
                glFinish();
            }
            const double wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
            std::printf("%.4f %.4f\n", (cpu() - cpuBefore) * 1000.0 / frames, wallMs / frames);
        }
    }
    SDL_Quit();
    return status;
}
RAFTLINE_CHILD_TASK("drawn_frames", drawnFrames);

// What a drawn frame costs the machine, from a process of its own (see drawnFrames).
void drawnFrameCost(benchmark::State& state, int width, int height) {
    const int frames = bench::smoke() ? 2 : 60;
    double cpuMs = 0.0, wallMs = 0.0;
    for (auto _ : state) {
        const bench::ProcessRun run = bench::runProcess(
            bench::benchBinary(),
            {"--child_task=drawn_frames", std::to_string(width), std::to_string(height), std::to_string(frames)},
            {{"mesa_glthread", ""}});
        if (!run.exitedCleanly || std::sscanf(run.output.c_str(), "%lf %lf", &cpuMs, &wallMs) != 2) {
            state.SkipWithError("the drawing process failed (no OpenGL ES 3.0 context?)");
            return;
        }
    }
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["wall_ms_per_frame"] = wallMs;
}
void drawnFrameDesktop(benchmark::State& state) { drawnFrameCost(state, 540, 960); }
void drawnFramePhone(benchmark::State& state) { drawnFrameCost(state, 1170, 2532); }
BENCHMARK(drawnFrameDesktop)->Name("render/drawn_frame_level_3_540x960")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(drawnFramePhone)->Name("render/drawn_frame_level_3_1170x2532")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks run a fixed number of times are reported under their name with the count appended.
RAFTLINE_HEADLINE("first_frame_ms", "ms", {"render/first_frame/iterations:1"},
                  [](const bench::Results& r) { return r.counter("render/first_frame/iterations:1", "median_ms"); });
RAFTLINE_HEADLINE("frame_cpu_ms", "ms", {"render/frame_40_rafts_120_customers/iterations:200"}, [](const bench::Results& r) {
    return r.nsPerIteration("render/frame_40_rafts_120_customers/iterations:200") / 1e6;
});
RAFTLINE_HEADLINE("frame_walk_ms", "ms", {"render/walk_40_rafts_120_customers"},
                  [](const bench::Results& r) { return r.nsPerIteration("render/walk_40_rafts_120_customers") / 1e6; });
RAFTLINE_HEADLINE("draw_calls", "calls", {"render/frame_40_rafts_120_customers/iterations:200"}, [](const bench::Results& r) {
    return r.counter("render/frame_40_rafts_120_customers/iterations:200", "draw_calls");
});
RAFTLINE_HEADLINE("render_frame_cpu_ms", "ms", {"render/drawn_frame_level_3_540x960/iterations:1"}, [](const bench::Results& r) {
    return r.counter("render/drawn_frame_level_3_540x960/iterations:1", "cpu_ms_per_frame");
});
RAFTLINE_HEADLINE("render_frame_cpu_ms_phone", "ms", {"render/drawn_frame_level_3_1170x2532/iterations:1"},
                  [](const bench::Results& r) {
                      return r.counter("render/drawn_frame_level_3_1170x2532/iterations:1", "cpu_ms_per_frame");
                  });
RAFTLINE_HEADLINE("peak_rss_mb", "MB", {"render/peak_rss/iterations:1"},
                  [](const bench::Results& r) { return r.counter("render/peak_rss/iterations:1", "peak_mb"); });
