// GlWindow.h: an SDL window with an OpenGL ES 3.0 context (depth and stencil), on a display or offscreen.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace raftline::desktop {

struct WindowRequest {
    int width = 540;
    int height = 960;
    bool resizable = true;
    std::string title = "Raftline";
    // Wait for the display's refresh at each swap, where the driver offers it.
    bool vsync = false;
};

// SDL's video subsystem must be up (SDL_Init(SDL_INIT_VIDEO)). The context is
// made current on the calling thread and stays so. With vsync off (or not
// offered) the front end paces frames by the clock alone.
class GlWindow {
public:
    // nullptr with `error` saying why when no GL ES 3.0 context can be had.
    static std::unique_ptr<GlWindow> open(const WindowRequest& request, std::string& error);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
    ~GlWindow();

    SDL_Window* handle() const { return window_; }
    // In the window's own units (what mouse events report).
    engine::Vec2 windowSize() const;
    // In pixels (larger than the window size on high-density screens).
    engine::Vec2 framebufferSize() const;
    void present();
    // The display's refresh rate in Hz, or 0 when it does not say.
    int refreshRate() const;
    // False while the window is hidden or minimised: nobody would see a frame.
    bool visible() const;

private:
    GlWindow(SDL_Window* window, void* context) : window_(window), context_(context) {}

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

// Selects SDL's offscreen video driver (a real GL ES context through EGL with
// no display), for screenshots, tests and benchmarks. Call before SDL_Init.
void useOffscreenVideo();

}  // namespace raftline::desktop
