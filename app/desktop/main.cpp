// main.cpp: the desktop front end: owns main, the window, the clock and every call to the system.
#include "app/common/GameApp.h"
#include "app/desktop/FrontEnd.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/SdlHaptics.h"
#include "render/gles/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// Without a display the game plays itself for this many levels unless told otherwise.
constexpr int kUnattendedLevels = 3;
// A frame that took longer than this (a dragged window, a debugger stop) counts
// as this long, so the game never leaps.
constexpr float kLongestStep = 0.1f;
// Without a frame-rate target from the game.
constexpr int kDefaultFrameRate = 60;

std::string defaultDataDir() {
    char* path = SDL_GetPrefPath("Raftline", "Raftline");
    if (!path) return {};
    std::string dir = path;
    SDL_free(path);
    return dir;
}

// SDL falls back to its offscreen driver when there is no display; a window
// there is seen by nobody, unless someone asked for that driver by name.
bool showsOnADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// On Linux a desktop session announces itself in the environment; without
// it, probing the window systems only prints their complaints.
bool displayAnnounced() {
#ifdef __linux__
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = SDL_getenv(name);
        if (value && *value) return true;
    }
    return false;
#else
    return true;
#endif
}

// The game's data is read and its first scene built on a second thread while
// the window, the GL context and the shaders come up: the two do not depend
// on each other, and together they are most of the wait for the first frame.
class GameLoader {
public:
    explicit GameLoader(const raftline::Options& options)
        : app_(std::make_unique<raftline::GameApp>(options)), thread_([this] { ok_ = app_->init(error_); }) {}
    GameLoader(const GameLoader&) = delete;
    GameLoader& operator=(const GameLoader&) = delete;
    ~GameLoader() {
        if (thread_.joinable()) thread_.join();
    }

    // Waits for the load; nullptr with `error` saying why when it failed.
    std::unique_ptr<raftline::GameApp> take(std::string& error) {
        if (thread_.joinable()) thread_.join();
        if (!ok_) {
            error = error_;
            return nullptr;
        }
        return std::move(app_);
    }

private:
    std::unique_ptr<raftline::GameApp> app_;
    bool ok_ = false;
    std::string error_;
    std::thread thread_;  // declared last: it starts once the rest is in place
};

int runHeadless(raftline::GameApp& app) {
    while (!app.finished()) app.frame(kHeadlessStep);
    return 0;
}

// Sleeps off what is left of the frame's budget: whole milliseconds with the
// scheduler, the last one spinning, so a 300 Hz target is held closely.
void waitUntil(Uint64 deadline) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        const double left = static_cast<double>(deadline - now) / frequency;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    }
}

int runWindowed(raftline::GameApp& app, raftline::desktop::GlWindow& window, render::Renderer& renderer,
                Uint64 startedAt) {
    raftline::desktop::FrontEnd frontEnd(app, window, renderer);
    raftline::desktop::SdlHaptics haptics;
    if (haptics.available()) app.world().haptics().setBackend(&haptics);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        const float dt = std::min(kLongestStep, static_cast<float>(static_cast<double>(frameStart - last) / frequency));
        last = frameStart;
        running = frontEnd.frame(dt);
        if (frontEnd.framesPresented() == 1) {
            const double ms = static_cast<double>(SDL_GetPerformanceCounter() - startedAt) / frequency * 1000.0;
            app.world().trace().emit("first_frame", {{"ms", std::round(ms * 10.0) / 10.0}});
        }
        const int target = app.world().targetFrameRate() > 0 ? app.world().targetFrameRate() : kDefaultFrameRate;
        waitUntil(frameStart + static_cast<Uint64>(frequency / target));
    }
    app.world().haptics().setBackend(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Uint64 startedAt = SDL_GetPerformanceCounter();
    raftline::Options options;
    const raftline::ParseResult parsed = raftline::parseOptions(argc, argv, options);
    if (!parsed.proceed) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    if (!options.screenshot.empty()) return raftline::desktop::runScreenshot(options);

    std::unique_ptr<raftline::desktop::GlWindow> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<raftline::GameApp> app;
    std::string error;
    if (!options.headless) {
        std::optional<GameLoader> loader;
        error = "no video device";
        if (!displayAnnounced()) {
            error = "no DISPLAY or WAYLAND_DISPLAY";
        } else {
            loader.emplace(options);
            if (SDL_Init(SDL_INIT_VIDEO) != 0) {
                error = SDL_GetError();
            } else if (!showsOnADisplay()) {
                error = "only an offscreen video driver";
            } else {
                window = raftline::desktop::GlWindow::open({options.width, options.height, true, "Raftline"}, error);
            }
        }
        if (window) {
            renderer = std::make_unique<render::Renderer>();
            if (!renderer->init(error)) {
                renderer.reset();
                window.reset();
            }
        }
        if (window) {
            app = loader->take(error);
            if (!app) {
                std::fprintf(stderr, "raftline: %s\n", error.c_str());
                return 1;
            }
        } else {
            // Nobody to watch: the game plays itself and prints how each level went.
            loader.reset();
            std::fprintf(stderr, "raftline: no display (%s); running headless with autoplay\n", error.c_str());
            options.headless = true;
            options.autoplay = true;
            if (!options.levelsGiven) options.levels = kUnattendedLevels;
        }
    }
    if (!app) {
        app = std::make_unique<raftline::GameApp>(options);
        if (!app->init(error)) {
            std::fprintf(stderr, "raftline: %s\n", error.c_str());
            return 1;
        }
    }

    const int status = window ? runWindowed(*app, *window, *renderer, startedAt) : runHeadless(*app);
    app.reset();
    renderer.reset();
    window.reset();
    SDL_Quit();
    return status;
}
