// main.cpp: the desktop front end: owns main, the window, the clock and every call to the system.
#include "app/common/CheckedScenes.h"
#include "app/common/GameApp.h"
#include "engine/platform/MemoryPlatform.h"
#include "app/desktop/DesktopPlatform.h"
#include "app/desktop/FramePacing.h"
#include "app/desktop/FrontEnd.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/HeapReuse.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/SdlLibrary.h"
#include "engine/core/Trace.h"
#include "render/gles/GlesRenderer.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using raftline::desktop::sdl;

namespace {

// Without a display the game plays itself for this many levels unless told otherwise.
constexpr int kUnattendedLevels = 3;

// The player's preference folder, which SDL knows; none without SDL (the game
// then keeps nothing, and says so when it would have saved).
std::string defaultDataDir() {
    std::string unavailable;
    if (!raftline::desktop::sdlAvailable(unavailable)) return {};
    char* path = sdl().SDL_GetPrefPath("Raftline", "Raftline");
    if (!path) return {};
    std::string dir = path;
    sdl().SDL_free(path);
    return dir;
}

// SDL falls back to its offscreen driver when there is no display; a window
// there is seen by nobody, unless someone asked for that driver by name.
bool showsOnADisplay() {
    const char* driver = sdl().SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// On Linux a desktop session announces itself in the environment; without
// it, probing the window systems only prints their complaints.
bool displayAnnounced() {
#ifdef __linux__
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
#else
    return true;
#endif
}

// The game's scene data is read and checked on a second thread while the
// window, the GL context and the shaders come up: the two do not depend on each
// other, and together they are most of the wait for the first frame. Reading
// touches no settings, so whether the game then keeps its progress in the
// data folder or in memory is decided once the window is there or not.
class SceneLoader {
public:
    explicit SceneLoader(const std::string& folder) : thread_([this, folder] { ok_ = scenes_.read(folder, error_); }) {}
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;
    ~SceneLoader() {
        if (thread_.joinable()) thread_.join();
    }

    // Waits for the read; nullptr with `error` saying why when it failed.
    const raftline::CheckedScenes* take(std::string& error) {
        if (thread_.joinable()) thread_.join();
        if (!ok_) {
            error = error_;
            return nullptr;
        }
        return &scenes_;
    }

private:
    raftline::CheckedScenes scenes_;
    bool ok_ = false;
    std::string error_;
    std::thread thread_;  // declared last: it starts once the rest is in place
};

// A level the game refused as it started (logged already) ends the run with code 1.
int runHeadless(raftline::GameApp& app) {
    while (!app.finished()) app.frame(raftline::GameApp::kFixedStep);
    return app.refusal() ? 1 : 0;
}

// Sleeps off what is left of the frame's budget: whole milliseconds with the
// scheduler, the last one spinning, so the frame rate is held closely. At rest
// most frames are not drawn and a late one shows nothing: no spinning then.
void waitUntil(engine::Platform& clock, double deadline, bool spinLastMillisecond) {
    for (;;) {
        const double left = deadline - clock.monotonicSeconds();
        if (left <= 0.0) return;
        if (!spinLastMillisecond) {
            sdl().SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000.0)));
            return;
        }
        if (left > 0.002) sdl().SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    }
}

