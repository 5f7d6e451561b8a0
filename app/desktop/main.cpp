// main.cpp: the desktop front end: owns main, the window, the clock and every call to the system.
#include "app/common/GameApp.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// With no display and no --seconds, a headless run stops after this much game
// time instead of running forever.
constexpr double kFallbackSeconds = 60.0;

std::string defaultDataDir() {
    char* path = SDL_GetPrefPath("Raftline", "Raftline");
    if (!path) return {};
    std::string dir = path;
    SDL_free(path);
    return dir;
}

int runHeadless(raftline::GameApp& app) {
    while (!app.finished()) app.frame(kHeadlessStep);
    return 0;
}

int runWindowed(raftline::GameApp& app, SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool running = true;
    while (running && !app.finished()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt = static_cast<float>(static_cast<double>(now - last) / frequency);
        last = now;
        app.frame(dt);
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 58, 165, 204, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
        // Frame limiter: the game asks for a frame-rate target; sleep off what is left.
        const int target = app.world().targetFrameRate() > 0 ? app.world().targetFrameRate() : 60;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        const double budget = 1.0 / target;
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    raftline::Options options;
    const raftline::ParseResult parsed = raftline::parseOptions(argc, argv, options);
    if (!parsed.proceed) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();

    SDL_Window* window = nullptr;
    if (!options.headless) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            window = SDL_CreateWindow("Raftline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        }
        if (!window) {
            std::fprintf(stderr, "raftline: no display (%s); running headless\n", SDL_GetError());
            options.headless = true;
            if (!options.seconds) options.seconds = kFallbackSeconds;
        }
    }

    raftline::GameApp app(options);
    std::string error;
    if (!app.init(error)) {
        std::fprintf(stderr, "raftline: %s\n", error.c_str());
        return 1;
    }
    const int status = window ? runWindowed(app, window) : runHeadless(app);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