// The frame's time is the platform clock's; GameApp::frame caps a stalled one.
int runWindowed(raftline::GameApp& app, raftline::desktop::DesktopPlatform& platform, raftline::desktop::GlWindow& window,
                render::GlesRenderer& renderer, std::chrono::steady_clock::time_point startedAt) {
    raftline::desktop::FrontEnd frontEnd(app, window, renderer);
    platform.openRumble();
    platform.openAudio();
    double last = platform.monotonicSeconds();
    bool running = true;
    while (running) {
        const double frameStart = platform.monotonicSeconds();
        running = frontEnd.frame(static_cast<float>(frameStart - last));
        last = frameStart;
        if (frontEnd.framesPresented() == 1) {
            // From the very start of main, before the platform existed.
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt).count();
            app.world().trace().emit("first_frame", {{"ms", std::round(ms * 10.0) / 10.0}});
        }
        const int perSecond = raftline::desktop::framesPerSecond(app.world().targetFrameRate(), window.refreshRate());
        waitUntil(platform, frameStart + 1.0 / perSecond, !frontEnd.pacing().resting());
    }
    platform.closeAudio();
    platform.closeRumble();
    return app.refusal() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
    raftline::Options options;
    const raftline::ParseResult parsed = raftline::parseOptions(argc, argv, options);
    if (!parsed.proceed) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (!options.replay.empty()) {
        // A replay plays headless and from memory: it must never touch the player's progress.
        engine::MemoryPlatform memory;
        options.headless = true;
        raftline::GameApp replay(options, memory);
        std::string error;
        if (!replay.init(error)) {
            std::fprintf(stderr, "raftline: %s\n", error.c_str());
            return 1;
        }
        return runHeadless(replay);
    }
    const bool dataDirGiven = !options.dataDir.empty();
    using raftline::desktop::DesktopPlatform;
    // The level won is stored without holding up the frame that stores it.
    // Made only once the game is known to keep its progress there: even
    // opening the folder tidies it (a save cut short leaves a temporary file).
    auto dataFolder = [&options, dataDirGiven] {
        if (!dataDirGiven) options.dataDir = defaultDataDir();
        return std::make_unique<DesktopPlatform>(options.dataDir, DesktopPlatform::SettingsStoring::InTheBackground);
    };
    if (!options.screenshot.empty()) return raftline::desktop::runScreenshot(options, *dataFolder());

    std::unique_ptr<raftline::desktop::GlWindow> window;
    std::unique_ptr<render::GlesRenderer> renderer;
    std::optional<SceneLoader> loader;
    std::unique_ptr<DesktopPlatform> platform;
    // Where the game keeps its progress when nobody is there to play it.
    std::unique_ptr<engine::MemoryPlatform> unattended;
    std::string error;
    if (!options.headless) {
        raftline::desktop::keepFreedMemoryForReuse();
        error = "no video device";
        if (!displayAnnounced()) {
            error = "no DISPLAY or WAYLAND_DISPLAY";
        } else {
            loader.emplace(options.scenesDir);
            if (!raftline::desktop::sdlAvailable(error)) {
                // error says why
            } else if (sdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
                error = sdl().SDL_GetError();
            } else if (!showsOnADisplay()) {
                error = "only an offscreen video driver";
            } else {
                window = raftline::desktop::GlWindow::open({options.width, options.height, true, "Raftline", true}, error);
            }
        }
        if (window) {
            renderer = std::make_unique<render::GlesRenderer>();
            if (!renderer->init(error)) {
                renderer.reset();
                window.reset();
            }
        }
        if (!window) {
            // Nobody to watch: the game plays itself and prints how each level
            // went. Run by accident (over ssh, say), it must not move a
            // player's progress on, so it plays in memory unless --data-dir
            // names a folder for it.
            options.headless = true;
            options.autoplay = true;
            if (!options.levelsGiven) options.levels = kUnattendedLevels;
            if (dataDirGiven) {
                std::fprintf(stderr, "raftline: no display (%s); running headless with autoplay, keeping progress in %s\n",
                             error.c_str(), options.dataDir.c_str());
            } else {
                std::fprintf(stderr,
                             "raftline: no display (%s); running headless with autoplay in memory, leaving the stored "
                             "level and analytics as they are\n",
                             error.c_str());
                unattended = std::make_unique<engine::MemoryPlatform>();
            }
        }
    }
    if (!unattended) platform = dataFolder();
    engine::Platform& gamePlatform = unattended ? static_cast<engine::Platform&>(*unattended) : *platform;
    auto app = std::make_unique<raftline::GameApp>(options, gamePlatform);
    const raftline::CheckedScenes* scenes = loader ? loader->take(error) : nullptr;
    if (loader && !scenes) {
        std::fprintf(stderr, "raftline: %s\n", error.c_str());
        return 1;
    }
    if (scenes) app->setSceneLibrary(scenes->library());
    if (!app->init(error)) {
        std::fprintf(stderr, "raftline: %s\n", error.c_str());
        return 1;
    }

    const int status = window ? runWindowed(*app, *platform, *window, *renderer, startedAt) : runHeadless(*app);
    app.reset();
    loader.reset();
    renderer.reset();
    window.reset();
    if (raftline::desktop::sdlOpened()) sdl().SDL_Quit();
    return status;
}
